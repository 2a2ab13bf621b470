#pragma once

#include "bursts/BurstTypes.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace quorvex::bursts {

// The network line of the burst statistics. A figure that cannot be had is left empty,
// never 0: per minute without a recording time, the means without a burst, the share of
// spikes without a spike.
struct NetworkBurstSummary {
    std::size_t count = 0;
    std::optional<double> perMinute;
    std::optional<double> meanDuration;    // s
    std::optional<double> meanUnits;       // units taking part
    std::optional<double> percentOfSpikes; // spikes inside network bursts, % of all spikes
};

// bursts as a detection returns them (none overlapping another); totalSpikes counts every
// spike of the recording, recordingTime its length in seconds.
NetworkBurstSummary SummariseNetworkBursts(const std::vector<NetworkBurst>& bursts,
                                           double recordingTime, std::size_t totalSpikes);

} // namespace quorvex::bursts
