/*
 * Describes and validates the parameters of the three burst detection methods, and runs detection
 * over many units in parallel. Each method has a table of rows giving a parameter's name, caption,
 * unit, range and whether it must be whole. ValuesOf and Assign read and write a parameter struct
 * as a list in that same row order; this is how SetBurstParameter and CheckBurstParameters match a
 * row to its value. Refusal turns a row and a value into a message, empty when the value is
 * accepted. DetectAllBursts hands units to threads one at a time and rethrows the first exception
 * any thread raised.
 */
#include "bursts/UnitBurstDetection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace quorvex::bursts {

namespace {

// Times go down to the 0.1 ms the acquisition software writes and up to far beyond any
// interval a burst could mean; 0 switches the join and the duration filter off.
constexpr double kShortestTime = 0.0001;
constexpr double kLongestTime = 1000.0;
// The upper bound of the spike-count rows; it fits an int, which Assign's casts rely on.
constexpr double kMostSpikes = 1000000.0;

// Rows follow the order in which ValuesOf lists MaxIntervalParameters' fields; moving a row
// without its field would make SetBurstParameter set the wrong field.
constexpr BurstParameterInfo kMaxIntervalTable[] = {
    {"mi_start_isi", "Start ISI (an interval below it opens a burst)", "s", 0.17, kShortestTime,
     kLongestTime, false},
    {"mi_end_isi", "End ISI (an interval above it closes the burst)", "s", 0.3, kShortestTime,
     kLongestTime, false},
    {"mi_min_interval", "Minimum interval between bursts", "s", 0.2, 0.0, kLongestTime, false},
    {"mi_min_duration", "Minimum burst duration", "s", 0.01, 0.0, kLongestTime, false},
    {"mi_min_spikes", "Minimum spikes in a burst", "spikes", 3, 2, kMostSpikes, true},
};

constexpr BurstParameterInfo kLogIsiTable[] = {
    {"logisi_cutoff", "ISI cut-off (the intra-burst peak lies below it)", "s", 0.1, kShortestTime,
     kLongestTime, false},
    {"logisi_void", "Least void parameter of the threshold minimum", "", 0.7, 0.0, 1.0, false},
    {"logisi_min_spikes", "Minimum spikes in a burst", "spikes", 3, 2, kMostSpikes, true},
    {"logisi_bins_per_decade", "Histogram bins per decade", "bins", 10, 2, 100, true},
};

constexpr BurstParameterInfo kSurpriseTable[] = {
    {"ps_min_surprise", "Minimum surprise (-log10 P)", "", 10.0, 0.0, 1000000.0, false},
};

// Each ValuesOf lists its fields in the order of its method's table rows, with counts as doubles,
// so one list serves every row.
std::vector<double> ValuesOf(const MaxIntervalParameters& p) {
    return {p.startIsi, p.endIsi, p.minInterval, p.minDuration, static_cast<double>(p.minSpikes)};
}
std::vector<double> ValuesOf(const LogIsiParameters& p) {
    return {p.cutoff, p.voidThreshold, static_cast<double>(p.minSpikes),
            static_cast<double>(p.binsPerDecade)};
}
std::vector<double> ValuesOf(const PoissonSurpriseParameters& p) {
    return {p.minSurprise};
}

// Values come here only after the table has accepted them, so the whole ones fit an int.
void Assign(MaxIntervalParameters& p, const std::vector<double>& v) {
    // The int casts truncate, but they only ever see whole numbers within the table's range.
    p = {v[0], v[1], v[2], v[3], static_cast<int>(v[4])};
}
void Assign(LogIsiParameters& p, const std::vector<double>& v) {
    p = {v[0], v[1], static_cast<int>(v[2]), static_cast<int>(v[3])};
}
void Assign(PoissonSurpriseParameters& p, const std::vector<double>& v) {
    p = {v[0]};
}

std::string Number(double v) {
    char buf[40];
    // %.10g prints 1000000 and 0.0001 as written, so the limits in messages read as they do in the
    // table.
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string Refusal(const BurstParameterInfo& info, double value) {
    const bool fits = value >= info.minimum && value <= info.maximum; // false for NaN
    // Accepted means an empty string. A whole row also refuses 2.5, even though it lies in range.
    if (fits && (!info.whole || value == std::floor(value))) return {};
    // A row with an empty unit gets no trailing blank. Example message: "Minimum spikes in a burst
    // (mi_min_spikes) is a whole number from 2 to 1000000 spikes, not 1.5".
    std::string unit = *info.unit ? std::string(" ") + info.unit : std::string();
    return std::string(info.caption) + " (" + info.name + ") is a " +
           (info.whole ? "whole number" : "number") + " from " + Number(info.minimum) + " to " +
           Number(info.maximum) + unit + ", not " + Number(value);
}

} // namespace

const char* BurstMethodName(BurstMethod method) {
    switch (method) {
    case BurstMethod::MaxInterval:
        return "max_interval";
    case BurstMethod::LogIsi:
        return "log_isi";
    case BurstMethod::PoissonSurprise:
        return "poisson_surprise";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

const char* BurstMethodCaption(BurstMethod method) {
    switch (method) {
    case BurstMethod::MaxInterval:
        return "Maximum interval";
    case BurstMethod::LogIsi:
        return "logISI";
    case BurstMethod::PoissonSurprise:
        return "Poisson surprise";
    }
    return "";
}

bool BurstMethodFromName(std::string_view name, BurstMethod& method) {
    for (BurstMethod m :
         {BurstMethod::MaxInterval, BurstMethod::LogIsi, BurstMethod::PoissonSurprise}) {
        // An exact, case-sensitive match against the names above; on no match, method is left as
        // it was.
        if (name == BurstMethodName(m)) {
            method = m;
            return true;
        }
    }
    return false;
}

BurstMethod MethodOf(const BurstParameters& parameters) {
    // Relies on BurstParameters' alternatives being in the same order as BurstMethod's
    // enumerators, as DefaultBurstParameters pairs them.
    return static_cast<BurstMethod>(parameters.index());
}

BurstParameters DefaultBurstParameters(BurstMethod method) {
    switch (method) {
    case BurstMethod::MaxInterval:
        return MaxIntervalParameters{};
    case BurstMethod::LogIsi:
        return LogIsiParameters{};
    case BurstMethod::PoissonSurprise:
        return PoissonSurpriseParameters{};
    }
    return MaxIntervalParameters{};
}

std::span<const BurstParameterInfo> BurstParameterTable(BurstMethod method) {
    switch (method) {
    case BurstMethod::MaxInterval:
        return kMaxIntervalTable;
    case BurstMethod::LogIsi:
        return kLogIsiTable;
    case BurstMethod::PoissonSurprise:
        return kSurpriseTable;
    }
    // An unknown method gets an empty table, so SetBurstParameter finds no name and lists none.
    return {};
}

std::vector<double> BurstParameterValues(const BurstParameters& parameters) {
    return std::visit([](const auto& p) { return ValuesOf(p); }, parameters);
}

std::string SetBurstParameter(BurstParameters& parameters, std::string_view name, double value) {
    const auto table = BurstParameterTable(MethodOf(parameters));
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (name != table[k].name) continue;
        std::string why = Refusal(table[k], value);
        // A refused value leaves parameters unchanged.
        if (!why.empty()) return why;
        std::visit(
            [&](auto& p) {
                // Reads all fields, replaces the k-th and writes them all back, so one path serves
                // every row of every method.
                std::vector<double> values = ValuesOf(p);
                values[k] = value;
                Assign(p, values);
            },
            parameters);
        return {};
    }
    // For an unknown name the message lists the method's names, e.g. "no parameter x for Poisson
    // surprise (it has ps_min_surprise)".
    std::string known;
    for (const BurstParameterInfo& info : table)
        known += (known.empty() ? "" : ", ") + std::string(info.name);
    return "no parameter " + std::string(name) + " for " +
           BurstMethodCaption(MethodOf(parameters)) + " (it has " + known + ")";
}

std::string CheckBurstParameters(const BurstParameters& parameters) {
    const auto table = BurstParameterTable(MethodOf(parameters));
    const std::vector<double> values = BurstParameterValues(parameters);
    for (std::size_t k = 0; k < table.size(); ++k)
        if (std::string why = Refusal(table[k], values[k]); !why.empty()) return why;
    return {};
}

UnitBursts DetectBursts(const UnitTrain& train, const BurstParameters& parameters) {
    // Dispatches to the DetectBursts overload for the parameter type the variant holds.
    return std::visit([&](const auto& p) { return DetectBursts(train, p); }, parameters);
}

std::vector<UnitBursts> DetectAllBursts(const std::vector<UnitTrain>& trains,
                                        const BurstParameters& parameters, unsigned threads) {
    std::vector<UnitBursts> result(trains.size());
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // Capped at the number of units; with no units it becomes 0, no helper starts and work finds
    // nothing to do.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, trains.size()));
    // Units are handed out one at a time: their costs differ too much (a silent unit next to a
    // bursting one) for fixed shares to keep both cores busy. Each result has its own slot, so
    // the outcome is the same for any number of threads.
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure; // the first, rethrown here once every thread has stopped
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (std::size_t u = next++; u < trains.size(); u = next++)
                result[u] = DetectBursts(trains[u], parameters);
        } catch (...) {
            // Moves the counter past the end so the other threads stop after their current unit.
            next = trains.size();
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned k = 1; k < threads; ++k) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to be had: the others do its share
        }
    }
    // The calling thread works too, so detection still runs when no helper could be started.
    work();
    for (std::thread& t : helpers)
        t.join();
    // Rethrown only after every helper has joined, because result and failure are shared with
    // them.
    if (failure) std::rethrow_exception(failure);
    return result;
}

} // namespace quorvex::bursts
