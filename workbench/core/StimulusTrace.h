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

// The baseline of the trace over a conditioned raster whose row k shows columns[k] (index 0
// unused): one row above the highest row that holds a spike, so the trace stands just above
// the rows in use however few units had conditioned spikes; 1 when none has.
int ConditionedTraceBaseline(const std::vector<std::vector<double>>& columns);

// The same points ordered by x as the chart holds them (equal x keep their added order).
std::vector<ChartPoint> SortedByX(std::vector<ChartPoint> points);

} // namespace quorvex
