#pragma once

// What every benchmark here needs: the median of its runs.

#include <algorithm>
#include <vector>

namespace quorvex::bench {

// The middle value, or the mean of the two middle values of an even count; 0 for no runs.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace quorvex::bench
