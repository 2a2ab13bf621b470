#pragma once

#include "CurveBins.h"

#include <span>
#include <vector>

namespace quorvex::unitclust {

// The curves the classification programs sort units by, one unit at a time. Spike times are
// the unit's own, in seconds and ascending.

// Autocorrelogram: the number of ordered spike pairs (i, j), a spike with itself included,
// whose time difference t_j - t_i is at each lag of lags (see LagRows), divided by the count
// at lag 0, so lag 0 is 1. All zeros for a unit without spikes.
std::vector<double> Autocorrelogram(std::span<const double> spikes, double bin,
                                    const LagRows& lags);

// Cross-correlogram with the stimulus: for every alignment time s, the spikes x at each lag
// of x - s, divided by the number of alignment times: spikes per stimulus at each lag.
std::vector<double> StimulusCorrelogram(std::span<const double> spikes, std::span<const double> st1,
                                        double bin, const LagRows& lags);

// The intervals between consecutive spikes, in seconds.
std::vector<double> Intervals(std::span<const double> spikes);

// Counts of the instantaneous rates 1 / interval, in Hz, per row of bins. An interval of 0
// (two spikes at one time) has no finite rate and is in no row.
std::vector<double> RateHistogram(std::span<const double> spikes, const CentredBins& bins);

// Counts of the intervals in milliseconds per row of bins.
std::vector<double> IntervalHistogram(std::span<const double> spikes, const CentredBins& bins);

// Firing rate in spikes per second: the spikes at each row of bins (times in seconds) divided
// by the bin width.
std::vector<double> FiringRateCurve(std::span<const double> spikes, const CentredBins& bins);

// Interval hazard in spikes per second: for each row, the intervals that end there (time since
// the previous spike, in seconds) divided by the bin width times the intervals that reach the
// row's start, that is, the rate at which the unit fires again given it has been silent that
// long since its previous spike. 0 where no interval reaches the row.
std::vector<double> IntervalHazard(std::span<const double> spikes, const CentredBins& bins);

// The interval below which the given fraction of all the units' intervals fall (pooled); 0
// when there is no interval.
double PooledIntervalQuantile(const std::vector<std::vector<double>>& units, double fraction);

} // namespace quorvex::unitclust
