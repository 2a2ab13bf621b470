#include "qvrt/ExchangeDirectory.h"

#include "qvrt/FileTable.h"
#include "qvrt/RuntimeError.h"

#include <cstdlib>
#include <fstream>

namespace qvrt {

std::filesystem::path exchangeDir() {
    if (const char* dir = std::getenv("QUORVEX_EXCHANGE_DIR"); dir && *dir) return dir;
#ifdef _WIN32
    return "c:\\trelvane";
#else
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / "trelvane";
#endif
}

int writeCompletionMark(const std::filesystem::path& paramFile) {
    // The mark replaces the workbench's final "2" line and nothing else: a file that ends any
    // other way (cut short, written by another tool, already marked) would have the end of
    // its last setting overwritten, so it gets an error instead.
    long back = 0;
    {
        std::ifstream in(paramFile, std::ios::binary);
        if (!in) throw RuntimeError("Cannot open \"" + paramFile.string() + "\" for update.");
        in.seekg(0, std::ios::end);
        const long size = static_cast<long>(in.tellg());
        char tail[4] = {'\n', '\n', '\n', '\n'};
        const long n = size < 4 ? size : 4;
        in.seekg(size - n);
        in.read(tail + 4 - n, n);
        if (in && tail[1] == '\n' && tail[2] == '2' && tail[3] == '\n') back = 2;
        if (in && tail[0] == '\n' && tail[1] == '2' && tail[2] == '\r' && tail[3] == '\n') back = 3;
    }
    if (back == 0)
        throw RuntimeError("\"" + paramFile.string() +
                           "\" does not end with the line \"2\" the workbench writes; it gets no "
                           "completion mark.");
    const int fid = openFile(paramFile, "r+");
    if (fid < 0) throw RuntimeError("Cannot open \"" + paramFile.string() + "\" for update.");
    if (seekFile(fid, -back, SeekOrigin::End) != 0) {
        closeFile(fid);
        throw RuntimeError("\"" + paramFile.string() + "\" is too short for the completion mark.");
    }
    print(fid, "%f", 3.0);
    closeFile(fid);
    return fid;
}

} // namespace qvrt
