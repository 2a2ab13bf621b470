/*
 * Counts and places curve rows on the integer grid, and turns rows back into the double positions
 * the pages draw.
 */
#include "CurveBins.h"

#include <algorithm>
#include <limits>

namespace quorvex::unitclust {

long long RangeRows::Count(long long start, long long step, long long stop) {
    if (step <= 0 || stop <= start) return 0;
    // Start 0, step 10, stop 25: floor(24 / 10) + 1 = 3 rows; stop 30 also gives 3, the value 30
    // joining the last row.
    return FloorDiv(stop - start - 1, step) + 1;
}

RangeRows::RangeRows(long long start, long long step, long long stop) {
    const long long count = Count(start, step, stop);
    // Too many rows leaves the defaults: zero rows.
    if (count <= 0 || count > std::numeric_limits<int>::max()) return;
    start_ = start;
    stop_ = stop;
    divider_ = FloorDivider(step);
    rows_ = static_cast<int>(count);
}

long long RangeRows::width(int k) const {
    // The min clips only the last row.
    return std::min(lower(k + 1), stop_) - lower(k);
}

std::vector<double> UpperEdges(double start, double step, int rows) {
    std::vector<double> x(static_cast<std::size_t>(std::max(rows, 0)));
    for (int q = 1; q <= rows; ++q)
        x[static_cast<std::size_t>(q) - 1] = start + q * step;
    return x;
}

std::vector<double> LagRows::positions(double bin) const {
    std::vector<double> x(static_cast<std::size_t>(rows()));
    for (int q = 1; q <= rows(); ++q)
        x[static_cast<std::size_t>(q) - 1] = (q - maxLag) * bin;
    return x;
}

} // namespace quorvex::unitclust
