#include "BurstRuns.h"

#include <cstdio>

namespace quorvex {

BurstStatisticsTable ComputeBurstStatisticsTable(const std::vector<bursts::UnitTrain>& trains,
                                                 const BurstSettings& settings,
                                                 double recordingTime) {
    BurstStatisticsTable table;
    UnitBurstRun unit = RunUnitBursts(trains, settings.unitParameters(), recordingTime);
    table.rows = std::move(unit.statistics);
    for (const bursts::UnitBursts& ub : unit.bursts)
        table.notes.push_back(ub.note);
    table.network = RunNetworkBursts(trains, unit.bursts, settings, recordingTime).summary;
    return table;
}

std::string IsiNThresholdLine(const bursts::NetworkBurstResult& result,
                              const BurstSettings& settings) {
    if (settings.networkMethod != bursts::NetworkBurstMethod::IsiN) return {};
    char ms[64];
    std::snprintf(ms, sizeof ms, "%.6g ms", result.threshold * 1000.0);
    if (settings.isiN.threshold > 0.0)
        return std::string("ISI_N span threshold ") + ms + ", as set";
    if (!result.note.empty()) return "ISI_N: " + result.note;
    return std::string("ISI_N span threshold ") + ms + ", from the valley of the span histogram";
}

} // namespace quorvex
