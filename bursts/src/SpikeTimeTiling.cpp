#include "bursts/SpikeTimeTiling.h"

#include "SttcKernels.h"
#include "exchange/TimeTicks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>

namespace quorvex::bursts {

namespace {

constexpr ParameterInfo kSttcInfos[] = {
    {"sttc_dt", "Tiling window \xce\x94t", "s", 0.05, 1e-9, 1e6, false},
    {"sttc_connections", "Mark functional connections by surrogates (1: yes)", "", 0, 0, 1, true},
    {"sttc_surrogates", "Surrogates per pair", "", 200, 1, 1e6, true},
    {"sttc_percentile", "Percentile of the surrogates to exceed", "%", 95, 0, 100, false},
    // Whole numbers a double holds exactly.
    {"sttc_seed", "Seed of the circular shifts", "", 1, 0, 9007199254740992.0, true},
};

long long DtTicks(double dt) {
    return std::max(0LL, TimeTicks(dt));
}

// The units with spikes, on the tick grid, each with its tiled length.
struct Prepared {
    std::vector<int> codes;
    std::vector<sttc::PaddedTicks> trains;
    std::vector<long long> tiled;

    std::span<const long long> ticks(std::size_t unit) const { return trains[unit].ticks(); }
};

Prepared Prepare(const std::vector<UnitTrain>& trains, long long dt, long long recording) {
    Prepared p;
    for (const UnitTrain& train : trains) {
        if (train.times.empty()) continue;
        p.codes.push_back(train.code);
        p.trains.emplace_back(train.times);
        p.tiled.push_back(sttc::TiledTicks(p.trains.back().ticks(), dt, recording));
    }
    return p;
}

// The matrix from the counts: near[x * n + y] spikes of unit x lie within dt of unit y.
SttcMatrix FromNearCounts(const Prepared& p, const std::vector<std::uint32_t>& near,
                          long long recording) {
    SttcMatrix m;
    const std::size_t n = p.codes.size();
    m.codes = p.codes;
    m.values.assign(n * n, std::nullopt);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j) {
            const std::size_t si = p.trains[i].size(), sj = p.trains[j].size();
            const auto value =
                i == j ? sttc::FromCounts(si, si, p.tiled[i], si, si, p.tiled[i], recording)
                       : sttc::FromCounts(si, near[i * n + j], p.tiled[i], sj, near[j * n + i],
                                          p.tiled[j], recording);
            m.values[i * n + j] = value;
            m.values[j * n + i] = value;
        }
    return m;
}

// Buckets of 2^shift ticks from the first spike of all units to the last, no wider than
// dt. Every unit's coverage uses the same buckets, so a spike's bucket is worked out once
// for all of them.
struct Buckets {
    long long origin = 0;
    int shift = 0;
    std::size_t count = 0; // 0: too many for the units' spikes; pairs are merged instead
};

Buckets BucketsFor(const Prepared& p, long long dt) {
    Buckets b;
    if (p.trains.empty() || dt <= 0) return b;
    long long lowest = p.ticks(0).front(), highest = lowest;
    std::size_t spikes = 0;
    for (std::size_t u = 0; u < p.trains.size(); ++u) {
        lowest = std::min(lowest, p.ticks(u).front());
        highest = std::max(highest, p.ticks(u).back());
        spikes += p.trains[u].size();
    }
    const unsigned long long range = static_cast<unsigned long long>(highest - lowest);
    b.origin = lowest;
    b.shift =
        std::min(31, static_cast<int>(std::bit_width(static_cast<unsigned long long>(dt))) - 1);
    // A dt far below the spacing of spikes would give each unit a table far larger than its
    // spikes (8 bytes a bucket); up to 64 buckets a spike of the mean unit are worth it.
    const unsigned long long most = 64 * (spikes / p.trains.size()) + 1024;
    if ((range >> b.shift) + 1 <= most) b.count = static_cast<std::size_t>(range >> b.shift) + 1;
    return b;
}

// Where one unit's tiles [t - dt, t + dt] cover each bucket. Tiles that overlap are joined,
// so every tile is longer than 2 dt, and tiles lie apart: a bucket no wider than dt holds at
// most the end of one tile and the start of the next. Its coverage is therefore "from the
// bucket's start up to an offset E" and "from an offset S on": the bucket packs E (low 32
// bits) and S (high), and a tick at offset o lies within dt of a spike exactly when
// o < E or o >= S. Empty: E = 0, S = the bucket's width.
struct Coverage {
    std::vector<std::uint64_t> bucket;

