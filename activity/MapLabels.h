#pragma once

#include <string>
#include <vector>

namespace quorvex::activity {

// Bin k of width bin covers the time from (k - 1) * bin to k * bin, as cuenta counts it.

// Ticks of a map axis that places bins first ... last at positions 1, 2, ... (a bin's square
// spans its position ± 0.5, so position p - 0.5 is where its time starts), labelled in
// seconds: about five steps of 1, 2 or 5 times a power of ten over the window's time, each
// at the position its time has on the axis.
struct TimeAxisTicks {
    std::vector<double> positions;
    std::vector<std::string> labels;
};
TimeAxisTicks BinTimeTicks(long long first, long long last, double bin);

// The title of frame k: "Frame 12: 11.00–12.00 s", its number and the time it covers, with
// as many decimals as the bin needs and at least two.
std::string FrameTitle(long long k, double bin);

// The time axis title of the column and row maps.
inline constexpr char kTimeAxisTitle[] = "Time (s)";

} // namespace quorvex::activity
