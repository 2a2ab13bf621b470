/*
 * Keeps the run's open files in one shared table keyed by integer ids, and the free functions
 * below send each id-based read, seek, write and print through it. open never hands out 1 or 2,
 * because ids start at 3. printValues sends 1 and 2 straight to standard output and standard error
 * instead. Looking up or closing an id that is not in the table throws the same error every time.
 */
#include "qvrt/FileTable.h"

#include "qvrt/RuntimeError.h"

#include <iostream>

namespace qvrt {

namespace {

[[noreturn]] void badId(int fid) {
    throw RuntimeError("Invalid file identifier " + std::to_string(fid) +
                       ". Use openFile to get a valid one.");
}

} // namespace

// Returns the smallest free id counting up from 3, so an id freed by close is handed out again. An
// invalid mode throws, but a RuntimeError from the File constructor makes this return -1 instead.
int FileTable::open(const std::filesystem::path& path, std::string_view mode) {
    if (!File::isValidMode(mode))
        throw RuntimeError("Invalid file mode \"" + std::string(mode) + "\".");
    std::unique_ptr<File> file;
    try {
        file = std::make_unique<File>(path, mode);
    } catch (const RuntimeError&) {
        return -1;
    }
    int fid = 3;
    while (files_.count(fid))
        ++fid;
    files_.emplace(fid, std::move(file));
    return fid;
}

int FileTable::close(int fid) {
    if (files_.erase(fid) == 0) badId(fid);
    return 0;
}

File& FileTable::file(int fid) {
    const auto found = files_.find(fid);
    if (found == files_.end()) badId(fid);
    return *found->second;
}

// Built on first use and shared by every free function below, so all of them see the same ids.
FileTable& FileTable::shared() {
    static FileTable table;
    return table;
}

int openFile(const std::filesystem::path& path, std::string_view mode) {
    return FileTable::shared().open(path, mode);
}

int closeFile(int fid) {
    return FileTable::shared().close(fid);
}

Matrix scanReals(int fid, std::size_t count) {
    return FileTable::shared().file(fid).scanReals(count);
}

double scanReal(int fid) {
    File& file = FileTable::shared().file(fid);
    const Matrix value = file.scanReals(1);
    if (value.empty())
        throw RuntimeError("No number left to read in \"" + file.path().string() + "\".");
    return value.value();
}

int seekFile(int fid, long offset, SeekOrigin origin) {
    return FileTable::shared().file(fid).seek(offset, origin);
}

std::size_t printValues(int fid, std::string_view format, const std::vector<PrintArg>& args) {
    // Check the id before formatting, so a bad id fails the same way with or without data.
    if (fid != 1 && fid != 2) FileTable::shared().file(fid);
    const std::string text = formatValues(format, args);
    if (fid == 1)
        std::cout << text << std::flush;
    else if (fid == 2)
        std::cerr << text << std::flush;
    else
        FileTable::shared().file(fid).write(text);
    return text.size();
}

} // namespace qvrt