    void build(std::span<const long long> ticks, long long dt, const Buckets& buckets) {
        const long long width = 1LL << buckets.shift;
        const long long last = static_cast<long long>(buckets.count) - 1;
        bucket.assign(buckets.count, static_cast<std::uint64_t>(width) << 32);
        auto cover = [&](long long lo, long long hi) {
            const long long from = lo < buckets.origin ? 0 : (lo - buckets.origin) >> buckets.shift;
            const long long to = std::min(last, (hi - buckets.origin) >> buckets.shift);
            for (long long k = from; k <= to; ++k) {
                const long long start = buckets.origin + (k << buckets.shift);
                std::uint64_t& b = bucket[static_cast<std::size_t>(k)];
                if (lo <= start) // covered from the bucket's start
                    b = (b & ~0xffffffffULL) |
                        static_cast<std::uint64_t>(std::min(hi - start + 1, width));
                else
                    b = (b & 0xffffffffULL) | (static_cast<std::uint64_t>(lo - start) << 32);
            }
        };
        long long lo = 0, hi = -1;
        for (const long long t : ticks) {
            if (hi >= lo && t - dt <= hi) {
                hi = t + dt;
                continue;
            }
            if (hi >= lo) cover(lo, hi);
            lo = t - dt;
            hi = t + dt;
        }
        if (hi >= lo) cover(lo, hi);
    }
};

// For the spikes of one unit, how many lie within dt of each of U units: the spike's bucket
// and offset once, then one load and two comparisons per unit.
template <int U>
void CountNearBlock(std::span<const long long> spikes, const Buckets& buckets,
                    const Coverage* const* coverage, std::uint32_t* near) {
    const std::uint64_t* bucket[U];
    std::uint32_t count[U];
    for (int u = 0; u < U; ++u) {
        bucket[u] = coverage[u]->bucket.data();
        count[u] = 0;
    }
    const std::uint64_t mask = (1ULL << buckets.shift) - 1;
    for (const long long v : spikes) {
        const std::uint64_t at = static_cast<std::uint64_t>(v - buckets.origin);
        const std::size_t k = static_cast<std::size_t>(at >> buckets.shift);
        const std::uint32_t offset = static_cast<std::uint32_t>(at & mask);
        for (int u = 0; u < U; ++u) {
            const std::uint64_t b = bucket[u][k];
            count[u] += (offset < static_cast<std::uint32_t>(b)) |
                        (offset >= static_cast<std::uint32_t>(b >> 32));
        }
    }
    for (int u = 0; u < U; ++u)
        near[u] = count[u];
}

void CountNearAny(int units, std::span<const long long> spikes, const Buckets& buckets,
                  const Coverage* const* coverage, std::uint32_t* near) {
    switch (units) {
    case 4:
        return CountNearBlock<4>(spikes, buckets, coverage, near);
    case 3:
        return CountNearBlock<3>(spikes, buckets, coverage, near);
    case 2:
        return CountNearBlock<2>(spikes, buckets, coverage, near);
    default:
        return CountNearBlock<1>(spikes, buckets, coverage, near);
    }
}

// Runs work on `threads` threads at once (0: one per hardware thread), this one included,
// never more than there are tasks to share.
template <class Work> void OnThreads(unsigned threads, std::size_t tasks, const Work& work) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads =
        static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(tasks, 1)));
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& h : helpers)
        h.join();
}

} // namespace

namespace sttc {

PaddedTicks::PaddedTicks(const std::vector<double>& times) {
    padded_.reserve(times.size() + 2);
    padded_.push_back(-kFar);
    for (double t : times)
        padded_.push_back(TimeTicks(t));
    padded_.push_back(kFar);
    if (!std::is_sorted(padded_.begin(), padded_.end()))
        std::sort(padded_.begin() + 1, padded_.end() - 1);
}

long long TiledTicks(std::span<const long long> ticks, long long dt, long long recording) {
    long long total = 0;
    long long from = 0, to = -1; // the union's current run; none yet while to < from
    for (const long long t : ticks) {
        const long long lo = std::max(t - dt, 0LL);
        const long long hi = std::min(t + dt, recording);
        if (lo > hi) continue; // a tile wholly outside the recording
        if (to >= from && lo <= to) {
            to = std::max(to, hi);
        } else {
            if (to >= from) total += to - from;
            from = lo;
            to = hi;
        }
    }
    if (to >= from) total += to - from;
    return total;
}

NearCounts CountNear(std::span<const long long> a, std::span<const long long> b, long long dt) {
    auto near = [dt](std::span<const long long> x, std::span<const long long> y) {
        std::size_t count = 0, j = 0;
        for (const long long t : x) {
            while (j < y.size() && y[j] < t - dt)
                ++j;
            if (j < y.size() && y[j] <= t + dt) ++count;
        }
        return count;
    };
    return {near(a, b), near(b, a)};
}

namespace {

// One step of a stretch of the merge takes the earlier head (A's on a tie); the nearest
// spikes of the other train are then that train's head and the spike before it.
struct Stretch {
    const long long* a;
    const long long* b;
    std::size_t steps;
    std::size_t nearA = 0;
    std::size_t nearB = 0;

