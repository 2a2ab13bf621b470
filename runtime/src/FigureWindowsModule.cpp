/*
 * Finds the figure windows' shared library at run time and hands out the module table its exported
 * entry returns. candidates lists the places to look in order: beside the running program (Linux
 * only), then where it was built, then where it was installed. figureWindowsModule tries them once
 * per process and keeps the first whose entry resolves and returns a module. The outcome, success
 * or failure, is cached, so a library that is not found throws the same RuntimeError on every
 * call.
 */
#include "qvrt/FigureScreen.h"

#include "qvrt/RuntimeError.h"

#include <QLibrary>
#include <QString>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qvrt {

namespace {

std::vector<std::filesystem::path> candidates() {
    std::vector<std::filesystem::path> paths;
    const std::filesystem::path name = QUORVEX_FIGURE_WINDOWS_FILE;
#if defined(__linux__)
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, that place is simply left out.
    if (!ec) paths.push_back(self.parent_path() / name);
#endif
    paths.push_back(QUORVEX_FIGURE_WINDOWS_BUILT);
    paths.push_back(QUORVEX_FIGURE_WINDOWS_INSTALLED);
    return paths;
}

} // namespace

const FigureWindowsModule& figureWindowsModule() {
    // Looked for once; the module stays loaded for the rest of the process (a QLibrary does
    // not unload what it loaded when it goes): its windows may be open until the end.
    static const auto found = [] {
        // Static so the library object lives as long as the process.
        static QLibrary library;
        std::string failure = "The figure windows' module " +
                              std::string(QUORVEX_FIGURE_WINDOWS_FILE) +
                              " is not beside the program nor where it was built or installed";
        for (const std::filesystem::path& path : candidates()) {
            std::error_code ec;
            // Skipped without touching failure, which ends up naming the last candidate that
            // existed but failed, or the not-found text when none existed.
            if (!std::filesystem::exists(path, ec)) continue;
            library.setFileName(QString::fromStdString(path.string()));
            using Entry = const FigureWindowsModule* (*)();
            // resolve loads the file if needed; a null entry or a null module counts as a failed
            // candidate.
            const auto entry = reinterpret_cast<Entry>(library.resolve("quorvex_figure_windows"));
            if (const FigureWindowsModule* module = entry ? entry() : nullptr)
                return std::pair<const FigureWindowsModule*, std::string>(module, {});
            failure = "The figure windows' module " + path.string() +
                      " cannot be loaded: " + library.errorString().toStdString();
        }
        return std::pair<const FigureWindowsModule*, std::string>(nullptr, failure);
    }();
    // The final period is added here, to either message.
    if (!found.first) throw RuntimeError(found.second + ".");
    return *found.first;
}

} // namespace qvrt
