#pragma once

#include <vector>

namespace quorvex {

// Population bins are 5 ms wide; bin b (1-based) holds the spikes strictly between
// (b - 1) x 5 ms and b x 5 ms.
inline constexpr long long kPopulationBinTicks = 5000000;
inline constexpr double kPopulationBinSeconds = 0.005;

// Spike counts of bins 1..popBinCount (element 0 is bin 1) over columns 1.. of a spike
// matrix (index 0 unused). Bin 1 is never counted, a time on a multiple of 5 ms lies in no
// bin, and times beyond the last bin or not above 0 are left out. A popBinCount of 0 or
// less gives no bins at all.
std::vector<int> CountPopulationBins(const std::vector<std::vector<double>>& columns,
                                     int popBinCount);

struct PopulationResponseOutcome {
    std::vector<int> bins; // as CountPopulationBins gives them
    int peak = 0;          // the largest bin, 0 when there is none
};

// The population response of columns 1.. of a spike matrix (the data set's spikes or the
// conditioned spikes of a pass) over popBinCount bins.
PopulationResponseOutcome ComputePopulationResponse(
    const std::vector<std::vector<double>>& columns, int popBinCount);

} // namespace quorvex