    void step(long long dt) {
        const long long x = *a, y = *b;
        const bool takeA = x <= y;
        const bool aNear = (x - b[-1] <= dt) | (y - x <= dt);
        const bool bNear = (y - a[-1] <= dt) | (x - y <= dt);
        nearA += takeA & aNear;
        nearB += !takeA & bNear;
        a += takeA;
        b += !takeA;
    }
};

} // namespace

NearCounts CountNearBranchFree(const PaddedTicks& a, const PaddedTicks& b, long long dt) {
    const std::size_t na = a.size(), nb = b.size();
    if (na == 0 || nb == 0) return {};
    const long long* ta = a.ticks().data();
    const long long* tb = b.ticks().data();
    // Stretches cut at spikes of A: each starts with the B spikes the whole merge takes after
    // the A spikes before the cut (those below the cut's tick), so each takes exactly the
    // spikes, and sees exactly the neighbours, the whole merge would.
    constexpr std::size_t kStretches = 4;
    std::size_t ia[kStretches + 1], ib[kStretches + 1];
    ia[0] = ib[0] = 0;
    ia[kStretches] = na;
    ib[kStretches] = nb;
    for (std::size_t s = 1; s < kStretches; ++s) {
        ia[s] = na * s / kStretches;
        ib[s] = static_cast<std::size_t>(std::lower_bound(tb + ib[s - 1], tb + nb, ta[ia[s]]) - tb);
    }
    Stretch st[kStretches] = {
        {ta + ia[0], tb + ib[0], ia[1] - ia[0] + ib[1] - ib[0]},
        {ta + ia[1], tb + ib[1], ia[2] - ia[1] + ib[2] - ib[1]},
        {ta + ia[2], tb + ib[2], ia[3] - ia[2] + ib[3] - ib[2]},
        {ta + ia[3], tb + ib[3], ia[4] - ia[3] + ib[4] - ib[3]},
    };
    std::size_t together = st[0].steps;
    for (const Stretch& s : st)
        together = std::min(together, s.steps);
    for (std::size_t k = 0; k < together; ++k) {
        st[0].step(dt);
        st[1].step(dt);
        st[2].step(dt);
        st[3].step(dt);
    }
    NearCounts out;
    for (Stretch& s : st) {
        for (std::size_t k = together; k < s.steps; ++k)
            s.step(dt);
        out.a += s.nearA;
        out.b += s.nearB;
    }
    return out;
}

std::optional<double> FromCounts(std::size_t spikesA, std::size_t nearA, long long tiledA,
                                 std::size_t spikesB, std::size_t nearB, long long tiledB,
                                 long long recording) {
    if (spikesA == 0 || spikesB == 0 || recording <= 0) return std::nullopt;
    // A denominator is 0 exactly when both of its fractions are 1; asked on the counts, so
    // no rounding decides it.
    if ((nearA == spikesA && tiledB == recording) || (nearB == spikesB && tiledA == recording))
        return std::nullopt;
    const double pa = static_cast<double>(nearA) / static_cast<double>(spikesA);
    const double pb = static_cast<double>(nearB) / static_cast<double>(spikesB);
    const double r = static_cast<double>(recording);
    const double ta = static_cast<double>(tiledA) / r;
    const double tb = static_cast<double>(tiledB) / r;
    return 0.5 * ((pa - tb) / (1.0 - pa * tb) + (pb - ta) / (1.0 - pb * ta));
}

} // namespace sttc

std::span<const ParameterInfo> SttcParameterInfos() {
    return kSttcInfos;
}

std::string SetSttcParameter(SttcParameters& parameters, std::string_view name, double value) {
    const ParameterInfo* info = nullptr;
    for (const ParameterInfo& candidate : kSttcInfos)
        if (name == candidate.name) info = &candidate;
    if (!info) {
        std::string known;
        for (const ParameterInfo& candidate : kSttcInfos)
            known += (known.empty() ? "" : ", ") + std::string(candidate.name);
        return "no setting " + std::string(name) + " (known: " + known + ")";
    }
    if (std::string problem = ParameterValueProblem(*info, value); !problem.empty()) return problem;
    if (name == "sttc_dt")
        parameters.dt = value;
    else if (name == "sttc_connections")
        parameters.connections = value != 0.0;
    else if (name == "sttc_surrogates")
        parameters.surrogates = static_cast<int>(value);
    else if (name == "sttc_percentile")
        parameters.percentile = value;
    else
        parameters.seed = static_cast<std::uint64_t>(value);
    return {};
}

