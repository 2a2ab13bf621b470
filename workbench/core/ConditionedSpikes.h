#pragma once

#include "DataSet.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// Instantaneous rate in Hz of every spike, laid out like DataSet::SpikeTimes (index 0
// unused): 1 / (interval to the unit's next spike), 0 for the unit's last spike.
using RateMatrix = std::vector<std::vector<double>>;

// Fills rates for units 1..UnitCount (other units get none). Two equal consecutive times
// give an infinite rate, which lies inside no window: the pass goes on instead of failing
// on the division.
void ComputeRates(const DataSet& data, RateMatrix& rates);

// Coincidences are counted within this distance, after a stimulus between the two delays
// (all three bounds strict).
inline constexpr long long kCoincidenceTicks = 5000000;    // 5 ms
inline constexpr long long kShortestDelayTicks = 30000000; // 30 ms
inline constexpr long long kLongestDelayTicks = 130000000; // 130 ms

// What one velocity window found.
struct ConditionedPassOutcome {
    // The conditioned spikes: one column per unit that has any, in unit order (index 0
    // unused).
    std::vector<std::vector<double>> times = std::vector<std::vector<double>>(1);
    long long correlated = 0;
    int columns = 0; // units with conditioned spikes
};

// One window (MinVelocity, MaxVelocity), both bounds open. Selects the spikes whose rate
// lies inside it and counts the coincident conditioned spikes that follow a stimulus.
ConditionedPassOutcome ConditionedPass(const DataSet& data, const RateMatrix& rates,
                                       int maxVelocity, int minVelocity);

// The correlate step over compacted columns (index 0 unused): for each conditioned spike t
// with at least two conditioned spikes of later columns closer than 5 ms, one for every
// stimulus record at positions 1, 3, 5, ... with 30 ms < t - stimulus < 130 ms. Counted in
// one ordered sweep over the spikes near a stimulus, O(N log N), rather than pair by pair.
long long CountCorrelatedSpikes(const std::vector<std::vector<double>>& columns,
                                const std::vector<StimRecord>& stimTable);

// vel + 18 blanks + cs + 19 blanks + ch; fields cut to 11, 6 and 6 characters.
std::string ConditionedReportLine(int maxVelocity, int minVelocity, long long correlated,
                                  int columns);

struct VelocityWindow {
    int maxVelocity;
    int minVelocity;
};

// 0-20 Hz, 20-40 Hz, ..., 480-500 Hz.
std::array<VelocityWindow, 25> SweepVelocityWindows();

// The counts of one sweep window; its spikes are not kept.
struct SweptWindow {
    VelocityWindow window{};
    long long correlated = 0;
    int columns = 0;
};

struct SweepOutcome {
    std::array<SweptWindow, 25> windows{};
    // The last window's conditioned spikes, laid out as ConditionedPassOutcome::times.
    std::vector<std::vector<double>> lastTimes = std::vector<std::vector<double>>(1);
};

// Runs every sweep window in order.
SweepOutcome SweepWindows(const DataSet& data, const RateMatrix& rates);

// The sweep's list lines, one per window in order.
std::vector<std::string> SweepReportLines(const SweepOutcome& sweep);

// The first line of each pass and each sweep in the list, so that a list that runs over
// several recordings says which one every block belongs to: the recording's file name, and
// the window for a single pass.
std::string OneWindowListHeader(const std::string& recording, VelocityWindow window);
std::string SweepListHeader(const std::string& recording);
// What the conditioned raster and population response say they show: the window of the
// last pass, or that this recording has had none.
std::string ConditionedSpikesTitle(const std::optional<VelocityWindow>& window);

// List texts.
inline constexpr const char* kConditionedListTitle = "Conditioned Spikes Statistics";
inline constexpr const char* kOneWindowHeader = "Velocity        Correlated CS   Channels with CS";
inline constexpr const char* kSweepHeader = "Velocity      Correlated CS   Channels with CS";

} // namespace quorvex
