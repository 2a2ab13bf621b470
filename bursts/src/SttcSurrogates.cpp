/*
 * Computes the spike time tiling coefficient of every pair of non-empty units and tests each one
 * against a null distribution. The null distribution comes from circularly shifting the second
 * unit's train by random offsets within the recording. FunctionalConnections converts times to
 * ticks, works out each unit's tiled time once, lists the pairs and hands them one at a time to
 * worker threads through an atomic counter. Connection draws each pair's offsets from a generator
 * seeded by the run's seed and the two codes, so a pair's result does not depend on which thread
 * ran it or when. Results land in preallocated slots in pair order, and a stop request discards
 * them all.
 */
#include "bursts/SttcSurrogates.h"

#include "SttcKernels.h"
#include "exchange/TimeTicks.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

namespace quorvex::bursts {

namespace {

// One non-empty train in ticks, with what every pair it joins reuses: tiled is its TiledTicks at
// the run's dt, computed once, and inRecording lets Shifted skip the sort.
struct Unit {
    int code;
    sttc::PaddedTicks ticks;
    long long tiled;
    bool inRecording; // every spike within [0, R]
};

// The percentile between the closest ranks of the sorted values.
double Percentile(std::vector<double>& values, double p) {
    p = std::clamp(p, 0.0, 100.0);
    std::sort(values.begin(), values.end());
    // Rank h runs from 0 to size-1. With 5 values and p = 95, h = 3.8, so the result is values[3]
    // + 0.8 (values[4] - values[3]). The caller must pass at least one value.
    const double h = static_cast<double>(values.size() - 1) * p / 100.0;
    const std::size_t lo = static_cast<std::size_t>(std::floor(h));
    // p = 100 gives lo = size-1, which has no upper neighbour to interpolate with.
    if (lo + 1 >= values.size()) return values.back();
    return values[lo] + (h - static_cast<double>(lo)) * (values[lo + 1] - values[lo]);
}

// B shifted circularly by o, into out. For spikes within [0, R] the shifted train is B's
// tail (those carried past R) followed by its head, already in order; spikes outside the
// recording land anywhere and are sorted.
void Shifted(const Unit& b, long long o, long long recording, sttc::PaddedTicks& shifted) {
    const std::span<const long long> t = b.ticks.ticks();
    const std::size_t n = t.size();
    long long* out = shifted.refill(n);
    if (b.inRecording) {
        // carried is the first spike with t + o >= R. Example: R = 100, o = 30, ticks {10, 50, 80,
        // 95} give carried = 2 and the output {10, 25, 40, 80}.
        const std::size_t carried = static_cast<std::size_t>(
            std::lower_bound(t.begin(), t.end(), recording - o) - t.begin());
        std::size_t k = 0;
        for (std::size_t i = carried; i < n; ++i)
            out[k++] = t[i] + o - recording;
        for (std::size_t i = 0; i < carried; ++i)
            out[k++] = t[i] + o;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            // % keeps the sign of a negative t + o, so a negative remainder is moved into [0, R).
            const long long r = (t[i] + o) % recording;
            out[i] = r < 0 ? r + recording : r;
        }
        std::sort(out, out + n);
    }
}

FunctionalConnection Connection(const Unit& a, const Unit& b, const SttcParameters& parameters,
                                long long dt, long long recording, sttc::PaddedTicks& shifted,
                                std::vector<double>& values) {
    FunctionalConnection c;
    c.codeA = a.code;
    c.codeB = b.code;
    const sttc::NearCounts near = sttc::CountNearBranchFree(a.ticks, b.ticks, dt);
    c.sttc = sttc::FromCounts(a.ticks.size(), near.a, a.tiled, b.ticks.size(), near.b, b.tiled,
                              recording);
    // With no positive recording length there are no offsets to draw (the modulo below would
    // divide by zero), so only the observed value is returned.
    if (recording <= 0) return c;

    // Both halves of the 64-bit seed plus both codes: each pair gets its own repeatable stream,
    // whatever thread or order it runs in.
    std::seed_seq seq{static_cast<std::uint32_t>(parameters.seed),
                      static_cast<std::uint32_t>(parameters.seed >> 32),
                      static_cast<std::uint32_t>(a.code), static_cast<std::uint32_t>(b.code)};
    std::mt19937_64 engine(seq);
    values.clear();
    for (int s = 0; s < parameters.surrogates; ++s) {
        const long long o =
            static_cast<long long>(engine() % static_cast<unsigned long long>(recording));
        Shifted(b, o, recording, shifted);
        const sttc::NearCounts n = sttc::CountNearBranchFree(a.ticks, shifted, dt);
        // The shifted train's tiled time is recomputed because wrapping moves its spikes relative
        // to the recording's ends; A is not shifted, so a.tiled is reused.
        const long long tiled = sttc::TiledTicks(shifted.ticks(), dt, recording);
        // Surrogates whose coefficient is undefined are left out of the distribution.
        if (const auto v = sttc::FromCounts(a.ticks.size(), n.a, a.tiled, shifted.size(), n.b,
                                            tiled, recording))
            values.push_back(*v);
    }
    // With no defined surrogate the connection gets no threshold and its significance is not set
    // here.
    if (values.empty()) return c;
    c.threshold = Percentile(values, parameters.percentile);
    // Significant only when the observed value exists and is strictly above the percentile.
    c.significant = c.sttc && *c.sttc > *c.threshold;
    return c;
}

} // namespace

