#pragma once

#include "DataSet.h"

#include <vector>

namespace quorvex {

// Which unit each raster row shows. The exact raster gives unit u row u, so the rows follow
// the unit codes and a recording with one unit per electrode leaves four rows in five empty;
// the compact raster gives the units with spikes rows 1, 2, ... in code order. Whatever the
// rows, the chart, its axis and the status bar name units through this one map.
class RasterRowMap {
public:
    RasterRowMap() = default; // no rows: nothing drawn yet

    // Row u for every unit 1..unitCount (at most kMaxUnits), silent ones too.
    static RasterRowMap Exact(int unitCount);
    // One row per unit of data that has spikes, in code order.
    static RasterRowMap Compact(const DataSet& data);

    bool compact() const { return compact_; }
    // The top row, where the stimulus trace starts.
    int rowCount() const { return static_cast<int>(units_.size()); }
    // The unit whose row is nearest to the chart height row, 0 when no row is within half
    // a row of it (below row 1, above the top, or just between two rows).
    int unitAt(double row) const;
    // The row of unit, 0 when the unit has none (silent in the compact raster, or beyond
    // the rows).
    int rowOf(int unit) const;

private:
    std::vector<int> units_; // units_[row - 1], ascending
    bool compact_ = false;
};

} // namespace quorvex
