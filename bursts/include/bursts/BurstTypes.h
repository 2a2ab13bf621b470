#pragma once

#include <charconv>
#include <cmath>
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

// One editable setting of a method: what a dialog shows and what quorvex-batch takes as
// --set name=value. The methods' tables list these in the order a dialog shows them.
struct ParameterInfo {
    const char* name;    // for --set: lower case, words joined by '_'
    const char* caption; // the dialog's label
    const char* unit;    // "s", "spikes", "%", or "" for a plain number
    double defaultValue;
    double minimum; // allowed values lie in [minimum, maximum]
    double maximum;
    bool whole; // whole numbers only
};

// A setting's value as the user would type it: the shortest text without an exponent that
// reads back the same ("1000000", "0.05").
inline std::string ParameterValueText(double value) {
    char buf[400]; // the longest double written out in full
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, result.ptr);
}

// Why value cannot be given to the setting, in words that name it; empty when it can.
inline std::string ParameterValueProblem(const ParameterInfo& info, double value) {
    const std::string named = std::string(info.caption) + " (" + info.name + ")";
    if (!std::isfinite(value)) return named + " must be a number";
    if (info.whole && value != std::floor(value)) return named + " must be a whole number";
    if (value < info.minimum || value > info.maximum)
        return named + " must lie between " + ParameterValueText(info.minimum) + " and " +
               ParameterValueText(info.maximum);
    return {};
}

} // namespace quorvex::bursts
