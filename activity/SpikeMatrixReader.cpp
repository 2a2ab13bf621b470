#include "SpikeMatrixReader.h"

#include "qvrt/FileTable.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quorvex::activity {

namespace {

struct Block {
    std::size_t cel;
    qvrt::Matrix times;
};

class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path) : path_(path) {
        fid_ = qvrt::openFile(path, "r");
        if (fid_ < 0)
            throw qvrt::RuntimeError("Cannot open \"" + path.string() + "\" for reading.");
    }
    ~OpenFile() { qvrt::closeFile(fid_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    double one(const std::string& what) {
        const qvrt::Matrix v = qvrt::scanReals(fid_, 1);
        if (v.empty()) fail("ends before " + what);
        return v.value();
    }
    qvrt::Matrix many(std::size_t count) { return qvrt::scanReals(fid_, count); }

    [[noreturn]] void fail(const std::string& what) const {
        throw qvrt::RuntimeError("\"" + path_.string() + "\" " + what + ".");
    }

private:
    std::filesystem::path path_;
    int fid_ = -1;
};

std::size_t WholeNumber(OpenFile& file, double value, double lowest, const std::string& what) {
    if (!(value >= lowest) || value != std::floor(value) || value > 1e9)
        file.fail("gives " + what + " as " + qvrt::shortestText(value) +
                  ", which is no whole number from " + qvrt::shortestText(lowest));
    return static_cast<std::size_t>(value);
}

} // namespace

void ReadSpikeMatrix(const std::filesystem::path& spikesFile, qvrt::Matrix& into,
                     std::size_t minRows, std::size_t minCols) {
    // Every block is read before the matrix is touched: the matrix then grows once to its
    // final size, instead of being copied whole each time a unit with more spikes than all
    // before it makes it taller.
    OpenFile file(spikesFile);
    const std::size_t col = WholeNumber(file, file.one("the number of units"), 0,
                                        "the number "
                                        "of units");
    if (col == 0) file.fail("lists no unit, so there is no spike time to analyse");
    std::vector<Block> blocks;
    blocks.reserve(col);
    std::size_t rows = std::max(minRows, into.rows());
    std::size_t cols = std::max(minCols, into.cols());
    for (std::size_t b = 1; b <= col; ++b) {
        const std::string unit = "block " + std::to_string(b);
        const std::size_t cel =
            WholeNumber(file, file.one("the unit column of " + unit), 1, "the unit column");
        const std::string named = "unit column " + std::to_string(cel);
        const std::size_t num =
            WholeNumber(file, file.one("the spike count of " + named), 0, "a spike count");
        qvrt::Matrix times = num > 0 ? file.many(num) : qvrt::Matrix();
        if (times.numel() < num)
            file.fail("ends after " + std::to_string(times.numel()) + " of the " +
                      std::to_string(num) + " times announced for " + named);
        if (num > 0) {
            rows = std::max(rows, num);
            cols = std::max(cols, cel);
        }
        blocks.push_back({cel, std::move(times)});
    }
    // A zero-row matrix cannot hold columns; one row of zeros counts as nothing.
    if (cols > 0) into.growTo(std::max<std::size_t>(rows, 1), cols);
    for (const Block& block : blocks)
        into.setColumn(block.cel, block.times);
}

} // namespace quorvex::activity
