#pragma once

#include "bursts/SpikeTimeTiling.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace quorvex::bursts {

// Functional connections: pairs whose STTC lies above a percentile of surrogate STTCs. For
// the pair (A, B), A before B in the order given, each surrogate shifts B circularly by a
// random offset o: every spike t becomes (t + o) mod R on the tick grid, so the train keeps
// its intervals and the recording its length. Offsets are the raw draws of an std::mt19937_64
// seeded by std::seed_seq{seed's low and high 32 bits, A's code, B's code}, modulo R in
// ticks: both are fixed by the standard, so a pair gets the same surrogates on every
// platform, with any number of threads and whichever other units are present.
// The percentile of the surrogates whose STTC is defined is read between the closest ranks:
// at h = (m - 1) p / 100 of the m sorted values, v[floor h] + (h - floor h)(v[floor h + 1] -
// v[floor h]). A pair is significant when its STTC is defined and strictly above it.
struct FunctionalConnection {
    int codeA = 0;
    int codeB = 0;
    std::optional<double> sttc;
    std::optional<double> threshold; // the percentile; empty when no surrogate was defined
    bool significant = false;
};

struct ConnectionsOutcome {
    // Set when the run was stopped before every pair was done; `pairs` is then empty, since
    // a part of the pairs would read as a complete table.
    bool stopped = false;
    std::vector<FunctionalConnection> pairs; // every pair of units with spikes, row by row
    std::size_t significantCount() const;
};

// fractionDone is called after pairs are done, one call at a time, from the threads that do
// them (a window passes it on to its own thread); it ends with 1 on a complete run. Setting
// *stop makes the threads finish the pairs they are on and start no other.
ConnectionsOutcome
FunctionalConnections(const std::vector<UnitTrain>& trains, const SttcParameters& parameters,
                      double recordingTime,
                      const std::function<void(double fractionDone)>& progress = {},
                      const std::atomic<bool>* stop = nullptr, unsigned threads = 0);

} // namespace quorvex::bursts
