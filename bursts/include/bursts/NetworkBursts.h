#pragma once

#include "bursts/BurstTypes.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::bursts {

// Network bursts: spans of the recording in which many units fire together. Two methods;
// ISI_N is the default. Every time is compared on the whole-nanosecond grid (TimeTicks), so
// a span exactly at a threshold is exactly at it wherever in the recording it lies.
enum class NetworkBurstMethod {
    IsiN,          // windows of N spikes of all units with a short span (Bakkum et al. 2014)
    UnitsTogether, // at least K units with a burst in progress at once
};

inline constexpr NetworkBurstMethod kDefaultNetworkBurstMethod = NetworkBurstMethod::IsiN;

// "isi_n" and "units_together": the names a setting chooses the method by
// (network_method=NAME).
const char* NetworkBurstMethodName(NetworkBurstMethod method);
std::optional<NetworkBurstMethod> NetworkBurstMethodNamed(std::string_view name);

struct IsiNParameters {
    int spikes = 10;        // N: spikes in a window
    double threshold = 0.0; // s; a window's span must lie below it. 0: from the span histogram
    int minUnits = 3;       // a network burst with spikes from fewer units is dropped
};

struct UnitsTogetherParameters {
    int minUnits = 0;     // K; 0: the larger of 3 and a quarter (rounded up) of the units
                          // with bursts
    double joinGap = 0.1; // s; spans less than this apart join
};

std::span<const ParameterInfo> IsiNParameterInfos();
std::span<const ParameterInfo> UnitsTogetherParameterInfos();
// Gives value to the setting of that name; the problem in words when it cannot (an unknown
// name, a value out of range), else empty and the parameters changed.
std::string SetIsiNParameter(IsiNParameters& parameters, std::string_view name, double value);
std::string SetUnitsTogetherParameter(UnitsTogetherParameters& parameters, std::string_view name,
                                      double value);

// The histogram ISI_N finds its threshold in: the spans of all windows of N consecutive
// spikes, binned on log10 of the span in seconds, ten bins a decade. Bin k holds the spans s
// with 10^(k/10) s <= s < 10^((k+1)/10) s, decided on the tick grid (SpanBinEdgeTicks); a
// span of 0 (N spikes at one instant) goes to the lowest bin, that of 1 ns.
inline constexpr int kLowestSpanBin = -90; // 10^-9 s
struct SpanHistogram {
    int firstBin = 0;                  // the bin of the shortest span
    std::vector<std::size_t> counts;   // bins firstBin, firstBin + 1, ... up to the longest span
    std::vector<std::size_t> smoothed; // counts weighted 1 2 3 2 1 over bins k-2..k+2 (zeros
                                       // beyond the ends): nine times a triangular average
    std::size_t windows() const;
};

// A histogram of these counts, bins firstBin on, with its smoothed counts.
SpanHistogram SpanHistogramOf(int firstBin, std::vector<std::size_t> counts);

// The fewest ticks a span of bin k holds: the smallest whole number of nanoseconds at or
// above 10^(k/10) s.
long long SpanBinEdgeTicks(int bin);
// The bin of a span of that many ticks.
int SpanBinOf(long long spanTicks);
// The histogram of the time-ordered spikes of all the trains, windows of `spikes` spikes.
// threads as for DetectIsiNBursts.
SpanHistogram HistogramOfSpans(const std::vector<UnitTrain>& trains, int spikes,
                               unsigned threads = 0);

// The threshold read off a span histogram. The rule:
//  - modes are the local maxima of the smoothed counts; a run of equal bins is one mode when
//    both its neighbours are lower (outside the histogram counts as lower);
//  - the primary mode is the tallest (the one of shorter spans on a tie);
//  - another mode pairs with it when it is at least 1/20 of the primary's height and the
//    lowest smoothed bin strictly between the two (the valley; the one of shorter spans on a
//    tie) is at most half its height; of those, the tallest (shorter spans on a tie);
//  - the threshold is the centre of the valley bin, 10^((k + 1/2)/10) s, to the nearest tick.
// Without such a pair the threshold is 0.1 s and `note` says so.
inline constexpr double kFallbackSpanThreshold = 0.1;
struct SpanThreshold {
    long long ticks = 0;
    double seconds = 0.0;
    bool fromValley = false;
    int valleyBin = 0;  // with fromValley
    int primaryBin = 0; // the modes' first bins, with fromValley
    int secondaryBin = 0;
    std::string note; // without fromValley: why, for the results table
};
SpanThreshold ValleyThreshold(const SpanHistogram& histogram);

struct NetworkBurstResult {
    std::vector<NetworkBurst> bursts; // in time order, none overlapping another
    double threshold = 0.0;           // ISI_N: the span threshold it used, s
    int minUnits = 0; // the fewest units a burst had to have (ISI_N) or K (units together)
    std::string note; // for the results table: why a default took the place of a value
};

// ISI_N on the time-ordered spikes of all trains (equal times in the trains' order). A window
// of N consecutive spikes whose span (last minus first spike time) is below the threshold
// marks its spikes; marked windows that overlap in time (the later starts no later than the
// earlier ends) join into one network burst from the first marked spike to the last. A
// burst holds every spike in [start, end]; peakUnits is the most units among the N spikes of
// one of its marked windows. Bursts with spikes from fewer than minUnits units are dropped.
// threads: 1 walks the spikes on this thread; 2 walks the two halves of the recording at
// once and joins them as one walk would have; 0 takes 2 for large recordings on a machine
// with two hardware threads or more. The result is the same for all.
NetworkBurstResult DetectIsiNBursts(const std::vector<UnitTrain>& trains,
                                    const IsiNParameters& parameters = {}, unsigned threads = 0);

// Maximal spans in which at least K units have a burst in progress at once (a burst is in
// progress from its first spike to its last, both included; a unit's own overlapping bursts
// count once), spans less than joinGap apart joined. The units taking part are those of
// `bursts` with a burst in progress somewhere in the span; peakUnits is the most at one
// instant; spikes counts the spikes of all `trains` inside [start, end].
NetworkBurstResult DetectUnitsBurstingTogether(const std::vector<UnitTrain>& trains,
                                               const std::vector<UnitBursts>& bursts,
                                               const UnitsTogetherParameters& parameters = {});

// The K units bursting together use when the parameter is 0.
int DefaultUnitsTogether(std::size_t unitsWithBursts);

} // namespace quorvex::bursts
