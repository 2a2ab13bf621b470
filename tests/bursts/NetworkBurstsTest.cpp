#include "bursts/NetworkBursts.h"
#include "bursts/NetworkBurstSummary.h"
#include "exchange/TimeTicks.h"

#include "TrainFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvex::bursts;
using quorvex::TimeTicks;
using quorvex::bursts::testing::At;
using quorvex::bursts::testing::PlantBurst;
using quorvex::bursts::testing::RandomTrains;

namespace {

IsiNParameters IsiN(int spikes, double threshold, int minUnits = 3) {
    IsiNParameters p;
    p.spikes = spikes;
    p.threshold = threshold;
    p.minUnits = minUnits;
    return p;
}

UnitBursts BurstsOf(int code, std::vector<std::pair<double, double>> spans) {
    UnitBursts ub;
    ub.code = code;
    for (const auto& [start, end] : spans)
        ub.bursts.push_back({0, 0, start, end});
    return ub;
}

UnitsTogetherParameters Together(int minUnits, double joinGap = 0.1) {
    UnitsTogetherParameters p;
    p.minUnits = minUnits;
    p.joinGap = joinGap;
    return p;
}

void ExpectSameBursts(const std::vector<NetworkBurst>& a, const std::vector<NetworkBurst>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("burst " + std::to_string(i));
        EXPECT_EQ(a[i].start, b[i].start);
        EXPECT_EQ(a[i].end, b[i].end);
        EXPECT_EQ(a[i].units, b[i].units);
        EXPECT_EQ(a[i].spikes, b[i].spikes);
        EXPECT_EQ(a[i].peakUnits, b[i].peakUnits);
    }
}

} // namespace

// ---------------------------------------------------------------- ISI_N, given threshold

