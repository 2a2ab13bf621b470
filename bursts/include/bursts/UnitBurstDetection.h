#pragma once

// Bursts of one unit by three published methods: maximum interval, logISI (Pasquale et al.
// 2010) and Poisson surprise (Legendy & Salcman 1985). Every interval bound is decided on the
// whole-nanosecond grid of quorvex::TimeTicks, so a bound the user reads as exact (0.17 s)
// is met exactly wherever in the recording the two spikes lie. docs/ANALYSIS.md, "Bursts of
// one unit", gives the definitions these functions follow.

#include "bursts/BurstTypes.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvex::bursts {

enum class BurstMethod { MaxInterval, LogIsi, PoissonSurprise };

struct MaxIntervalParameters {
    double startIsi = 0.17;    // s: an interval strictly below opens a burst
    double endIsi = 0.3;       // s: an interval strictly above closes it
    double minInterval = 0.2;  // s: bursts closer than this (last to first spike) are joined
    double minDuration = 0.01; // s: shorter bursts are dropped
    int minSpikes = 3;
};

struct LogIsiParameters {
    double cutoff = 0.1;        // s: the intra-burst peak lies below it
    double voidThreshold = 0.7; // least void parameter of the minimum that sets the threshold
    int minSpikes = 3;
    int binsPerDecade = 10; // of the log-ISI histogram
};

struct PoissonSurpriseParameters {
    double minSurprise = 10.0; // -log10 P a burst must reach to be kept
};

using BurstParameters =
    std::variant<MaxIntervalParameters, LogIsiParameters, PoissonSurpriseParameters>;

// One editable parameter as the burst dialog and quorvex-batch's `--set NAME=VALUE` show it.
// Values outside [minimum, maximum], or not whole where `whole` is set, are refused.
struct BurstParameterInfo {
    const char* name;    // for --set, e.g. "mi_start_isi"
    const char* caption; // for the dialog
    const char* unit;    // "s", "spikes", or "" for a pure number
    double defaultValue;
    double minimum;
    double maximum;
    bool whole;
};

// "max_interval", "log_isi", "poisson_surprise": the method's name in settings and --set.
const char* BurstMethodName(BurstMethod method);
// "Maximum interval", "logISI", "Poisson surprise".
const char* BurstMethodCaption(BurstMethod method);
// The method of that name, or false.
bool BurstMethodFromName(std::string_view name, BurstMethod& method);

BurstMethod MethodOf(const BurstParameters& parameters);
BurstParameters DefaultBurstParameters(BurstMethod method);

// The method's parameters in the order the dialog lists them.
std::span<const BurstParameterInfo> BurstParameterTable(BurstMethod method);
// The current values, in table order.
std::vector<double> BurstParameterValues(const BurstParameters& parameters);
// Sets the parameter of that name (of the method `parameters` holds). Returns why the value
// was refused, in words that name the parameter, or an empty string when it was set.
std::string SetBurstParameter(BurstParameters& parameters, std::string_view name, double value);
// The first parameter whose value the table refuses, described as SetBurstParameter would;
// empty when all are acceptable.
std::string CheckBurstParameters(const BurstParameters& parameters);

// Each returns the unit's bursts in time order, with `code` taken from the train. Parameters
// that CheckBurstParameters refuses give no bursts and say so in `note`.
UnitBursts DetectBursts(const UnitTrain& train, const MaxIntervalParameters& parameters);
UnitBursts DetectBursts(const UnitTrain& train, const LogIsiParameters& parameters);
UnitBursts DetectBursts(const UnitTrain& train, const PoissonSurpriseParameters& parameters);
UnitBursts DetectBursts(const UnitTrain& train, const BurstParameters& parameters);

// All units, one result per train in the same order. Units are shared among `threads`
// threads (0: as many as the hardware has); the result does not depend on how many.
std::vector<UnitBursts> DetectAllBursts(const std::vector<UnitTrain>& trains,
                                        const BurstParameters& parameters, unsigned threads = 0);

// The Poisson surprise of n spikes in a span where a Poisson train is expected to fire
// `expected` spikes: -log10 P(N >= n). 0 for n = 0, +infinity for n >= 1 and expected = 0.
// Computed in log space, so it stays finite and accurate for bursts of thousands of spikes.
double PoissonSurprise(std::size_t n, double expected);

// The logISI histogram of one train, exposed so that the window can draw it and the tests can
// look at it. Bin k covers ISIs in [10^(k0 + k/b), 10^(k0 + (k+1)/b)) s, k0 = kLogIsiFirstDecade,
// b = bins per decade; shorter ISIs fall in the first bin, longer ones in the last.
inline constexpr int kLogIsiFirstDecade = -5; // 10 us
inline constexpr int kLogIsiLastDecade = 4;   // 10^4 s
struct LogIsiHistogram {
    int binsPerDecade = 10;
    std::vector<double> counts;            // ISIs per bin
    std::vector<double> smoothed;          // the counts smoothed as the peak search sees them
    double BinCentre(std::size_t k) const; // geometric centre, s
};
LogIsiHistogram MakeLogIsiHistogram(const UnitTrain& train, int binsPerDecade);

} // namespace quorvex::bursts
