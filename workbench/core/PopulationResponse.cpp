/*
 * Counts the spikes of every unit column of a spike matrix into 5 ms population bins and takes the
 * largest count as the peak. ComputePopulationResponse wraps CountPopulationBins.
 */
#include "PopulationResponse.h"

#include "exchange/TimeTicks.h"

#include <algorithm>

namespace quorvex {

std::vector<int> CountPopulationBins(const std::vector<std::vector<double>>& columns,
                                     int popBinCount) {
    // A negative bin count gives an empty vector, not a huge one.
    std::vector<int> bins(static_cast<std::size_t>(std::max(popBinCount, 0)), 0);
    const long long lastBin = popBinCount;
    for (std::size_t c = 1; c < columns.size(); ++c)
        for (double t : columns[c]) {
            const long long tick = TimeTicks(t);
            if (tick <= kPopulationBinTicks) continue; // bin 1, or no spike at all
            // For example, a spike at 7 ms has tick 7000000, so below is 1 and it goes to element
            // 1, which is bin 2.
            const long long below = tick / kPopulationBinTicks;
            if (below * kPopulationBinTicks == tick) continue; // on a bin edge
            // Times in bins past popBinCount are dropped here.
            if (below < lastBin) ++bins[static_cast<std::size_t>(below)];
        }
    return bins;
}

PopulationResponseOutcome ComputePopulationResponse(
    const std::vector<std::vector<double>>& columns, int popBinCount) {
    PopulationResponseOutcome response;
    response.bins = CountPopulationBins(columns, popBinCount);
    if (!response.bins.empty())
        response.peak =
            std::max(0, *std::max_element(response.bins.begin(), response.bins.end()));
    return response;
}

} // namespace quorvex
