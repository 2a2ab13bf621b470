#pragma once

#include "qvrt/File.h"
#include "qvrt/PrintFormat.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace qvrt {

// The files a program has open, by number, the way the routines hold them: ids 0, 1 and 2
// are standard input, output and error; opened files get the lowest free id from 3 on.
class FileTable {
public:
    // The id of the opened file, or -1 when it cannot be opened (a missing file in mode "r").
    int open(const std::filesystem::path& path, std::string_view mode);
    // 0 when closed; a bad id is an error.
    int close(int fid);
    // The open file behind an id; a bad id is an error.
    File& file(int fid);
    bool isOpen(int fid) const { return files_.count(fid) != 0; }

    static FileTable& shared();

private:
    std::map<int, std::unique_ptr<File>> files_;
};

// The routines' file operations on the shared table.
int openFile(const std::filesystem::path& path, std::string_view mode);
int closeFile(int fid);
// The "%f" scan (see File::scanReals); count File::ToEnd reads to the end.
Matrix scanReals(int fid, std::size_t count = File::ToEnd);
// One real; an error when the file holds no further number.
double scanReal(int fid);
int seekFile(int fid, long offset, SeekOrigin origin);

// Formatted print (see formatValues) to an open file, or to the console with fid 1
// (standard output) or 2 (standard error). Returns the number of bytes written.
std::size_t printValues(int fid, std::string_view format, const std::vector<PrintArg>& args);

template <typename... Args>
std::size_t print(int fid, std::string_view format, const Args&... args) {
    return printValues(fid, format, std::vector<PrintArg>{PrintArg(args)...});
}

} // namespace qvrt
