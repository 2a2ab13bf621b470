/*
 * Finds the executable for a program name. An explicit programs directory is the only place
 * searched when given. Without one, a listing beside the executable maps names built alongside it
 * to their paths, and the installed programs directory relative to the executable is tried after
 * that. find returns an empty path and writes the reason through why, which must point to a
 * string, whenever nothing executable is found.
 */
#include "exchange/ProgramLocator.h"

#include "exchange/ExchangeDirectory.h"

#include <fstream>

namespace quorvex {

namespace {

std::string Native(const std::filesystem::path& path) {
    return std::filesystem::path(path).make_preferred().string();
}

} // namespace

ProgramLocator::ProgramLocator(const std::filesystem::path& executableDir,
                               const std::filesystem::path& programsDir)
    : executableDir_(executableDir), programsDir_(programsDir) {
    // The build listing is read only when no programs directory is given, since find never
    // consults it then.
    if (!programsDir_.empty()) return;
    // A missing listing reads no lines and leaves built_ empty.
    std::ifstream listing(executableDir_ / kBuildListing);
    for (std::string line; std::getline(listing, line);) {
        // Trailing CR and blanks are stripped so listings with CRLF line ends still give exact
        // paths.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const std::size_t tab = line.find('\t');
        // Lines without a tab, or with an empty name before it, are skipped.
        if (tab != std::string::npos && tab > 0)
            built_.emplace(line.substr(0, tab), line.substr(tab + 1));
    }
}

ProgramLocator ProgramLocator::InDirectory(const std::filesystem::path& dir) {
    // An empty executable directory means no listing is read and only dir is searched.
    return ProgramLocator({}, dir);
}

std::filesystem::path ProgramLocator::InstalledProgramsDirectory(
    const std::filesystem::path& executableDir) {
    // lexically_normal folds the ".." steps of the relative path into one plain directory.
    return (executableDir / QUORVEX_PROGRAMS_FROM_BIN).lexically_normal();
}

std::filesystem::path ProgramLocator::find(const std::string& name, std::string* why) const {
    if (!programsDir_.empty()) {
        const std::filesystem::path path = programsDir_ / ProgramFileName(name);
        if (IsExecutableFile(path)) return std::filesystem::absolute(path);
        *why = name + " is not in " + Native(programsDir_) + " (--programs), or not executable";
        return {};
    }
    if (const auto built = built_.find(name);
        built != built_.end() && IsExecutableFile(built->second))
        return built->second;
    const std::filesystem::path installedDir = InstalledProgramsDirectory(executableDir_);
    const std::filesystem::path installed = installedDir / ProgramFileName(name);
    if (IsExecutableFile(installed)) return installed;
    *why = name + " was not built with this program nor installed in " + Native(installedDir) +
           "; give --programs DIR";
    return {};
}

} // namespace quorvex
