#include "Curves.h"

#include "exchange/TimeTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvex::unitclust {

namespace {

// Rates are compared with their row edges as products: 1 / interval >= edge exactly when
// edge x interval <= 1 (in grid units 10^18 nano-hertz nanoseconds). The products pass 2^63
// for long intervals and high edges, so they are formed in 128 bits (GCC and Clang, on every
// 64-bit target the program is built for).
using Wide = __int128;
constexpr long long kHertzTimesTicks = 1000000000000000000LL; // 1 Hz x 1 s on the two grids

// Intervals on the nano-millisecond grid: 1 ns is 1000 of its steps.
constexpr long long kMsGridPerTick = 1000;

bool RateReaches(long long edge, long long interval) {
    return Wide(kHertzTimesTicks) >= Wide(edge) * interval;
}

int RateRow(const RangeRows& rows, long long interval) {
    if (!RateReaches(rows.start(), interval) ||
        Wide(kHertzTimesTicks) > Wide(rows.stop()) * interval)
        return -1;
    // A guess from the reciprocal, then the exact comparisons settle it.
    const double rate = static_cast<double>(kHertzTimesTicks) / static_cast<double>(interval);
    const double guess =
        (rate - static_cast<double>(rows.start())) / static_cast<double>(rows.step());
    int k = guess <= 0.0 ? 0 : guess >= rows.rows() - 1 ? rows.rows() - 1 : static_cast<int>(guess);
    while (k > 0 && !RateReaches(rows.lower(k), interval))
        --k;
    while (k + 1 < rows.rows() && RateReaches(rows.lower(k + 1), interval))
        ++k;
    return k;
}

// Integral of max(T - |d|, 0) over a <= d < b, 0 <= a <= b: the share of pairs of a
// uniform train on 0 .. T that are between a and b apart, times T^2 / 2.
double TriangleArea(double a, double b, double t) {
    if (a >= t) return 0.0;
    if (b <= t) return (b - a) * (t - (a + b) / 2.0);
    return (t - a) * (t - a) / 2.0;
}

} // namespace

std::vector<long long> GridTimes(std::span<const double> seconds) {
    std::vector<long long> t(seconds.size());
    for (std::size_t i = 0; i < seconds.size(); ++i)
        t[i] = TimeTicks(seconds[i]);
    return t;
}

std::vector<double> Autocorrelogram(std::span<const long long> spikes, long long bin,
                                    const LagRows& lags, long long recordingTime) {
    std::vector<double> out(static_cast<std::size_t>(lags.rows()), 0.0);
    const std::size_t n = spikes.size();
    if (n < 2 || recordingTime <= 0) return out;
    // Pairs i < j only: their differences are >= 0, and the pair (j, i) sits at the opposite
    // lag, so one side is counted and mirrored. The scan of j stops past the largest lag; at
    // Maximum Lag 0 it meets every pair of the recording and is the whole cost of the run.
    const LagOfDifference lagOf(bin);
    const long long reachTwice = (2 * static_cast<long long>(lags.maxLag) + 1) * bin;
    std::vector<std::uint64_t> oneSide(static_cast<std::size_t>(lags.maxLag) + 1, 0);
    const long long* t = spikes.data();
    for (std::size_t i = 0; i < n; ++i) {
        const long long ti = t[i];
        for (std::size_t j = i + 1; j < n && 2 * (t[j] - ti) < reachTwice; ++j)
            ++oneSide[static_cast<std::size_t>(lagOf(t[j] - ti))];
    }
    const double w = static_cast<double>(bin);
    const double total = static_cast<double>(recordingTime);
    const double pairs = static_cast<double>(n) * static_cast<double>(n - 1) / (total * total);
    for (int lag = 1 - lags.maxLag; lag <= lags.maxLag; ++lag) {
        const int magnitude = std::abs(lag);
        const double count = static_cast<double>(oneSide[static_cast<std::size_t>(magnitude)]);
        // Lag 0's bin reaches half a bin either side, and holds both orders of each pair.
        const double area = magnitude == 0
                                ? 2.0 * TriangleArea(0.0, w / 2.0, total)
                                : TriangleArea((magnitude - 0.5) * w, (magnitude + 0.5) * w, total);
        const double expected = pairs * area;
        out[static_cast<std::size_t>(lags.rowOfLag(lag))] =
            expected > 0.0 ? (magnitude == 0 ? 2.0 * count : count) / expected : 0.0;
    }
    return out;
}

