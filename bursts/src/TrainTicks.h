#pragma once

// Shared by the burst methods: spike times on the exact decimal grid.

#include "exchange/TimeTicks.h"

#include <vector>

namespace quorvex::bursts::detail {

inline std::vector<long long> TrainTicks(const std::vector<double>& times) {
    std::vector<long long> ticks(times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        ticks[i] = TimeTicks(times[i]);
    return ticks;
}

inline double TicksToSeconds(long long ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

} // namespace quorvex::bursts::detail
