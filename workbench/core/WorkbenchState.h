#pragma once

#include "DataSet.h"
#include "ExchangeFiles.h"

#include <optional>
#include <vector>

namespace quorvex {

// Everything the workbench holds for one run besides its widgets: the open data set and
// the tables that the analyses inside the workbench fill.
struct WorkbenchState {
    DataSet data;
    bool RecordingOpen = false; // a recording has been opened in this run
    ParamRecord Params; // as last written to param.tvn
    int RoutineIndex = 0;

    // Conditioned spikes of the last pass, columns compacted (index 0 unused).
    std::vector<std::vector<double>> ConditionedTimes = std::vector<std::vector<double>>(1);
    int ConditionedColumns() const { return static_cast<int>(ConditionedTimes.size()) - 1; }

    // Population response last computed: spike count per 5-ms bin.
    std::vector<int> PopulationBins;
    int PopulationPeak = 0;
    // What was last drawn and what popspikes.tvn holds; absent until the first response.
    std::optional<std::vector<int>> PopulationCounts;
};

} // namespace quorvex
