/*
 * Builds the stepped stimulus trace drawn above a raster, picks that trace's baseline over a
 * conditioned raster, and orders points by x the way the chart holds them. StimulusTracePoints
 * emits four corner points for each gap between consecutive records. SortedByX's stable sort then
 * turns those corners into the stepped line.
 */
#include "StimulusTrace.h"

#include <algorithm>

namespace quorvex {

std::vector<ChartPoint> StimulusTracePoints(int baseline, const std::vector<StimRecord>& table) {
    const double b = baseline;
    // Codes are scaled to 0.0005 of the baseline. For example, code 100 over baseline 40 rises two
    // rows: 40 + 0.02 × 100 = 42.
    const double f = b * 0.0005;
    const std::size_t s = table.size();
    auto record = [&](std::size_t i) {
        // Index 0 and index s + 1 give default records, so the trace starts and ends on the
        // baseline.
        return (i >= 1 && i <= s) ? table[i - 1] : StimRecord{};
    };
    std::vector<ChartPoint> points;
    points.reserve(4 * (s + 1));
    for (std::size_t i = 0; i <= s; ++i) {
        const StimRecord here = record(i);
        const StimRecord next = record(i + 1);
        points.push_back({here.Time, b + f * here.Code});
        points.push_back({here.Time, b + f * next.Code});
        points.push_back({next.Time, b + f * next.Code});
        points.push_back({next.Time, b + f * here.Code});
    }
    return points;
}

int ConditionedTraceBaseline(const std::vector<std::vector<double>>& columns) {
    // Scans down from the last column and stops before index 0. For example, {unused, [], [0.2],
    // []} gives 3, because k = 3 is empty and k = 2 is not.
    for (std::size_t k = columns.size(); k-- > 1;)
        if (!columns[k].empty()) return static_cast<int>(k) + 1;
    return 1;
}

std::vector<ChartPoint> SortedByX(std::vector<ChartPoint> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
    return points;
}

} // namespace quorvex
