#include "SpikeMatrixReader.h"

#include "qvrt/FileTable.h"
#include "qvrt/InputChecks.h"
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
    // At most this many more numbers fit in the rest of the file.
    double room() const { return static_cast<double>(qvrt::numbersLeft(fid_)); }
    const std::filesystem::path& path() const { return path_; }

    [[noreturn]] void fail(const std::string& what) const {
        throw qvrt::RuntimeError("\"" + path_.string() + "\" " + what + ".");
    }

private:
    std::filesystem::path path_;
    int fid_ = -1;
};

// Counts are checked against what the rest of the file can hold, so a unit count of 10^9
// cannot reserve gigabytes before the first block is read.
std::size_t WholeNumber(OpenFile& file, double value, double lowest, double highest,
                        const std::string& what) {
    if (!(value >= lowest && value <= highest) || value != std::floor(value))
        file.fail("gives " + what + " as " + qvrt::valueText(value) +
                  ", which is no whole number from " + qvrt::valueText(lowest) + " to " +
                  qvrt::valueText(highest));
    return static_cast<std::size_t>(value);
}

} // namespace

void ReadSpikeMatrix(const std::filesystem::path& spikesFile, qvrt::Matrix& into,
                     std::size_t minRows, std::size_t minCols) {
    // Every block is read before the matrix is touched: the matrix then grows once to its
    // final size, instead of being copied whole each time a unit with more spikes than all
    // before it makes it taller.
    OpenFile file(spikesFile);
    const double units = file.one("the number of units");
    const std::size_t col =
        WholeNumber(file, units, 0, std::floor(file.room() / 2), "the number of units");
    if (col == 0) file.fail("lists no unit, so there is no spike time to analyse");
    std::vector<Block> blocks;
    blocks.reserve(col);
    std::size_t rows = std::max(minRows, into.rows());
    std::size_t cols = std::max(minCols, into.cols());
    for (std::size_t b = 1; b <= col; ++b) {
        const std::string unit = "block " + std::to_string(b);
        const std::size_t cel =
            WholeNumber(file, file.one("the unit column of " + unit), 1, 1e9, "the unit column");
        const std::string named = "unit column " + std::to_string(cel);
        const std::size_t num = WholeNumber(file, file.one("the spike count of " + named), 0,
                                            file.room(), "a spike count");
        qvrt::Matrix times = num > 0 ? file.many(num) : qvrt::Matrix();
        if (times.numel() < num)
            file.fail("ends after " + std::to_string(times.numel()) + " of the " +
                      std::to_string(num) + " times announced for " + named);
        qvrt::checkAllFinite(file.path(), times.values(), "the times of " + named);
        if (num > 0) {
            rows = std::max(rows, num);
            cols = std::max(cols, cel);
        }
        blocks.push_back({cel, std::move(times)});
    }
    // A unit column of 10^9 would otherwise grow the matrix to gigabytes of zeros.
    qvrt::checkMatrixSize(file.path(), static_cast<double>(rows), static_cast<double>(cols),
                          "The spike times");
    // A zero-row matrix cannot hold columns; one row of zeros counts as nothing.
    if (cols > 0) into.growTo(std::max<std::size_t>(rows, 1), cols);
    for (const Block& block : blocks)
        into.setColumn(block.cel, block.times);
}

} // namespace quorvex::activity