std::size_t ConnectionsOutcome::significantCount() const {
    return static_cast<std::size_t>(std::count_if(
        pairs.begin(), pairs.end(), [](const FunctionalConnection& c) { return c.significant; }));
}

ConnectionsOutcome FunctionalConnections(const std::vector<UnitTrain>& trains,
                                         const SttcParameters& parameters, double recordingTime,
                                         const std::function<void(double fractionDone)>& progress,
                                         const std::atomic<bool>* stop, unsigned threads) {
    const long long recording = TimeTicks(recordingTime);
    const long long dt = std::max(0LL, TimeTicks(parameters.dt));
    std::vector<Unit> units;
    for (const UnitTrain& train : trains) {
        // Empty trains are dropped, so their units appear in no pair.
        if (train.times.empty()) continue;
        Unit u{train.code, sttc::PaddedTicks(train.times), 0, true};
        const std::span<const long long> t = u.ticks.ticks();
        u.tiled = sttc::TiledTicks(t, dt, recording);
        // Only trains wholly inside [0, R] can use the sort-free shift.
        u.inRecording = t.front() >= 0 && t.back() <= recording;
        units.push_back(std::move(u));
    }
    // All i < j pairs, n (n - 1) / 2 of them: 4 units give 6.
    std::vector<std::pair<std::size_t, std::size_t>> order;
    for (std::size_t i = 0; i < units.size(); ++i)
        for (std::size_t j = i + 1; j < units.size(); ++j)
            order.emplace_back(i, j);

    ConnectionsOutcome out;
    // Each pair owns slot k, so out.pairs has the same order for any number of threads.
    out.pairs.resize(order.size());
    std::atomic<std::size_t> next{0};
    std::mutex reporting;
    std::size_t done = 0;
    long long reportedPerMille = -1;
    // Checked before each pair, so a stop takes effect once the pairs already started finish.
    auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };
    auto work = [&] {
        sttc::PaddedTicks shifted;
        std::vector<double> values;
        while (!stopped()) {
            const std::size_t k = next++;
            if (k >= order.size()) break;
            out.pairs[k] = Connection(units[order[k].first], units[order[k].second], parameters, dt,
                                      recording, shifted, values);
            // Counting and reporting are serialised: progress is called by one worker at a time,
            // on whichever thread finished the pair.
            const std::lock_guard<std::mutex> lock(reporting);
            ++done;
            // At most a thousand reports, and always the last: a window's bar needs no more.
            const long long perMille = static_cast<long long>(done * 1000 / order.size());
            if (progress && (perMille > reportedPerMille || done == order.size())) {
                reportedPerMille = perMille;
                progress(static_cast<double>(done) / static_cast<double>(order.size()));
            }
        }
    };
    // 0 asks for one thread per hardware thread. The count is then capped at the number of pairs,
    // and the calling thread counts as one of them.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(
        std::min<std::size_t>(threads, std::max<std::size_t>(order.size(), 1)));
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& h : helpers)
        h.join();
    // A stop leaves some slots unfilled, so no pairs are returned.
    if (done < order.size()) {
        out.stopped = true;
        out.pairs.clear();
    } else if (order.empty() && progress) {
        progress(1.0);
    }
    return out;
}

} // namespace quorvex::bursts
