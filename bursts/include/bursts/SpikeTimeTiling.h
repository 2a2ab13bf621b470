#pragma once

#include "bursts/BurstTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::bursts {

// The spike time tiling coefficient (Cutts & Eglen, J Neurosci 2014) of two trains over the
// recording [0, R]:
//   T_A  the fraction of [0, R] within dt of a spike of A (tiles [t - dt, t + dt] cut at 0 and
//        R, overlapping tiles counted once);
//   P_A  the fraction of A's spikes with a spike of B at most dt away;
//   STTC = 1/2 [(P_A - T_B) / (1 - P_A T_B) + (P_B - T_A) / (1 - P_B T_A)].
// Undefined (empty, never 0) when a train is empty, R is not above 0, or a denominator is 0
// (P_A = T_B = 1 or P_B = T_A = 1). Distances, tiles and R are taken on the whole-nanosecond
// grid, so a spike exactly dt from another is within it wherever the two lie.
struct SttcParameters {
    double dt = 0.05;         // s
    bool connections = false; // also mark the significant pairs by surrogates (slow)
    int surrogates = 200;     // per pair
    double percentile = 95.0; // a pair's STTC must lie above this percentile of its surrogates'
    std::uint64_t seed = 1;   // of the circular shifts
};

std::span<const ParameterInfo> SttcParameterInfos();
// As SetIsiNParameter: the problem in words, or empty and the parameters changed.
std::string SetSttcParameter(SttcParameters& parameters, std::string_view name, double value);

// T of one train, and the STTC of two: the plain forms, for one pair at a time.
std::optional<double> TiledFraction(const std::vector<double>& times, double dt,
                                    double recordingTime);
std::optional<double> SpikeTimeTiling(const std::vector<double>& a, const std::vector<double>& b,
                                      double dt, double recordingTime);

// STTC of every pair of the units with spikes (units without any are left out), both ways
// round and on the diagonal (1, unless the unit tiles the whole recording).
struct SttcMatrix {
    std::vector<int> codes;                    // the units with spikes, in the order given
    std::vector<std::optional<double>> values; // codes.size() squared, row by row

    std::size_t size() const { return codes.size(); }
    const std::optional<double>& at(std::size_t row, std::size_t column) const {
        return values[row * codes.size() + column];
    }
};

// Each unit's tiles are measured once. For P, every unit's coverage (where a spike would lie
// within dt of it) is laid out in buckets of the time line, and the spikes of all units are
// counted against four units' coverage at a time, one load and two comparisons a spike and
// unit; blocks of four are shared among `threads` threads (0: one per hardware thread). A dt
// too fine for such tables falls back to merging each pair. Every count depends on its pair
// alone: the matrix is the same for any number of threads, and the same as the plain one.
SttcMatrix AllPairsSttc(const std::vector<UnitTrain>& trains, double dt, double recordingTime,
                        unsigned threads = 0);

// The same matrix the plain way: per pair, a merge for P_A and another for P_B, one thread.
// Kept as the reference the fast form is tested against and timed beside.
SttcMatrix AllPairsSttcPerPairMerge(const std::vector<UnitTrain>& trains, double dt,
                                    double recordingTime);

} // namespace quorvex::bursts
