#include "BurstRuns.h"

#include <cstdio>

namespace quorvex {

std::vector<bursts::UnitTrain> SpikeTrainsOf(const DataSet& data) {
    std::vector<bursts::UnitTrain> trains;
    const int last = std::min(data.UnitCount, kMaxUnits);
    for (int u = 1; u <= last; ++u)
        if (!data.SpikeTimes[u].empty()) trains.push_back({u, data.SpikeTimes[u]});
    return trains;
}

std::size_t SpikesOf(const std::vector<bursts::UnitTrain>& trains) {
    std::size_t spikes = 0;
    for (const bursts::UnitTrain& t : trains)
        spikes += t.times.size();
    return spikes;
}

NetworkBurstRun RunNetworkBursts(const std::vector<bursts::UnitTrain>& trains,
                                 const NetworkBurstSettings& settings,
                                 const bursts::BurstParameters& unitParameters) {
    NetworkBurstRun run;
    if (settings.method == bursts::NetworkBurstMethod::UnitsTogether) {
        run.result = bursts::DetectUnitsBurstingTogether(
            trains, bursts::DetectAllBursts(trains, unitParameters), settings.together);
        return run;
    }
    run.result = bursts::DetectIsiNBursts(trains, settings.isiN);
    char ms[64];
    std::snprintf(ms, sizeof ms, "%.6g ms", run.result.threshold * 1000.0);
    if (settings.isiN.threshold > 0.0)
        run.thresholdLine = std::string("ISI_N span threshold ") + ms + " as set";
    else if (!run.result.note.empty())
        run.thresholdLine = "ISI_N: " + run.result.note;
    else
        run.thresholdLine =
            std::string("ISI_N span threshold ") + ms + " from the valley of the span histogram";
    return run;
}

BurstStatisticsTable ComputeBurstStatisticsTable(const std::vector<bursts::UnitTrain>& trains,
                                                 const bursts::BurstParameters& unitParameters,
                                                 const NetworkBurstSettings& network,
                                                 double recordingTime) {
    BurstStatisticsTable table;
    const std::vector<bursts::UnitBursts> found = bursts::DetectAllBursts(trains, unitParameters);
    table.rows = bursts::ComputeBurstStatistics(trains, found, recordingTime);
    for (const bursts::UnitBursts& ub : found)
        table.notes.push_back(ub.note);
    const NetworkBurstRun run = RunNetworkBursts(trains, network, unitParameters);
    table.network =
        bursts::SummariseNetworkBursts(run.result.bursts, recordingTime, SpikesOf(trains));
    return table;
}

} // namespace quorvex
