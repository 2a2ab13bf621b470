#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::bursts {

// One unit's spikes: its unit code (5 x electrode + sub-unit for a pairs recording, the
// column for a multicolumn one) and its spike times in seconds, ascending.
struct UnitTrain {
    int code = 0;
    std::vector<double> times;
};

// A burst of one unit: its first and last spike, as positions in the unit's train (both
// included) and as times.
struct Burst {
    std::size_t first = 0;
    std::size_t last = 0;
    double start = 0.0; // time of the first spike
    double end = 0.0;   // time of the last spike
    double surprise = 0.0; // Poisson surprise method: the burst's -log10 P; 0 for the others
    std::size_t spikes() const { return last - first + 1; }
    double duration() const { return end - start; }
};

// The bursts a method found in one unit, or why it found none where the method can say so
// (a logISI histogram without an intra-burst peak, say). `note` is empty otherwise.
struct UnitBursts {
    int code = 0;
    std::vector<Burst> bursts;
    std::string note;
    std::optional<double> isiThreshold; // logISI: the ISI threshold it used, s
};

// A network burst: a span of the recording in which many units fire together.
struct NetworkBurst {
    double start = 0.0;
    double end = 0.0;
    std::vector<int> units;  // codes of the units taking part, ascending
    std::size_t spikes = 0;  // spikes of all units inside [start, end]
    int peakUnits = 0;       // most units at once (bursting, or firing within the span)
};

} // namespace quorvex::bursts