std::vector<double> StimulusCorrelogram(std::span<const long long> spikes,
                                        std::span<const long long> st1, long long bin,
                                        const LagRows& lags) {
    std::vector<double> out(static_cast<std::size_t>(lags.rows()), 0.0);
    if (st1.empty()) return out;
    const LagOfDifference lagOf(bin);
    const long long reachTwice = (2 * static_cast<long long>(lags.maxLag) + 1) * bin;
    for (const long long s : st1) {
        auto it = std::partition_point(spikes.begin(), spikes.end(),
                                       [&](long long x) { return 2 * (s - x) >= reachTwice; });
        for (; it != spikes.end() && 2 * (*it - s) < reachTwice; ++it)
            if (const int row = lags.rowOfLag(lagOf(*it - s)); row >= 0)
                out[static_cast<std::size_t>(row)] += 1.0;
    }
    for (double& v : out)
        v /= static_cast<double>(st1.size());
    return out;
}

std::vector<double> RateHistogram(std::span<const long long> spikes, const RangeRows& rows) {
    std::vector<double> counts(static_cast<std::size_t>(rows.rows()), 0.0);
    if (rows.rows() == 0) return counts;
    for (std::size_t i = 1; i < spikes.size(); ++i) {
        const long long interval = spikes[i] - spikes[i - 1];
        if (interval <= 0) continue; // no finite rate
        if (const int row = RateRow(rows, interval); row >= 0)
            counts[static_cast<std::size_t>(row)] += 1.0;
    }
    return counts;
}

std::vector<double> IntervalHistogram(std::span<const long long> spikes, const RangeRows& rows) {
    std::vector<double> counts(static_cast<std::size_t>(rows.rows()), 0.0);
    if (rows.rows() == 0) return counts;
    // Beyond this an interval is past any stop and its product would not fit.
    const long long longest = std::numeric_limits<long long>::max() / kMsGridPerTick;
    for (std::size_t i = 1; i < spikes.size(); ++i) {
        const long long interval = spikes[i] - spikes[i - 1];
        if (interval > longest) continue;
        if (const int row = rows.rowOf(interval * kMsGridPerTick); row >= 0)
            counts[static_cast<std::size_t>(row)] += 1.0;
    }
    return counts;
}

std::vector<double> FiringRateCurve(std::span<const long long> spikes, const RangeRows& rows) {
    std::vector<double> rate(static_cast<std::size_t>(rows.rows()), 0.0);
    for (const long long x : spikes)
        if (const int row = rows.rowOf(x); row >= 0) rate[static_cast<std::size_t>(row)] += 1.0;
    for (int k = 0; k < rows.rows(); ++k)
        rate[static_cast<std::size_t>(k)] /=
            static_cast<double>(rows.width(k)) / static_cast<double>(kTicksPerSecond);
    return rate;
}

std::vector<double> IntervalHazard(std::span<const long long> spikes, const RangeRows& rows) {
    // Intervals ending in each row, and those running past the last one; the intervals that
    // reach a row are then summed from the far end, so no sorting is needed.
    std::vector<double> hazard(static_cast<std::size_t>(rows.rows()), 0.0);
    double beyond = 0.0;
    for (std::size_t i = 1; i < spikes.size(); ++i) {
        const long long d = spikes[i] - spikes[i - 1];
        if (const int row = rows.rowOf(d); row >= 0)
            hazard[static_cast<std::size_t>(row)] += 1.0;
        else if (d > rows.stop())
            beyond += 1.0;
    }
    double atRisk = beyond;
    for (int k = rows.rows() - 1; k >= 0; --k) {
        double& h = hazard[static_cast<std::size_t>(k)];
        atRisk += h;
        const double width =
            static_cast<double>(rows.width(k)) / static_cast<double>(kTicksPerSecond);
        h = atRisk > 0 ? h / (width * atRisk) : 0.0;
    }
    return hazard;
}

long long HazardEnd(const std::vector<std::vector<long long>>& units) {
    std::vector<long long> reach;
    std::vector<long long> intervals;
    for (const auto& spikes : units) {
        if (spikes.size() < 2) continue;
        intervals.clear();
        for (std::size_t i = 1; i < spikes.size(); ++i)
            intervals.push_back(spikes[i] - spikes[i - 1]);
        const auto count = static_cast<long long>(intervals.size());
        const long long kept = std::max(1LL, std::min(kHazardIntervals, count / 2));
        // The kept-th longest: sorted descending, position kept - 1.
        const auto at = intervals.begin() + (kept - 1);
        std::nth_element(intervals.begin(), at, intervals.end(), std::greater<>());
        reach.push_back(*at);
    }
    if (reach.empty()) return 0;
    const auto middle = reach.begin() + static_cast<std::ptrdiff_t>(reach.size() / 2);
    std::nth_element(reach.begin(), middle, reach.end());
    return *middle;
}

} // namespace quorvex::unitclust
