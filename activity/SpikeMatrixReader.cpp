#include "SpikeMatrixReader.h"

#include "ExchangeRead.h"

#include "qvrt/InputChecks.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quorvex::activity {

void ReadSpikeMatrix(const std::filesystem::path& spikesFile, qvrt::Matrix& into,
                     std::size_t minRows, std::size_t minCols) {
    // Every unit is read before the matrix is touched: the matrix then grows once to its
    // final size, instead of being copied whole each time a unit with more spikes than all
    // before it makes it taller.
    std::vector<SpikeTrain> units = AsRuntimeError([&] { return ReadSpikesTvn(spikesFile); });
    if (units.empty())
        throw qvrt::RuntimeError("\"" + spikesFile.string() +
                                 "\" lists no unit, so there is no spike time to analyse.");
    std::size_t rows = std::max(minRows, into.rows());
    std::size_t cols = std::max(minCols, into.cols());
    for (const SpikeTrain& unit : units) {
        if (unit.times.empty()) continue;
        rows = std::max(rows, unit.times.size());
        cols = std::max(cols, static_cast<std::size_t>(unit.code));
    }
    // A unit column of 10^9 would otherwise grow the matrix to gigabytes of zeros.
    qvrt::checkMatrixSize(spikesFile, static_cast<double>(rows), static_cast<double>(cols),
                          "The spike times");
    // A zero-row matrix cannot hold columns; one row of zeros counts as nothing.
    if (cols > 0) into.growTo(std::max<std::size_t>(rows, 1), cols);
    for (SpikeTrain& unit : units)
        into.setColumn(static_cast<std::size_t>(unit.code),
                       unit.times.empty() ? qvrt::Matrix()
                                          : qvrt::Matrix::columnVector(std::move(unit.times)));
}

} // namespace quorvex::activity
