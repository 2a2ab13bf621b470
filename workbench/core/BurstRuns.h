#pragma once

// What the Bursts menu shows beyond the burst analyses themselves (BurstAnalysis.h): the
// statistics table with its notes, and the event logger's line on the ISI_N threshold.
// Functions of their inputs that keep nothing, so the window can run them off its own thread
// on copies and drop the result when another recording has been opened meanwhile.

#include "BurstAnalysis.h"

#include <string>
#include <vector>

namespace quorvex {

struct BurstStatisticsTable {
    std::vector<bursts::BurstStatistics> rows;
    std::vector<std::string> notes; // per row: why the method found no bursts, if it says
    bursts::NetworkBurstSummary network;
};
BurstStatisticsTable ComputeBurstStatisticsTable(const std::vector<bursts::UnitTrain>& trains,
                                                 const BurstSettings& settings,
                                                 double recordingTime);

// ISI_N: where its span threshold came from (the valley of the span histogram, the 0.1 s
// fallback, or the setting); empty for the other method.
std::string IsiNThresholdLine(const bursts::NetworkBurstResult& result,
                              const BurstSettings& settings);

// The STTC of a pair reads its two trains and the recording time alone, and its surrogates
// are seeded by the pair's codes: leaving dismissed units out of a matrix or a table of pairs
// gives what a run over the units left would give, at once and without the surrogates' wait.
bursts::SttcMatrix SttcMatrixWithout(const bursts::SttcMatrix& matrix,
                                     const std::vector<int>& codes);
std::vector<bursts::FunctionalConnection>
ConnectionsWithout(const std::vector<bursts::FunctionalConnection>& pairs,
                   const std::vector<int>& codes);

} // namespace quorvex
