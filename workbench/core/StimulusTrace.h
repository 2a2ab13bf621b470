#pragma once

#include "DataSet.h"

#include <vector>

namespace quorvex {

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
};

// The stimulus trace above a raster whose top row is `baseline`: four points per step, in
// the order they are added to the chart (record 0 and the record after the table are
// (0, 0)). The chart keeps the points ordered by x, stably, which gives the stepped line.
std::vector<ChartPoint> StimulusTracePoints(int baseline, const std::vector<StimRecord>& table);

// The same points ordered by x as the chart holds them (equal x keep their added order).
std::vector<ChartPoint> SortedByX(std::vector<ChartPoint> points);

} // namespace quorvex
