#pragma once

// One row of burst figures per unit, from its train and the bursts a method found in it.
// A figure that is undefined for the unit (no bursts: no mean duration; one burst: no
// inter-burst interval) is empty, never 0: an empty cell and a 0 mean different things to
// whoever reads the table. docs/ANALYSIS.md, "Bursts of one unit", defines every column.

#include "bursts/BurstTypes.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace quorvex::bursts {

struct BurstStatistics {
    int code = 0;
    std::size_t spikes = 0;
    std::optional<double> rate;  // Hz: spikes / recording time
    std::optional<double> isiCv; // sd / mean of the intervals
    std::size_t bursts = 0;
    std::optional<double> burstsPerMinute;
    std::optional<double> meanDuration; // s, first to last spike
    std::optional<double> meanSpikesPerBurst;
    std::optional<double> percentSpikesInBursts;
    std::optional<double> meanInterBurstInterval; // s, a burst's last spike to the next's first
    std::optional<double> meanIntraBurstRate;     // Hz, (spikes - 1) / duration per burst
};

// `recordingTime` in s (the data set's); a time of 0 or below leaves the rates per second and
// per minute empty. `bursts` must hold the bursts of `train`.
BurstStatistics ComputeBurstStatistics(const UnitTrain& train, const UnitBursts& bursts,
                                       double recordingTime);
// Row k from trains[k] and bursts[k]; throws std::invalid_argument when the two lists differ
// in length or a pair in unit code.
std::vector<BurstStatistics> ComputeBurstStatistics(const std::vector<UnitTrain>& trains,
                                                    const std::vector<UnitBursts>& bursts,
                                                    double recordingTime);

// The table's columns as the window and quorvex-batch write them, in order; the values of a
// row in the same order (the unit code and counts as numbers, empty cells as nullopt).
struct BurstStatisticsColumn {
    const char* name;    // e.g. "bursts_per_minute"
    const char* caption; // e.g. "Bursts per minute"
    const char* unit;    // "Hz", "s", "%", or "" for a count or pure number
};
std::span<const BurstStatisticsColumn> BurstStatisticsColumns();
std::vector<std::optional<double>> BurstStatisticsValues(const BurstStatistics& row);

} // namespace quorvex::bursts
