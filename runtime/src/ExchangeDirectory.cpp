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
    // Look at the last two bytes first to know how long the last line end is.
    long back = 3;
    {
        std::ifstream in(paramFile, std::ios::binary);
        if (in && in.seekg(-2, std::ios::end)) {
            char tail[2] = {0, 0};
            in.read(tail, 2);
            if (tail[1] == '\n' && tail[0] != '\r') back = 2;
        }
    }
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