std::optional<double> TiledFraction(const std::vector<double>& times, double dt,
                                    double recordingTime) {
    const long long recording = TimeTicks(recordingTime);
    if (times.empty() || recording <= 0) return std::nullopt;
    return static_cast<double>(
               sttc::TiledTicks(sttc::PaddedTicks(times).ticks(), DtTicks(dt), recording)) /
           static_cast<double>(recording);
}

std::optional<double> SpikeTimeTiling(const std::vector<double>& a, const std::vector<double>& b,
                                      double dt, double recordingTime) {
    const long long recording = TimeTicks(recordingTime);
    const long long d = DtTicks(dt);
    const sttc::PaddedTicks ta(a), tb(b);
    const sttc::NearCounts near = sttc::CountNear(ta.ticks(), tb.ticks(), d);
    return sttc::FromCounts(ta.size(), near.a, sttc::TiledTicks(ta.ticks(), d, recording),
                            tb.size(), near.b, sttc::TiledTicks(tb.ticks(), d, recording),
                            recording);
}

SttcMatrix AllPairsSttc(const std::vector<UnitTrain>& trains, double dt, double recordingTime,
                        unsigned threads) {
    const long long recording = TimeTicks(recordingTime);
    const long long d = DtTicks(dt);
    const Prepared p = Prepare(trains, d, recording);
    const std::size_t n = p.codes.size();
    const Buckets buckets = BucketsFor(p, d);
    std::vector<std::uint32_t> near(n * n, 0);

    if (buckets.count == 0) {
        // A dt too fine for bucket tables: each pair merged, rows shared among the threads.
        std::atomic<std::size_t> nextRow{0};
        OnThreads(threads, n, [&] {
            for (std::size_t i = nextRow++; i < n; i = nextRow++)
                for (std::size_t j = i + 1; j < n; ++j) {
                    const sttc::NearCounts c =
                        sttc::CountNearBranchFree(p.trains[i], p.trains[j], d);
                    near[i * n + j] = static_cast<std::uint32_t>(c.a);
                    near[j * n + i] = static_cast<std::uint32_t>(c.b);
                }
        });
        return FromNearCounts(p, near, recording);
    }

    // Coverage is built for four units at a time, and the spikes of every unit are counted
    // against the four: their tables (about 125 kB a unit at full scale) stay in the core's
    // cache while the spikes stream past. Blocks go to whichever thread is free; each writes
    // only its own columns of the counts, so the result is the same for any number of
    // threads.
    constexpr std::size_t kBlock = 4;
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    std::atomic<std::size_t> nextBlock{0};
    OnThreads(threads, blocks, [&] {
        Coverage coverage[kBlock];
        const Coverage* in[kBlock];
        std::uint32_t counts[kBlock];
        for (std::size_t block = nextBlock++; block < blocks; block = nextBlock++) {
            const std::size_t y0 = block * kBlock;
            const int units = static_cast<int>(std::min(kBlock, n - y0));
            for (int u = 0; u < units; ++u) {
                coverage[u].build(p.ticks(y0 + u), d, buckets);
                in[u] = &coverage[u];
            }
            for (std::size_t x = 0; x < n; ++x) {
                CountNearAny(units, p.ticks(x), buckets, in, counts);
                for (int u = 0; u < units; ++u)
                    near[x * n + y0 + u] = counts[u];
            }
        }
    });
    return FromNearCounts(p, near, recording);
}

SttcMatrix AllPairsSttcPerPairMerge(const std::vector<UnitTrain>& trains, double dt,
                                    double recordingTime) {
    const long long recording = TimeTicks(recordingTime);
    const long long d = DtTicks(dt);
    const Prepared p = Prepare(trains, d, recording);
    const std::size_t n = p.codes.size();
    std::vector<std::uint32_t> near(n * n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const sttc::NearCounts c = sttc::CountNear(p.ticks(i), p.ticks(j), d);
            near[i * n + j] = static_cast<std::uint32_t>(c.a);
            near[j * n + i] = static_cast<std::uint32_t>(c.b);
        }
    return FromNearCounts(p, near, recording);
}

} // namespace quorvex::bursts
