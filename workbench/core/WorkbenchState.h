#pragma once

#include "ConditionedSpikes.h"
#include "DataSet.h"
#include "PopulationResponse.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/RoutineTable.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// What the workbench holds for the open recording: the data set and the results of the
// analyses run inside the workbench that the drawing and the saved exchange files need.
// How things are drawn belongs to the widgets.
struct WorkbenchState {
    DataSet data;
    bool RecordingOpen = false; // a recording has been opened in this run
    std::string RecordingPath;  // the file it was read from, as the user chose it
    ParamRecord Params; // as last written to param.tvn
    Routine CurrentRoutine = Routine::Frames; // the analysis last asked for

    // Conditioned spikes of the last pass, columns compacted (index 0 unused).
    std::vector<std::vector<double>> ConditionedTimes = std::vector<std::vector<double>>(1);
    int ConditionedColumns() const { return static_cast<int>(ConditionedTimes.size()) - 1; }
    // The velocity window those spikes were selected by; absent until a pass on this recording.
    std::optional<VelocityWindow> ConditionedWindow;

    // The population response last drawn, what popspikes.tvn holds; absent until the first
    // one.
    std::optional<PopulationResponseOutcome> Population;
};

} // namespace quorvex
