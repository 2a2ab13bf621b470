#pragma once

#include "CountMatrix.h"

#include "qvrt/Matrix.h"

#include <cstddef>
#include <functional>

namespace quorvex::activity {

// The array the programs draw: elecx electrode columns by elecy electrode rows. Electrodes are
// numbered row by row, e = elecx * (i - 1) + j for grid row i and grid column j, and each owns
// six consecutive unit columns.
struct ElectrodeLayout {
    std::size_t elecx = 0;
    std::size_t elecy = 0;

    static constexpr std::size_t UnitsPerElectrode = 6;

    // The first of the six unit columns of electrode (i, j), 1-based.
    std::size_t firstColumn(std::size_t i, std::size_t j) const {
        return UnitsPerElectrode * (elecx * (i - 1) + (j - 1)) + 1;
    }
    // Unit columns the grid needs: 6 * elecx * elecy.
    std::size_t columns() const { return UnitsPerElectrode * elecx * elecy; }
};

// Element (i, j) of the elecy x elecx result is the number of spikes the six unit columns of
// electrode (i, j) have in bin k. Bin k must be a row of the counts (1 ... rows()) and the
// grid's columns must lie within them; otherwise RuntimeError.
qvrt::Matrix ElectrodeGrid(const CountMatrix& counts, const ElectrodeLayout& layout, std::size_t k);

// The electrode grids of the bins first ... last in ascending order, handed one at a time to
// visit(k, grid). Nothing happens when last < first. Walks every unit column once over the
// whole range instead of searching each bin again, so a window of tens of thousands of bins
// costs little more than its spikes.
void ForEachBinGrid(const CountMatrix& counts, const ElectrodeLayout& layout, long long first,
                    long long last,
                    const std::function<void(std::size_t k, const qvrt::Matrix& grid)>& visit);

// Which lines of the grid LineTotals adds up: its columns (x) or its rows (y).
enum class GridLines { Columns, Rows };

// For every bin 1 ... last (rows) and grid line (columns: 1 ... elecx or 1 ... elecy), the
// spikes of all electrodes on that line in that bin, counted for bins first ... last only:
// the rows before first stay zero. What summing ForEachBinGrid's grids line by line gives, to
// the bit (the counts are whole numbers), but in one pass over the occupied bins instead of a
// grid per bin. An empty matrix when last < first; the same errors as ForEachBinGrid.
qvrt::Matrix LineTotals(const CountMatrix& counts, const ElectrodeLayout& layout, long long first,
                        long long last, GridLines lines);

} // namespace quorvex::activity