TEST(IsiN, AWindowIsMarkedOnlyWhenItsSpanLiesBelowTheThresholdOnTheTickGrid) {
    struct Case {
        const char* what;
        double first, second, third; // of units 1, 2, 3
        double threshold;
        bool burst;
    };
    // 2.03 - 2.0 is a hair below 0.03 in doubles; on the grid it is 0.03 exactly.
    const Case cases[] = {
        {"span exactly at the threshold", 2.0, 2.01, 2.03, 0.03, false},
        {"span one tick below", 2.0, 2.01, 2.029999999, 0.03, true},
        {"threshold one tick above the span", 2.0, 2.01, 2.03, 0.030000001, true},
        {"the same exact tie late in a long recording", 7302.0, 7302.01, 7302.03, 0.03, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<UnitTrain> trains = {{1, {c.first}}, {2, {c.second}}, {3, {c.third}}};
        const NetworkBurstResult r = DetectIsiNBursts(trains, IsiN(3, c.threshold), 1);
        ASSERT_EQ(r.bursts.size(), c.burst ? 1u : 0u);
        EXPECT_TRUE(r.note.empty());
        if (c.burst) {
            EXPECT_EQ(r.bursts[0].start, c.first);
            EXPECT_EQ(r.bursts[0].end, c.third);
        }
    }
}

TEST(IsiN, ABurstOfFewerUnitsThanTheMinimumIsDropped) {
    // Units 1 and 2 alternate every millisecond; unit 3 fires far away.
    const std::vector<UnitTrain> trains = {
        {1, {5.000, 5.002, 5.004}}, {2, {5.001, 5.003, 5.005}}, {3, {1.0, 9.0}}};
    EXPECT_TRUE(DetectIsiNBursts(trains, IsiN(3, 0.01, 3), 1).bursts.empty());

    const NetworkBurstResult two = DetectIsiNBursts(trains, IsiN(3, 0.01, 2), 1);
    ASSERT_EQ(two.bursts.size(), 1u);
    EXPECT_EQ(two.bursts[0].units, (std::vector<int>{1, 2}));
    EXPECT_EQ(two.bursts[0].spikes, 6u);

    // A third unit joining the same stretch makes it a network burst under the default.
    std::vector<UnitTrain> three = trains;
    three[2].times = {1.0, 5.0025, 9.0};
    const NetworkBurstResult kept = DetectIsiNBursts(three, IsiN(3, 0.01, 3), 1);
    ASSERT_EQ(kept.bursts.size(), 1u);
    EXPECT_EQ(kept.bursts[0].units, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(kept.bursts[0].spikes, 7u);
}

TEST(IsiN, MarkedWindowsSharingASpikeJoinAndTheBurstRunsFromFirstToLastMarkedSpike) {
    // N = 3, threshold 10 ms. Windows [1.000 .. 1.008] and [1.008 .. 1.016] are marked and
    // share 1.008; the window between them ([1.004 .. 1.015], 11 ms) is not. A spike at 2.0
    // lies in no burst, and 3.000 .. 3.004 makes a second burst.
    const std::vector<UnitTrain> trains = {
        {1, {1.000, 1.015, 2.0, 3.004}},
        {2, {1.004, 1.016, 3.002}},
        {3, {1.008, 3.000}},
    };
    const NetworkBurstResult r = DetectIsiNBursts(trains, IsiN(3, 0.01), 1);
    ASSERT_EQ(r.bursts.size(), 2u);
    EXPECT_EQ(r.bursts[0].start, 1.000);
    EXPECT_EQ(r.bursts[0].end, 1.016);
    EXPECT_EQ(r.bursts[0].spikes, 5u);
    EXPECT_EQ(r.bursts[0].units, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r.bursts[1].start, 3.000);
    EXPECT_EQ(r.bursts[1].end, 3.004);
    EXPECT_EQ(r.bursts[1].spikes, 3u);
}

TEST(IsiN, PeakUnitsIsTheMostUnitsAmongTheSpikesOfOneMarkedWindow) {
    // Windows of 3 over units 1 1 2 3 3 4 5 hold 2, 3, 2, 2, 3 units: five take part in the
    // burst as a whole, never more than three in one window.
    const std::vector<UnitTrain> trains = {
        {1, {1.000, 1.001}}, {2, {1.002}}, {3, {1.003, 1.004}}, {4, {1.005}}, {5, {1.006}}};
    const NetworkBurstResult r = DetectIsiNBursts(trains, IsiN(3, 0.01), 1);
    ASSERT_EQ(r.bursts.size(), 1u);
    EXPECT_EQ(r.bursts[0].units.size(), 5u);
    EXPECT_EQ(r.bursts[0].peakUnits, 3);
}

TEST(IsiN, TwoThreadsFindWhatOneWalkFinds) {
    // Random background with planted bursts, one of them ending just past the halfway tick
    // where the two threads meet (from 1 to 40 of its spikes in the second half, so that the
    // second thread's first windows are marked or not), with the valley rule and with given
    // thresholds.
    const std::pair<std::uint64_t, long long> cases[] = {{1, 1}, {2, 3},  {3, 5}, {4, 8},
                                                         {5, 9}, {6, 10}, {7, 40}};
    for (const auto& [seed, past] : cases) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", spikes past halfway " +
                     std::to_string(past));
        std::vector<UnitTrain> trains = RandomTrains(seed, 12, 400, 200, 20000);
        long long first = TimeTicks(trains[0].times.front()), last = first;
        for (const UnitTrain& t : trains) {
            first = std::min(first, TimeTicks(t.times.front()));
            last = std::max(last, TimeTicks(t.times.back()));
        }
        // In ten-thousandths: the first tick of the second half, and the end.
        const long long half = (first + (last - first) / 2 + 1 + 99999) / 100000;
        const long long end = last / 100000;
        PlantBurst(trains, 50000, 60, 5);
        PlantBurst(trains, half - (60 - past) * 5, 60, 5);
        PlantBurst(trains, half + 100000, 60, 5);
        PlantBurst(trains, end - 20000, 60, 5);
        for (double threshold : {0.0, 0.02, 0.3}) {
            SCOPED_TRACE("threshold " + std::to_string(threshold));
            const NetworkBurstResult one = DetectIsiNBursts(trains, IsiN(10, threshold), 1);
            const NetworkBurstResult two = DetectIsiNBursts(trains, IsiN(10, threshold), 2);
            EXPECT_GE(one.bursts.size(), 4u);
            EXPECT_EQ(one.threshold, two.threshold);
            ExpectSameBursts(one.bursts, two.bursts);
        }
        EXPECT_EQ(HistogramOfSpans(trains, 10, 1).counts, HistogramOfSpans(trains, 10, 2).counts);
    }
}

