#include "qvrt/ExchangeDirectory.h"

#include "qvrt/FileTable.h"
#include "qvrt/RuntimeError.h"

#include "exchange/CompletionMark.h"
#include "exchange/ExchangeDirectory.h"

namespace qvrt {

std::filesystem::path exchangeDir() {
    return quorvex::ExchangeDirectoryPath();
}

int writeCompletionMark(const std::filesystem::path& paramFile) {
    // The mark replaces the workbench's final "2" line and nothing else: a file that ends any
    // other way (cut short, written by another tool, already marked) would have the end of
    // its last setting overwritten, so it gets an error instead.
    std::string error;
    const std::optional<long> back = quorvex::CompletionMarkPlace(paramFile, &error);
    if (!back) throw RuntimeError(error);
    const int fid = openFile(paramFile, "r+");
    if (fid < 0) throw RuntimeError("Cannot open \"" + paramFile.string() + "\" for update.");
    if (seekFile(fid, -*back, SeekOrigin::End) != 0) {
        closeFile(fid);
        throw RuntimeError("\"" + paramFile.string() + "\" is too short for the completion mark.");
    }
    print(fid, "%s", quorvex::kCompletionMarkText);
    closeFile(fid);
    return fid;
}

} // namespace qvrt
