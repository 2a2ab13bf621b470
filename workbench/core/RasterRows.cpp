/*
 * Builds the map behind the raster. units_ holds the unit of each row in ascending order, so
 * unitAt indexes it by the rounded row and rowOf binary-searches it.
 */
#include "RasterRows.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

RasterRowMap RasterRowMap::Exact(int unitCount) {
    RasterRowMap map;
    // The unit count is clamped to 0..kMaxUnits.
    const int top = std::clamp(unitCount, 0, kMaxUnits);
    map.units_.resize(static_cast<std::size_t>(top));
    for (int u = 1; u <= top; ++u)
        map.units_[static_cast<std::size_t>(u - 1)] = u;
    return map;
}

RasterRowMap RasterRowMap::Compact(const DataSet& data) {
    RasterRowMap map;
    map.compact_ = true;
    const int top = std::clamp(data.UnitCount, 0, kMaxUnits);
    for (int u = 1; u <= top; ++u)
        if (!data.SpikeTimes[static_cast<std::size_t>(u)].empty()) map.units_.push_back(u);
    return map;
}

int RasterRowMap::unitAt(double row) const {
    // The range check keeps nearest - 1 inside units_.
    if (!std::isfinite(row) || row < 0.5 || row > rowCount() + 0.5) return 0;
    const long nearest = std::lround(row);
    // A height half-way between two rows belongs to neither.
    if (std::abs(row - static_cast<double>(nearest)) >= 0.5) return 0;
    return units_[static_cast<std::size_t>(nearest - 1)];
}

int RasterRowMap::rowOf(int unit) const {
    // lower_bound relies on the ascending order that both builders produce.
    const auto it = std::lower_bound(units_.begin(), units_.end(), unit);
    if (it == units_.end() || *it != unit) return 0;
    return static_cast<int>(it - units_.begin()) + 1;
}

} // namespace quorvex
