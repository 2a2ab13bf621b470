#pragma once

#include "CurveBins.h"

#include <span>
#include <vector>

namespace quorvex::unitclust {

// The curves the classification programs sort units by, one unit at a time. Spike times are
// the unit's own, ascending, on the grid of TimeTicks (GridTimes), so that every row and lag
// is decided on the decimal values the spike file holds.

// Times in seconds on the whole-nanosecond grid.
std::vector<long long> GridTimes(std::span<const double> seconds);

// Autocorrelogram, scaled to compare rhythm rather than rate: for each lag, the number of
// ordered pairs of distinct spikes whose time difference is at that lag, divided by what a
// Poisson train of the unit's rate over the recording (0 .. recordingTime, ticks) would
// give there: n (n - 1) / T^2 times the integral of (T - |d|) over the lag's bin. A Poisson
// train of any rate is then about 1 at every lag; a refractory unit dips below 1 near 0, a
// bursting one rises above it, an oscillating one rises at its period. Lags that reach past
// the recording, and units of fewer than two spikes, are 0.
std::vector<double> Autocorrelogram(std::span<const long long> spikes, long long bin,
                                    const LagRows& lags, long long recordingTime);

// Cross-correlogram with the stimulus: for every alignment time s, the spikes x at each lag
// of x - s, divided by the number of alignment times: spikes per stimulus at each lag.
std::vector<double> StimulusCorrelogram(std::span<const long long> spikes,
                                        std::span<const long long> st1, long long bin,
                                        const LagRows& lags);

// Counts of the instantaneous rates 1 / interval per row of rows, whose grid is in
// nano-hertz (TimeTicks of a rate in Hz). Each rate is compared exactly with the row edges.
// An interval of 0 (two spikes at one time) has no finite rate and is in no row.
std::vector<double> RateHistogram(std::span<const long long> spikes, const RangeRows& rows);

// Counts of the intervals per row of rows, whose grid is in nano-milliseconds (TimeTicks of
// a duration in ms).
std::vector<double> IntervalHistogram(std::span<const long long> spikes, const RangeRows& rows);

// Firing rate in spikes per second: the spikes in each row (grid in ticks) divided by the
// row's width, the last row's included.
std::vector<double> FiringRateCurve(std::span<const long long> spikes, const RangeRows& rows);

// Interval hazard in spikes per second: for each row, the intervals that end in it (time
// since the previous spike, ticks) divided by the row's width times the intervals that reach
// the row's start, that is, the rate at which the unit fires again given it has been silent
// that long since its previous spike. 0 where no interval reaches the row.
std::vector<double> IntervalHazard(std::span<const long long> spikes, const RangeRows& rows);

// How many of its longest intervals a unit's hazard must still rest on to be drawn.
inline constexpr long long kHazardIntervals = 50;

// Where a hazard without a Stop Time ends (ticks): each unit's curve rests on enough
// intervals up to the length that its kHazardIntervals longest intervals reach (half its
// intervals, for a unit with fewer than twice that), and the curve ends at the median of
// these lengths over the units (the upper one of an even count). 0 when no unit has an
// interval.
long long HazardEnd(const std::vector<std::vector<long long>>& units);

} // namespace quorvex::unitclust