TEST(IsiN, ABurstAcrossTheHalfwayTickIsOneBurstWithTwoThreads) {
    // Spikes at 0 and 10 s put the halfway tick 1 ns after 5 s. N = 3, threshold 10 ms: the
    // windows starting at 4.996, 4.998 and 5.000 are the first thread's; the last of them
    // reaches 5.004, two spikes into the second half.
    struct Case {
        const char* what;
        double after; // the spike after 5.004
        double end;   // of the burst
        std::size_t spikes;
    };
    const Case cases[] = {
        // The second thread's first window [5.002 .. 5.5] is not marked: 5.002 and 5.004
        // lie in the burst only through the first thread's last window.
        {"ending within the first thread's reach", 5.5, 5.004, 5},
        // [5.002 .. 5.006] is marked: the second thread's first burst continues the first's.
        {"continued by the second thread", 5.006, 5.006, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<UnitTrain> trains = {
            {1, {0.0, 4.996, 5.002, 10.0}}, {2, {4.998, 5.004}}, {3, {5.000, c.after}}};
        for (unsigned threads : {1u, 2u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const NetworkBurstResult r = DetectIsiNBursts(trains, IsiN(3, 0.01), threads);
            ASSERT_EQ(r.bursts.size(), 1u);
            EXPECT_EQ(r.bursts[0].start, 4.996);
            EXPECT_EQ(r.bursts[0].end, c.end);
            EXPECT_EQ(r.bursts[0].spikes, c.spikes);
            EXPECT_EQ(r.bursts[0].units, (std::vector<int>{1, 2, 3}));
            EXPECT_EQ(r.bursts[0].peakUnits, 3);
        }
    }
}

// ---------------------------------------------------------------- the span histogram

TEST(SpanHistogram, SpansAreBinnedByTenthsOfADecadeOnTheTickGrid) {
    // N = 2: spans 1 ms, 1 ms, 98 ms, and 0.3 - 0.2, which doubles make a hair below 0.1 s
    // but which is exactly 10^-1 s, the lower edge of bin -10.
    const std::vector<UnitTrain> trains = {{1, {0.1, 0.101, 0.102}}, {2, {0.2, 0.3}}};
    const SpanHistogram h = HistogramOfSpans(trains, 2, 1);
    ASSERT_EQ(h.firstBin, -30);
    ASSERT_EQ(h.counts.size(), 21u);
    EXPECT_EQ(h.counts[0], 2u);  // [1 ms, 1.26 ms)
    EXPECT_EQ(h.counts[19], 1u); // [79.4 ms, 100 ms): 98 ms
    EXPECT_EQ(h.counts[20], 1u); // [100 ms, 126 ms): 0.3 - 0.2
    EXPECT_EQ(h.windows(), 4u);

    EXPECT_EQ(SpanBinOf(TimeTicks(0.1)), -10);
    EXPECT_EQ(SpanBinOf(TimeTicks(0.1) - 1), -11);
    EXPECT_EQ(SpanBinOf(0), kLowestSpanBin);
    EXPECT_EQ(SpanBinEdgeTicks(0), 1000000000);
    EXPECT_EQ(SpanBinEdgeTicks(-25), 3162278); // 10^-2.5 s, rounded up to a whole tick
}

TEST(SpanHistogram, SmoothingWeighsNeighboursOneTwoThreeTwoOne) {
    const SpanHistogram h = SpanHistogramOf(-20, {0, 9, 0, 0, 0, 0, 1});
    EXPECT_EQ(h.smoothed, (std::vector<std::size_t>{18, 27, 18, 9, 1, 2, 3}));
}

TEST(ValleyThreshold, TheRuleOnHandMadeHistograms) {
    struct Case {
        const char* what;
        std::vector<std::size_t> counts; // from bin -30
        bool fromValley;
        int valleyBin;
        long long ticks;
    };
    const Case cases[] = {
        // Smoothed modes at bins -28 (520) and -19 (430); lowest between them 15 at -24.
        {"two modes", {10, 50, 100, 50, 10, 0, 0, 0, 5, 20, 40, 80, 40, 10}, true, -24, 4466836},
        {"one mode", {1, 5, 20, 50, 20, 5, 1}, false, 0, 100000000},
        // The second mode, 17 against 3220, is under a twentieth of the first.
        {"a second mode too small",
         {10, 50, 1000, 50, 10, 0, 0, 0, 0, 0, 2, 3, 2},
         false,
         0,
         100000000},
        // Two equal modes, but nothing between them lower than 1240 of 1380.
        {"a valley too shallow", {100, 300, 100, 80, 100, 300, 100}, false, 0, 100000000},
        // Modes 300 (-29), 640 (-24), 460 (-18): both others pair with the tallest. The
        // taller of them is taken, not the nearer or the one of shorter spans: valley 50 at
        // -21, not 130 at -27.
        {"three modes", {30, 60, 30, 0, 0, 10, 200, 10, 0, 0, 0, 40, 100, 40}, true, -21, 8912509},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpanThreshold t = ValleyThreshold(SpanHistogramOf(-30, c.counts));
        EXPECT_EQ(t.fromValley, c.fromValley);
        EXPECT_EQ(t.ticks, c.ticks);
        if (c.fromValley) {
            EXPECT_EQ(t.valleyBin, c.valleyBin);
            EXPECT_TRUE(t.note.empty());
        } else {
            EXPECT_EQ(t.seconds, 0.1);
            EXPECT_EQ(t.note, "no valley in the span histogram: threshold 0.1 s");
        }
    }
}

TEST(ValleyThreshold, OnABimodalRecordingTheThresholdSeparatesThePlantedBursts) {
    // Five units; twenty bursts of 40 spikes 2 ms apart (windows of 10 span 18 ms), ten
    // seconds apart, and between them one spike a second (windows span about 10 s).
    std::vector<UnitTrain> trains;
    for (int u = 1; u <= 5; ++u)
        trains.push_back({u, {}});
    for (int b = 0; b < 20; ++b) {
        const long long start = 100000 + b * 100000LL;
        for (int j = 0; j < 40; ++j)
            trains[static_cast<std::size_t>(j % 5)].times.push_back(At(start + 20 * j));
        for (int k = 0; k < 8; ++k)
            trains[static_cast<std::size_t>(k % 5)].times.push_back(At(start + 10000 + 10000 * k));
    }
    for (UnitTrain& t : trains)
        std::sort(t.times.begin(), t.times.end());

    const NetworkBurstResult r = DetectIsiNBursts(trains, IsiN(10, 0.0), 1);
    EXPECT_TRUE(r.note.empty());
    EXPECT_GT(r.threshold, 0.018);
    EXPECT_LT(r.threshold, 1.0);
    ASSERT_EQ(r.bursts.size(), 20u);
    for (int b = 0; b < 20; ++b) {
        SCOPED_TRACE("burst " + std::to_string(b));
        const NetworkBurst& burst = r.bursts[static_cast<std::size_t>(b)];
        EXPECT_EQ(burst.start, At(100000 + b * 100000LL));
        EXPECT_EQ(burst.end, At(100000 + b * 100000LL + 780));
        EXPECT_EQ(burst.spikes, 40u);
        EXPECT_EQ(burst.units, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(burst.peakUnits, 5);
    }
}

TEST(ValleyThreshold, OnSteadyFiringThereIsNoValleyAndTheNoteSaysSo) {
    const std::vector<UnitTrain> trains = RandomTrains(7, 20, 2000, 20, 2000);
    const NetworkBurstResult r = DetectIsiNBursts(trains, IsiN(10, 0.0), 1);
    EXPECT_EQ(r.threshold, 0.1);
    EXPECT_EQ(r.note, "no valley in the span histogram: threshold 0.1 s");
    // The fallback is used: windows of 10 here span far less than 0.1 s.
    EXPECT_FALSE(r.bursts.empty());
}

// ---------------------------------------------------------------- units bursting together

TEST(UnitsTogether, TheDefaultIsTheLargerOfThreeAndAQuarterRoundedUp) {
    const std::pair<std::size_t, int> cases[] = {{0, 3},  {4, 3},  {12, 3},  {13, 4},
                                                 {16, 4}, {17, 5}, {40, 10}, {500, 125}};
    for (const auto& [units, k] : cases)
        EXPECT_EQ(DefaultUnitsTogether(units), k) << units << " units with bursts";
}

TEST(UnitsTogether, ASpanLastsWhileAtLeastKUnitsHaveABurstInProgress) {
    // Three units or more from 1.5 (unit 3 starts) to 1.8 (unit 2 ends, still in progress at
    // that instant); four from 1.7 to 1.75.
    const std::vector<UnitBursts> bursts = {BurstsOf(1, {{1.0, 2.0}}), BurstsOf(2, {{1.2, 1.8}}),
                                            BurstsOf(3, {{1.5, 3.0}}), BurstsOf(4, {{1.7, 1.75}}),
                                            BurstsOf(5, {})};
    const std::vector<UnitTrain> trains = {{1, {1.0, 1.49, 1.5, 2.0}},
                                           {2, {1.2, 1.8, 1.81}},
                                           {3, {1.5, 1.6, 3.0}},
                                           {4, {1.7, 1.75}},
                                           {5, {1.65}}};
    const NetworkBurstResult r = DetectUnitsBurstingTogether(trains, bursts, Together(3));
    EXPECT_EQ(r.minUnits, 3);
    ASSERT_EQ(r.bursts.size(), 1u);
    EXPECT_EQ(r.bursts[0].start, 1.5);
    EXPECT_EQ(r.bursts[0].end, 1.8);
    EXPECT_EQ(r.bursts[0].units, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(r.bursts[0].peakUnits, 4);
    // 1.5 twice, 1.6, 1.65, 1.7, 1.75, 1.8; not 1.49 or 1.81.
    EXPECT_EQ(r.bursts[0].spikes, 7u);
}

TEST(UnitsTogether, SpansLessThanTheJoinGapApartJoinAndExactlyTheGapApartDoNot) {
    struct Case {
        const char* what;
        double secondStart; // the first span ends at 2.2
        std::size_t bursts;
    };
    // 2.3 - 2.2 is a hair below 0.1 in doubles; on the grid it is 0.1 exactly.
    const Case cases[] = {{"exactly 0.1 s apart", 2.3, 2},
                          {"one tick less", 2.299999999, 1},
                          {"well within", 2.25, 1},
                          {"one tick more", 2.300000001, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double end = c.secondStart + 0.5;
        const std::vector<UnitBursts> bursts = {BurstsOf(1, {{2.0, 2.2}, {c.secondStart, end}}),
                                                BurstsOf(2, {{2.0, 2.2}, {c.secondStart, end}})};
        const std::vector<UnitTrain> trains = {{1, {2.0, 2.2, c.secondStart, end}},
                                               {2, {2.0, 2.2, c.secondStart, end}}};
        const NetworkBurstResult r = DetectUnitsBurstingTogether(trains, bursts, Together(2));
        ASSERT_EQ(r.bursts.size(), c.bursts);
        EXPECT_EQ(r.bursts.front().start, 2.0);
        EXPECT_EQ(r.bursts.back().end, end);
        if (c.bursts == 1) {
            EXPECT_EQ(r.bursts[0].spikes, 8u);
        }
    }
}

TEST(UnitsTogether, BurstsAreClosedAndAUnitCountsOnceWhateverItsOwnBurstsOverlap) {
    // One ending where another starts overlaps it at that instant.
    const std::vector<UnitBursts> touching = {BurstsOf(1, {{1.0, 2.0}}), BurstsOf(2, {{2.0, 3.0}})};
    const NetworkBurstResult r =
        DetectUnitsBurstingTogether({{1, {1.0, 2.0}}, {2, {2.0, 3.0}}}, touching, Together(2));
    ASSERT_EQ(r.bursts.size(), 1u);
    EXPECT_EQ(r.bursts[0].start, 2.0);
    EXPECT_EQ(r.bursts[0].end, 2.0);
    EXPECT_EQ(r.bursts[0].spikes, 2u);

    // Unit 1's two bursts overlap each other: still one unit bursting.
    const std::vector<UnitBursts> selfOverlap = {BurstsOf(1, {{1.0, 2.0}, {1.5, 2.5}}),
                                                 BurstsOf(2, {{5.0, 6.0}})};
    EXPECT_TRUE(DetectUnitsBurstingTogether({}, selfOverlap, Together(2)).bursts.empty());
}

TEST(UnitsTogether, TheDefaultKComesFromTheUnitsWithBursts) {
    // Sixteen units with bursts (and four without) make K = 4: three at once is not enough,
    // four is.
    std::vector<UnitBursts> bursts;
    for (int u = 1; u <= 16; ++u)
        bursts.push_back(BurstsOf(u, {{10.0 * u, 10.0 * u + 1.0}}));
    for (int u = 17; u <= 20; ++u)
        bursts.push_back(BurstsOf(u, {}));
    for (int u = 2; u <= 3; ++u)
        bursts[static_cast<std::size_t>(u - 1)].bursts.push_back({0, 0, 10.2, 10.8});
    EXPECT_TRUE(DetectUnitsBurstingTogether({}, bursts).bursts.empty());
    bursts[3].bursts.push_back({0, 0, 10.4, 10.6});
    const NetworkBurstResult r = DetectUnitsBurstingTogether({}, bursts);
    EXPECT_EQ(r.minUnits, 4);
    ASSERT_EQ(r.bursts.size(), 1u);
    EXPECT_EQ(r.bursts[0].start, 10.4);
    EXPECT_EQ(r.bursts[0].end, 10.6);
    EXPECT_EQ(r.bursts[0].units, (std::vector<int>{1, 2, 3, 4}));
}

// ---------------------------------------------------------------- the network line

TEST(NetworkBurstSummary, CountRateMeansAndShareOfSpikes) {
    std::vector<NetworkBurst> bursts(3);
    bursts[0] = {1.0, 1.2, {1, 2, 3}, 30, 3};
    bursts[1] = {10.0, 10.5, {1, 2, 3, 4}, 50, 4};
    bursts[2] = {100.1, 100.2, {2, 3, 4, 5, 6}, 20, 4};
    const NetworkBurstSummary s = SummariseNetworkBursts(bursts, 120.0, 400);
    EXPECT_EQ(s.count, 3u);
    EXPECT_DOUBLE_EQ(*s.perMinute, 1.5);
    // 0.2 + 0.5 + 0.1 on the grid: 100.2 - 100.1 is not 0.1 in doubles.
    EXPECT_DOUBLE_EQ(*s.meanDuration, 0.8 / 3.0);
    EXPECT_DOUBLE_EQ(*s.meanUnits, 4.0);
    EXPECT_DOUBLE_EQ(*s.percentOfSpikes, 25.0);
}

TEST(NetworkBurstSummary, FiguresThatCannotBeHadAreLeftEmpty) {
    const NetworkBurstSummary none = SummariseNetworkBursts({}, 60.0, 100);
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.perMinute, 0.0);
    EXPECT_FALSE(none.meanDuration.has_value());
    EXPECT_FALSE(none.meanUnits.has_value());
    EXPECT_EQ(none.percentOfSpikes, 0.0);

    const NetworkBurstSummary noTime = SummariseNetworkBursts({{1.0, 2.0, {1}, 0, 1}}, 0.0, 0);
    EXPECT_FALSE(noTime.perMinute.has_value());
    EXPECT_FALSE(noTime.percentOfSpikes.has_value());
    EXPECT_TRUE(noTime.meanDuration.has_value());
}

// ---------------------------------------------------------------- settings

TEST(NetworkBurstSettings, TheTablesGiveTheParametersTheirDefaults) {
    IsiNParameters isiN;
    for (const ParameterInfo& info : IsiNParameterInfos()) {
        IsiNParameters set = isiN;
        EXPECT_EQ(SetIsiNParameter(set, info.name, info.defaultValue), "") << info.name;
    }
    EXPECT_EQ(IsiNParameterInfos()[0].defaultValue, isiN.spikes);
    EXPECT_EQ(IsiNParameterInfos()[1].defaultValue, isiN.threshold);
    EXPECT_EQ(IsiNParameterInfos()[2].defaultValue, isiN.minUnits);
    const UnitsTogetherParameters together;
    EXPECT_EQ(UnitsTogetherParameterInfos()[0].defaultValue, together.minUnits);
    EXPECT_EQ(UnitsTogetherParameterInfos()[1].defaultValue, together.joinGap);
    EXPECT_EQ(NetworkBurstMethodName(kDefaultNetworkBurstMethod), std::string("isi_n"));
    for (NetworkBurstMethod m : {NetworkBurstMethod::IsiN, NetworkBurstMethod::UnitsTogether})
        EXPECT_EQ(NetworkBurstMethodNamed(NetworkBurstMethodName(m)), m);
    EXPECT_FALSE(NetworkBurstMethodNamed("isi").has_value());
}

TEST(NetworkBurstSettings, ValuesAreCheckedAgainstTheirSetting) {
    struct Case {
        const char* name;
        double value;
        const char* problemStartsWith; // "" when accepted
    };
    const Case cases[] = {
        {"isin_spikes", 20, ""},
        {"isin_spikes", 2.5, "Spikes per window (N) (isin_spikes) must be a whole number"},
        {"isin_spikes", 1, "Spikes per window (N) (isin_spikes) must lie between 2 and"},
        {"isin_threshold", 0.025, ""},
        {"isin_threshold", -0.1, "Span threshold"},
        {"isin_min_units", 0, "Fewest units in a network burst (isin_min_units) must lie"},
        {"isin_window", 3,
         "no setting isin_window (known: isin_spikes, isin_threshold, "
         "isin_min_units)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
        IsiNParameters p;
        const std::string problem = SetIsiNParameter(p, c.name, c.value);
        EXPECT_EQ(problem.rfind(c.problemStartsWith, 0), 0u) << problem;
        if (*c.problemStartsWith == '\0') {
            EXPECT_TRUE(problem.empty());
        } else {
            EXPECT_FALSE(problem.empty());
            EXPECT_EQ(p.spikes, IsiNParameters{}.spikes); // left as it was
            EXPECT_EQ(p.threshold, IsiNParameters{}.threshold);
            EXPECT_EQ(p.minUnits, IsiNParameters{}.minUnits);
        }
    }
    IsiNParameters p;
    ASSERT_EQ(SetIsiNParameter(p, "isin_threshold", 0.025), "");
    EXPECT_EQ(p.threshold, 0.025);
    UnitsTogetherParameters t;
    ASSERT_EQ(SetUnitsTogetherParameter(t, "together_min_units", 7), "");
    ASSERT_EQ(SetUnitsTogetherParameter(t, "together_join", 0.05), "");
    EXPECT_EQ(t.minUnits, 7);
    EXPECT_EQ(t.joinGap, 0.05);
    EXPECT_NE(SetUnitsTogetherParameter(t, "isin_spikes", 7), "");
}
