#pragma once

// The Bursts menu's computations on the open recording, as the window runs them off its own
// thread: functions of their inputs that keep nothing, so a run can be handed copies and its
// result dropped when another recording has been opened meanwhile.

#include "BurstSettings.h"
#include "DataSet.h"

#include "bursts/BurstStatistics.h"
#include "bursts/NetworkBurstSummary.h"
#include "bursts/NetworkBursts.h"
#include "bursts/UnitBurstDetection.h"

#include <string>
#include <vector>

namespace quorvex {

// The units with spikes, in code order; a dismissed unit has been emptied and so is left out.
std::vector<bursts::UnitTrain> SpikeTrainsOf(const DataSet& data);

std::size_t SpikesOf(const std::vector<bursts::UnitTrain>& trains);

struct NetworkBurstRun {
    bursts::NetworkBurstResult result;
    // ISI_N: where its threshold came from (the valley, the 0.1 s fallback, the user).
    std::string thresholdLine;
};
// Units bursting together takes its units' bursts from unitParameters.
NetworkBurstRun RunNetworkBursts(const std::vector<bursts::UnitTrain>& trains,
                                 const NetworkBurstSettings& settings,
                                 const bursts::BurstParameters& unitParameters);

struct BurstStatisticsTable {
    std::vector<bursts::BurstStatistics> rows;
    std::vector<std::string> notes; // per row: why the method found no bursts, if it says
    bursts::NetworkBurstSummary network;
};
BurstStatisticsTable ComputeBurstStatisticsTable(const std::vector<bursts::UnitTrain>& trains,
                                                 const bursts::BurstParameters& unitParameters,
                                                 const NetworkBurstSettings& network,
                                                 double recordingTime);

} // namespace quorvex
