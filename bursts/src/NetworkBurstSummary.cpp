#include "bursts/NetworkBurstSummary.h"

#include "exchange/TimeTicks.h"

namespace quorvex::bursts {

NetworkBurstSummary SummariseNetworkBursts(const std::vector<NetworkBurst>& bursts,
                                           double recordingTime, std::size_t totalSpikes) {
    NetworkBurstSummary s;
    s.count = bursts.size();
    if (recordingTime > 0.0) s.perMinute = static_cast<double>(s.count) * 60.0 / recordingTime;
    std::size_t spikes = 0;
    if (!bursts.empty()) {
        // Durations summed on the tick grid, so bursts read from the same decimals give the
        // same mean in whichever order or part of the recording they lie.
        long long ticks = 0;
        std::size_t units = 0;
        for (const NetworkBurst& b : bursts) {
            ticks += TimeTicks(b.end) - TimeTicks(b.start);
            units += b.units.size();
        }
        const double n = static_cast<double>(bursts.size());
        s.meanDuration = static_cast<double>(ticks) / kTicksPerSecond / n;
        s.meanUnits = static_cast<double>(units) / n;
    }
    for (const NetworkBurst& b : bursts)
        spikes += b.spikes;
    if (totalSpikes > 0)
        s.percentOfSpikes = 100.0 * static_cast<double>(spikes) / static_cast<double>(totalSpikes);
    return s;
}

} // namespace quorvex::bursts
