#pragma once

#include "exchange/StimRecord.h"
#include "exchange/UnitCode.h"

#include <cstddef>
#include <vector>

namespace quorvex {

// The recording time of a data set no time was read for: above 0, so that the axes and the
// exchange files still have a length to show.
inline constexpr double kPlaceholderRecordingTime = 0.0001;

// The open data set. Tables are sized to the data: any number of spikes per unit and of
// stimulus records. Unit u (1..kMaxUnits) lives in SpikeTimes[u]; index 0 is unused so the
// unit index reads the same everywhere.
struct DataSet {
    DataSet() : SpikeTimes(kMaxUnits + 1) {}

    std::vector<std::vector<double>> SpikeTimes;
    std::vector<StimRecord> StimTable; // file order
    int UnitCount = 0;
    double RecordingTime = kPlaceholderRecordingTime;
    int PopBinCount = 0;
    bool MulticolumnMode = false;
    bool TimeFirst = true;

    int SpikeCount(int u) const { return static_cast<int>(SpikeTimes[u].size()); }
    // Number of stimulus records + 1; 1 means the file held no stimulus information.
    int StimNext() const { return static_cast<int>(StimTable.size()) + 1; }
    // Records before the first one whose Time is 0: what readers of the table may use.
    std::size_t UsableStimCount() const;
    std::size_t TotalSpikes() const;
    // Units 1..kMaxUnits whose first spike time is greater than 0.
    int ActiveCells() const;
};

} // namespace quorvex
