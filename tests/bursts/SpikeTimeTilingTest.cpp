/*
 * Checks the spike time tiling coefficient (STTC) for one pair, the all-pairs matrix, the
 * surrogate-based functional connections and the STTC settings table. The tiled fraction and
 * hand-worked pairs come first, then the fast matrix is compared exactly with a per-pair merge on
 * one, two and three threads. The connection tests rebuild each pair's circular shifts
 * independently with ShiftedAsDocumented and expect the reported threshold to be the interpolated
 * percentile of their STTC values. Other tests check that results do not depend on the thread
 * count, and that a stop flag and progress callback end a run early with no pairs.
 */
#include "bursts/SpikeTimeTiling.h"
#include "bursts/SttcSurrogates.h"
#include "exchange/TimeTicks.h"

#include "TrainFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

using namespace quorvex::bursts;
using quorvex::TimeTicks;
using quorvex::bursts::testing::At;
using quorvex::bursts::testing::RandomTrains;

namespace {

// Turns on connections so that FunctionalConnections draws surrogates; fields not set here keep
// their defaults.
SttcParameters Surrogates(int count, double percentile, std::uint64_t seed) {
    SttcParameters p;
    p.connections = true;
    p.surrogates = count;
    p.percentile = percentile;
    p.seed = seed;
    return p;
}

// B shifted circularly by the offset the surrogates document for the pair (codeA, codeB):
// the n-th raw draw of mt19937_64 seeded with seed_seq{seed low, seed high, codeA, codeB},
// modulo R in ticks.
std::vector<std::vector<double>> ShiftedAsDocumented(const std::vector<double>& b, int codeA,
                                                     int codeB, std::uint64_t seed,
                                                     double recording, int count) {
    // std::seed_seq takes 32-bit words, so the 64-bit seed goes in as its low and high halves,
    // followed by the two codes, giving each ordered pair its own stream.
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(codeA), static_cast<std::uint32_t>(codeB)};
    std::mt19937_64 engine(seq);
    const long long r = TimeTicks(recording);
    std::vector<std::vector<double>> out;
    for (int k = 0; k < count; ++k) {
        // The offset lies in [0, r) ticks; with a 10 s recording r is 1e10 ticks, since dividing
        // by 1e9 below turns ticks back into seconds.
        const long long o = static_cast<long long>(engine() % static_cast<unsigned long long>(r));
        std::vector<double> shifted;
        for (double t : b)
            shifted.push_back(static_cast<double>((TimeTicks(t) + o) % r) / 1e9);
        // Wrapped spikes land before the unwrapped ones, so time order is restored before the
        // train is used.
        std::sort(shifted.begin(), shifted.end());
        out.push_back(shifted);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- one pair, by hand

TEST(SpikeTimeTiling, TiledFractionCutsTilesAtTheEndsAndCountsOverlapsOnce) {
    struct Case {
        const char* what;
        std::vector<double> times;
        double fraction; // of a recording of 1 s, dt 50 ms
    };
    // Each spike tiles ±dt, clipped to [0, 1 s], and overlaps are counted once: 0.02 gives [0,
    // 0.07] = 0.07; 0.5 and 0.53 give [0.45, 0.58] = 0.13; 1.03 keeps only [0.98, 1.0] = 0.02.
    const Case cases[] = {
        {"a tile inside", {0.5}, 0.1},
        {"cut at the start", {0.02}, 0.07},
        {"cut at the end", {0.98}, 0.07},
        {"cut at both ends", {0.02, 0.98}, 0.14},
        {"overlapping tiles once", {0.5, 0.53}, 0.13},
        {"touching tiles", {0.5, 0.6}, 0.2},
        {"a spike past the end", {1.03}, 0.02},
        {"three tiles in one", {0.5, 0.53, 0.56}, 0.16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = TiledFraction(c.times, 0.05, 1.0);
        ASSERT_TRUE(t.has_value());
        EXPECT_DOUBLE_EQ(*t, c.fraction);
    }
    // An empty train or a recording of zero length has no fraction, rather than a zero one.
    EXPECT_FALSE(TiledFraction({}, 0.05, 1.0).has_value());
    EXPECT_FALSE(TiledFraction({0.5}, 0.05, 0.0).has_value());
}

TEST(SpikeTimeTiling, HandValues) {
    struct Case {
        const char* what;
        std::vector<double> a, b;
        double recording;
        double sttc;
    };
    // STTC is half the sum of (P_A − T_B)/(1 − P_A T_B) and (P_B − T_A)/(1 − P_B T_A). In "apart"
    // both P are 0 and both T are 0.1, so each term is −0.1.
    const Case cases[] = {
        {"identical trains", {0.5, 1.2, 3.3}, {0.5, 1.2, 3.3}, 5.0, 1.0},
        // T_A = T_B = 0.2, P_A = P_B = 1/2: (0.5 - 0.2) / (1 - 0.1).
        {"one spike of each near the other", {0.1, 0.5}, {0.12, 0.9}, 1.0, 1.0 / 3.0},
        // 1.05 - 1.0 is a hair above 0.05 in doubles; on the grid it is dt exactly, and near.
        // T_A = T_B = 0.02, P_A = P_B = 1/2.
        {"spikes exactly dt apart", {1.0, 3.0}, {1.05, 5.0}, 10.0, 0.48 / 0.99},
        // No spike near the other: P = 0, T = 0.1.
        {"apart", {0.2}, {0.7}, 1.0, -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sttc = SpikeTimeTiling(c.a, c.b, 0.05, c.recording);
        ASSERT_TRUE(sttc.has_value());
        // The tolerance is 1e-15 because the expected values are written as fractions rather than
        // rounded decimals.
        EXPECT_NEAR(*sttc, c.sttc, 1e-15);
        // Swapping the trains must give the identical optional, compared exactly, including its
        // presence.
        EXPECT_EQ(SpikeTimeTiling(c.b, c.a, 0.05, c.recording), sttc); // symmetric
    }
}

TEST(SpikeTimeTiling, UndefinedIsLeftEmptyNeverZero) {
    struct Case {
        const char* what;
        std::vector<double> a, b;
        double recording;
    };
    // A spike at 0.05 with dt 0.05 tiles all of [0, 0.1], so T_A = 1. B's spike is within dt of
    // it, so P_B = 1 and 1 − P_B T_A is 0.
    const Case cases[] = {
        {"an empty train", {}, {0.5}, 1.0},
        {"the other empty", {0.5}, {}, 1.0},
        {"no recording", {0.5}, {0.5}, 0.0},
        // A's tile covers all of [0, 0.1] and B's spike is near A: P_B T_A = 1.
        {"a denominator of 0", {0.05}, {0.06}, 0.1},
        // Identical trains tiling the whole recording: both denominators are 0.
        {"both denominators 0", {0.05}, {0.05}, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(SpikeTimeTiling(c.a, c.b, 0.05, c.recording).has_value());
        const SttcMatrix m = AllPairsSttc({{1, c.a}, {2, c.b}}, 0.05, c.recording);
        // Units without spikes are dropped from the matrix, so one empty train leaves a 1×1
        // matrix; otherwise both off-diagonal entries must be undefined too.
        if (c.a.empty() || c.b.empty()) {
            EXPECT_EQ(m.size(), 1u);
        } else {
            ASSERT_EQ(m.size(), 2u);
            EXPECT_FALSE(m.at(0, 1).has_value());
            EXPECT_FALSE(m.at(1, 0).has_value());
        }
    }
}

// ---------------------------------------------------------------- all pairs

TEST(AllPairsSttc, UnitsWithoutSpikesAreLeftOutAndTheMatrixHoldsEveryPairBothWaysRound) {
    const std::vector<UnitTrain> trains = {
        {7, {0.1, 0.5, 0.9}}, {8, {}}, {9, {0.12, 0.9}}, {11, {0.3, 0.31, 0.7}}};
    const SttcMatrix m = AllPairsSttc(trains, 0.05, 1.0, 1);
    // Unit 8 has no spikes and is left out, so at(i, j) indexes positions in codes: position 1 is
    // unit 9, not code 1.
    ASSERT_EQ(m.codes, (std::vector<int>{7, 9, 11}));
    ASSERT_EQ(m.values.size(), 9u);
    const std::vector<double>* times[] = {&trains[0].times, &trains[2].times, &trains[3].times};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            SCOPED_TRACE(std::to_string(m.codes[i]) + " with " + std::to_string(m.codes[j]));
            EXPECT_EQ(m.at(i, j), SpikeTimeTiling(*times[i], *times[j], 0.05, 1.0));
            EXPECT_EQ(m.at(i, j), m.at(j, i));
        }
    // A train against itself gives exactly 1 here.
    EXPECT_EQ(m.at(1, 1), 1.0);
}

TEST(AllPairsSttc, TheFastMatrixIsExactlyThePerPairMerge) {
    struct Case {
        const char* what;
        std::uint64_t seed;
        int units, spikes;
        long long minGap, maxGap; // ten-thousandths
        double dt;
    };
    // Cases push the bucketed matrix to its edges: dt 0, a dt wider than every bucket, a dt off
    // the power-of-two widths, and dense trains where most values are undefined.
    const Case cases[] = {
        {"the default dt", 1, 23, 300, 20, 2000, 0.05},
        {"dense trains", 2, 9, 2000, 1, 40, 0.001},
        {"trains tiling the whole recording: mostly undefined", 2, 9, 2000, 1, 40, 0.05},
        {"a fine dt: pairs are merged", 3, 17, 200, 20, 3000, 0.0001},
        {"dt of 0: only coincident spikes", 4, 12, 300, 1, 30, 0.0},
        {"a dt wider than the widest bucket", 5, 8, 100, 1000, 200000, 5.0},
        {"a dt off the power-of-two widths", 6, 15, 400, 10, 1000, 0.0123456789},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UnitTrain> trains = RandomTrains(c.seed, c.units, c.spikes, c.minGap, c.maxGap);
        // Coincident spikes across units, a spike at 0 and one at the recording's end, one
        // past it, an empty train, and a train handed over out of order.
        for (std::size_t k = 0; k < trains[1].times.size(); k += 3)
            trains[2].times.push_back(trains[1].times[k]);
        std::sort(trains[2].times.begin(), trains[2].times.end());
        double recording = 0.0;
        for (const UnitTrain& t : trains)
            recording = std::max(recording, t.times.back());
        trains[3].times.insert(trains[3].times.begin(), 0.0);
        trains[4].times.push_back(recording);
        trains[5].times.push_back(recording + 0.01);
        trains[6].times.clear();
        std::reverse(trains[7].times.begin(), trains[7].times.end());

        const SttcMatrix plain = AllPairsSttcPerPairMerge(trains, c.dt, recording);
        // One unit fewer than generated, because trains[6] was emptied.
        ASSERT_EQ(plain.size(), static_cast<std::size_t>(c.units - 1));
        for (unsigned threads : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const SttcMatrix fast = AllPairsSttc(trains, c.dt, recording, threads);
            EXPECT_EQ(fast.codes, plain.codes);
            // Optionals are compared with ==, so values must match bit for bit and undefined
            // entries must line up.
            EXPECT_TRUE(fast.values == plain.values);
        }
        std::size_t defined = 0;
        for (const auto& v : plain.values)
            defined += v.has_value();
        // Guards against a case where every pair is undefined, which would make the comparison
        // empty.
        EXPECT_GT(defined, 0u);
    }
}

// ---------------------------------------------------------------- functional connections

TEST(FunctionalConnections, TheThresholdIsThePercentileOfTheDocumentedShifts) {
    // The recording ends with unit 1's last spike: units 2 and 3 have spikes past it, which
    // the shifts carry round as well.
    const std::vector<UnitTrain> trains = RandomTrains(11, 3, 150, 50, 3000);
    const double recording = trains[0].times.back();
    // Unit 2 runs past the recording's end, so the wrap of spikes beyond it is exercised.
    ASSERT_GT(trains[1].times.back(), recording);
    struct Case {
        int surrogates;
        double percentile;
        std::uint64_t seed;
    };
    // The cases cover one surrogate (every percentile is that one value), percentiles 0 and 100,
    // and a seed above 2^32 that exercises the high seed word.
    const Case cases[] = {{1, 95, 1}, {2, 30, 7}, {3, 100, 1ULL << 40}, {3, 0, 5}, {4, 50, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.surrogates) + " surrogates, percentile " +
                     std::to_string(c.percentile) + ", seed " + std::to_string(c.seed));
        const ConnectionsOutcome out = FunctionalConnections(
            trains, Surrogates(c.surrogates, c.percentile, c.seed), recording, {}, nullptr, 1);
        ASSERT_FALSE(out.stopped);
        ASSERT_EQ(out.pairs.size(), 3u);
        for (const FunctionalConnection& pair : out.pairs) {
            SCOPED_TRACE(std::to_string(pair.codeA) + " with " + std::to_string(pair.codeB));
            // The codes are 1, 2 and 3, in train order, so code − 1 is the index.
            const std::vector<double>& a = trains[static_cast<std::size_t>(pair.codeA - 1)].times;
            const std::vector<double>& b = trains[static_cast<std::size_t>(pair.codeB - 1)].times;
            std::vector<double> values;
            for (const auto& shifted :
                 ShiftedAsDocumented(b, pair.codeA, pair.codeB, c.seed, recording, c.surrogates))
                values.push_back(*SpikeTimeTiling(a, shifted, 0.05, recording));
            std::sort(values.begin(), values.end());
            // Linear interpolation at rank h = (n − 1)·p/100: with 4 values at p = 50, h = 1.5 and
            // the result is midway between values[1] and values[2]. At p = 100, lo is the last
            // index and no neighbour is needed.
            const double h = (values.size() - 1) * c.percentile / 100.0;
            const std::size_t lo = static_cast<std::size_t>(h);
            const double expected = lo + 1 < values.size()
                                        ? values[lo] + (h - lo) * (values[lo + 1] - values[lo])
                                        : values[lo];
            ASSERT_TRUE(pair.threshold.has_value());
            EXPECT_DOUBLE_EQ(*pair.threshold, expected);
            EXPECT_EQ(pair.sttc, SpikeTimeTiling(a, b, 0.05, recording));
            // Significance needs the STTC strictly above the threshold; a tie is not significant.
            EXPECT_EQ(pair.significant, *pair.sttc > *pair.threshold);
        }
    }
}

TEST(FunctionalConnections, OnIndependentSteadyTrainsAboutTheShareAboveThePercentileIsMarked) {
    // Twelve units firing evenly over the whole 100-s recording, independent of each other:
    // about 5 % of the 66 pairs above the 95th percentile, about half above the 50th.
    std::mt19937_64 engine(42);
    std::vector<UnitTrain> trains;
    for (int u = 1; u <= 12; ++u) {
        UnitTrain t{u, {}};
        // At takes ten-thousandths of a second: units start within 0.2 s, gaps run from 2 ms to
        // just under 200 ms, and the loop stops at 100 s.
        for (long long x = static_cast<long long>(engine() % 2000); x < 1000000;
             x += 20 + static_cast<long long>(engine() % 1980))
            t.times.push_back(At(x));
        trains.push_back(std::move(t));
    }
    const ConnectionsOutcome strict =
        FunctionalConnections(trains, Surrogates(100, 95, 1), 100.0, {}, nullptr, 2);
    const ConnectionsOutcome half =
        FunctionalConnections(trains, Surrogates(100, 50, 1), 100.0, {}, nullptr, 2);
    ASSERT_EQ(strict.pairs.size(), 66u);
    // Loose bounds: 5 % of 66 pairs is about 3.3 and half is 33, and the margins allow for
    // sampling spread.
    EXPECT_LE(strict.significantCount(), 9u);
    EXPECT_GE(half.significantCount(), 22u);
    EXPECT_LE(half.significantCount(), 44u);
}

TEST(FunctionalConnections, TheSameSeedGivesTheSameResultOnAnyNumberOfThreads) {
    std::vector<UnitTrain> trains = RandomTrains(21, 6, 300, 50, 4000);
    // Unit 2 follows unit 1 by 3 ms: a connection the surrogates should find.
    trains[1].times.clear();
    for (double t : trains[0].times)
        trains[1].times.push_back(t + 0.003);
    double recording = 0.0;
    for (const UnitTrain& t : trains)
        recording = std::max(recording, t.times.back());

    const ConnectionsOutcome one =
        FunctionalConnections(trains, Surrogates(40, 95, 3), recording, {}, nullptr, 1);
    const ConnectionsOutcome two =
        FunctionalConnections(trains, Surrogates(40, 95, 3), recording, {}, nullptr, 2);
    const ConnectionsOutcome other =
        FunctionalConnections(trains, Surrogates(40, 95, 4), recording, {}, nullptr, 2);
    // Six units give 15 unordered pairs.
    ASSERT_EQ(one.pairs.size(), 15u);
    ASSERT_EQ(two.pairs.size(), 15u);
    bool seedMatters = false;
    for (std::size_t k = 0; k < one.pairs.size(); ++k) {
        EXPECT_EQ(one.pairs[k].codeA, two.pairs[k].codeA);
        EXPECT_EQ(one.pairs[k].codeB, two.pairs[k].codeB);
        EXPECT_EQ(one.pairs[k].threshold, two.pairs[k].threshold);
        EXPECT_EQ(one.pairs[k].significant, two.pairs[k].significant);
        // At least one threshold must differ under seed 4, which shows the seed reaches the
        // surrogates.
        seedMatters |= one.pairs[k].threshold != other.pairs[k].threshold;
    }
    EXPECT_TRUE(seedMatters);
    // Pairs come back ordered, the first being codes 1 and 2.
    EXPECT_EQ(one.pairs[0].codeA, 1);
    EXPECT_EQ(one.pairs[0].codeB, 2);
    EXPECT_TRUE(one.pairs[0].significant);
    EXPECT_GE(one.significantCount(), 1u);
}

TEST(FunctionalConnections, AStoppedRunSaysSoAndHandsBackNoPairs) {
    const std::vector<UnitTrain> trains = RandomTrains(31, 10, 200, 50, 3000);
    double recording = 0.0;
    for (const UnitTrain& t : trains)
        recording = std::max(recording, t.times.back());
    const SttcParameters p = Surrogates(30, 95, 1);

    // With stop already set, the run returns at once as stopped, with no pairs.
    std::atomic<bool> stopBefore{true};
    const ConnectionsOutcome never =
        FunctionalConnections(trains, p, recording, {}, &stopBefore, 1);
    EXPECT_TRUE(never.stopped);
    EXPECT_TRUE(never.pairs.empty());

    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::atomic<bool> stop{false};
        std::vector<double> reports;
        const ConnectionsOutcome out = FunctionalConnections(
            trains, p, recording,
            [&](double fraction) {
                reports.push_back(fraction);
                stop = true;
            },
            &stop, threads);
        EXPECT_TRUE(out.stopped);
        EXPECT_TRUE(out.pairs.empty());
        EXPECT_EQ(out.significantCount(), 0u);
        ASSERT_FALSE(reports.empty());
        EXPECT_LT(reports.back(), 1.0);
    }

    std::vector<double> reports;
    // Without a stop flag, reports rise monotonically and end at exactly 1.0; ten units give 45
    // pairs.
    const ConnectionsOutcome whole = FunctionalConnections(
        trains, p, recording, [&](double fraction) { reports.push_back(fraction); }, nullptr, 2);
    EXPECT_FALSE(whole.stopped);
    EXPECT_EQ(whole.pairs.size(), 45u);
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_GT(reports.front(), 0.0);
    EXPECT_EQ(reports.back(), 1.0);
}

// ---------------------------------------------------------------- settings

TEST(SttcSettings, TheTableGivesTheParametersTheirDefaultsAndChecksValues) {
    const SttcParameters d;
    const std::span<const ParameterInfo> infos = SttcParameterInfos();
    ASSERT_EQ(infos.size(), 5u);
    EXPECT_EQ(infos[0].defaultValue, d.dt);
    // The table order is dt, connections, surrogates, percentile and seed; the boolean connections
    // default is stored as 1.0 or 0.0.
    EXPECT_EQ(infos[1].defaultValue, d.connections ? 1.0 : 0.0);
    EXPECT_EQ(infos[2].defaultValue, d.surrogates);
    EXPECT_EQ(infos[3].defaultValue, d.percentile);
    EXPECT_EQ(infos[4].defaultValue, static_cast<double>(d.seed));

    SttcParameters p;
    EXPECT_EQ(SetSttcParameter(p, "sttc_dt", 0.01), "");
    EXPECT_EQ(SetSttcParameter(p, "sttc_connections", 1), "");
    EXPECT_EQ(SetSttcParameter(p, "sttc_surrogates", 500), "");
    EXPECT_EQ(SetSttcParameter(p, "sttc_percentile", 99), "");
    EXPECT_EQ(SetSttcParameter(p, "sttc_seed", 12345), "");
    EXPECT_EQ(p.dt, 0.01);
    EXPECT_TRUE(p.connections);
    EXPECT_EQ(p.surrogates, 500);
    EXPECT_EQ(p.percentile, 99.0);
    EXPECT_EQ(p.seed, 12345u);

    // Each refusal must leave the parameters as they were: a zero dt, a non-boolean flag, zero
    // surrogates, a percentile above 100, a fractional seed and an unknown name.
    const std::pair<const char*, double> refused[] = {
        {"sttc_dt", 0.0},           {"sttc_connections", 2}, {"sttc_surrogates", 0},
        {"sttc_percentile", 100.5}, {"sttc_seed", 1.5},      {"sttc_window", 1}};
    for (const auto& [name, value] : refused) {
        SttcParameters q = p;
        EXPECT_NE(SetSttcParameter(q, name, value), "") << name << " = " << value;
        EXPECT_EQ(q.dt, p.dt);
        EXPECT_EQ(q.seed, p.seed);
        EXPECT_EQ(q.surrogates, p.surrogates);
    }
}
