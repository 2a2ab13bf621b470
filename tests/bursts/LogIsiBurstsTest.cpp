#include "bursts/UnitBurstDetection.h"

#include "GeneratedTrains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

using namespace quorvex::bursts;
using namespace quorvex::bursts::generated;

// Bursts of 5-10 spikes at 2-8 ms every ~2 s on a 1 Hz Poisson background: the valley of the
// histogram lies between the two, and nearly every planted burst comes back spike for spike.
// (The few that do not have a background spike within the threshold of their edge.)
TEST(LogIsiBursts, FindsThePlantedBursts) {
    for (std::uint64_t seed : {1, 2, 3}) {
        const PlantedTrain planted = MakePlantedTrain(seed);
        const UnitBursts found = DetectBursts(planted.train, LogIsiParameters{});
        ASSERT_TRUE(found.isiThreshold) << "seed " << seed << ": " << found.note;
        EXPECT_GT(*found.isiThreshold, 0.008) << seed;
        EXPECT_LT(*found.isiThreshold, 0.1) << seed;

        const Recovery r = Compare(planted.planted, found.bursts);
        std::size_t exact = 0;
        for (const PlantedBurst& p : planted.planted)
            for (const Burst& b : found.bursts)
                exact += b.start == p.start && b.end == p.end;
        EXPECT_GE(r.found, r.planted * 95 / 100) << seed;
        EXPECT_GE(exact, r.planted * 90 / 100) << seed;
        EXPECT_LE(r.falseBursts, r.detected / 50) << seed;
        for (const Burst& b : found.bursts)
            EXPECT_GE(b.spikes(), 3u);
    }
}

// Forty double detections 0.3 ms apart make a small peak of their own before the intra-burst
// one; the highest peak below the cut-off is still the bursts', so the threshold stays in the
// valley after it.
TEST(LogIsiBursts, TheIntraBurstPeakIsTheHighestBelowTheCutOff) {
    PlantedTrain planted = MakePlantedTrain(5);
    std::vector<double>& times = planted.train.times;
    const std::size_t spikes = times.size();
    for (std::size_t k = 0; k < 40; ++k)
        times.push_back(times[k * spikes / 40] + 0.0003);
    SortAndMerge(times);
    const LogIsiHistogram h = MakeLogIsiHistogram(planted.train, 10);
    ASSERT_GE(h.counts[14], 30.0); // 0.3 ms: bin 14 is 10^-3.6 to 10^-3.5 s

    const UnitBursts found = DetectBursts(planted.train, LogIsiParameters{});
    ASSERT_TRUE(found.isiThreshold) << found.note;
    EXPECT_GT(*found.isiThreshold, 0.008);
    EXPECT_LT(*found.isiThreshold, 0.1);
    const Recovery r = Compare(planted.planted, found.bursts);
    EXPECT_GE(r.found, r.planted * 95 / 100);
}

// On a 3 Hz background the valley after the intra-burst peak fills in. Smoothed, the peaks
// hold 293.7 and 162.4 ISIs and the valley between them 38.4: a void parameter of
// 1 - 38.4 / sqrt(293.7 x 162.4) = 0.82, so the valley sets the threshold up to a bound of 0.8
// and not at 0.85. (Against the higher peak alone it would be 0.87, the lower 0.76.)
TEST(LogIsiBursts, TheVoidParameterDecidesWhetherTheValleyCounts) {
    PlantedShape shape;
    shape.backgroundRate = 3.0;
    const PlantedTrain planted = MakePlantedTrain(1, shape);
    for (const double bound : {0.7, 0.8, 0.85}) {
        LogIsiParameters p;
        p.voidThreshold = bound;
        const UnitBursts found = DetectBursts(planted.train, p);
        if (bound < 0.82) {
            ASSERT_TRUE(found.isiThreshold) << bound << ": " << found.note;
            EXPECT_GE(Compare(planted.planted, found.bursts).found,
                      planted.planted.size() * 95 / 100);
        } else {
            EXPECT_FALSE(found.isiThreshold) << bound;
            EXPECT_TRUE(found.bursts.empty()) << bound;
            EXPECT_NE(found.note.find("void parameter >= 0.85 after"), std::string::npos)
                << found.note;
        }
    }
}

TEST(LogIsiBursts, NoneInAPoissonTrainOfTheSameRate) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        const PlantedTrain planted = MakePlantedTrain(seed);
        const double rate = planted.train.times.size() / planted.duration;
        const UnitBursts found =
            DetectBursts(MakePoissonTrain(1000 + seed, rate, planted.duration), LogIsiParameters{});
        EXPECT_TRUE(found.bursts.empty())
            << "seed " << seed << ", threshold " << found.isiThreshold.value_or(0);
        EXPECT_FALSE(found.note.empty()) << seed;
    }
}

TEST(LogIsiBursts, SaysWhyAUnitHasNoThreshold) {
    std::mt19937_64 rng(5);
    UnitTrain steady; // ISIs of 0.8-1.2 s only
    for (int k = 1; k <= 600; ++k)
        steady.times.push_back(k + Uniform(rng, -0.1, 0.1));
    SortAndMerge(steady.times);
    const struct {
        const char* what;
        UnitTrain train;
        const char* note;
    } cases[] = {
        {"all ISIs near 1 s", steady, "no intra-burst peak below 100 ms"},
        // A Poisson train at 20 Hz peaks at 50 ms and has nothing after it.
        {"one peak below the cut-off", MakePoissonTrain(8, 20.0, 600.0),
         "no minimum with void parameter >= 0.7 after the intra-burst peak"},
        {"one spike", UnitTrain{1, {2.0}}, "fewer than two spikes"},
    };
    for (const auto& c : cases) {
        const UnitBursts found = DetectBursts(c.train, LogIsiParameters{});
        EXPECT_TRUE(found.bursts.empty()) << c.what;
        EXPECT_FALSE(found.isiThreshold) << c.what;
        EXPECT_NE(found.note.find(c.note), std::string::npos) << c.what << ": " << found.note;
    }
}

// Cores of 6 spikes at 20-90 ms every 10 s; every fourth led by a spike 0.12 s before it, every
// fifth followed 5 s later by three spikes 0.12 s apart. The valley lies far above the
// cut-off, so the threshold only widens the cores (taking in the leading spikes) and the
// triplets, with no interval within the cut-off, are no bursts. A cut-off above the threshold
// makes the threshold the only rule, and the triplets become bursts.
TEST(LogIsiBursts, AThresholdAboveTheCutOffWidensCoresOnly) {
    std::mt19937_64 rng(7);
    UnitTrain train;
    std::vector<double> firsts, lasts;
    for (int k = 0; k < 80; ++k) {
        double s = 10.0 * k + 1.0;
        firsts.push_back(k % 4 == 0 ? s - 0.12 : s);
        if (k % 4 == 0) train.times.push_back(s - 0.12);
        double last = s;
        for (int j = 0; j < 6; ++j) {
            train.times.push_back(s);
            last = s;
            s = TenthOfMillisecond(s + Uniform(rng, 0.02, 0.09));
        }
        lasts.push_back(last);
        if (k % 5 == 0)
            for (int j = 0; j < 3; ++j)
                train.times.push_back(10.0 * k + 6.0 + 0.12 * j);
    }
    SortAndMerge(train.times);

    const UnitBursts cores = DetectBursts(train, LogIsiParameters{});
    ASSERT_TRUE(cores.isiThreshold) << cores.note;
    EXPECT_GT(*cores.isiThreshold, 0.12);
    ASSERT_EQ(cores.bursts.size(), 80u);
    for (std::size_t k = 0; k < 80; ++k) {
        EXPECT_EQ(cores.bursts[k].start, TenthOfMillisecond(firsts[k])) << k;
        EXPECT_EQ(cores.bursts[k].end, lasts[k]) << k;
    }

    LogIsiParameters wide;
    wide.cutoff = 1.0;
    const UnitBursts alone = DetectBursts(train, wide);
    ASSERT_TRUE(alone.isiThreshold) << alone.note;
    EXPECT_LE(*alone.isiThreshold, wide.cutoff);
    EXPECT_EQ(alone.bursts.size(), 80u + 16u);
}

// Bin edges at whole decades are exact on the grid: an ISI of exactly 0.1 s or 0.01 s opens
// the bin that starts there, wherever the two spikes lie.
TEST(LogIsiHistogram, DecadeEdgesAreExact) {
    ASSERT_LT(1234.6678 - 1234.5678, 0.1);
    ASSERT_LT(1234.6778 - 1234.6678, 0.01);
    const UnitTrain train{1, {1234.5678, 1234.6678, 1234.6778, 1235.0}};
    const struct {
        int binsPerDecade;
        std::vector<std::size_t> bins; // of 0.1 s, 0.01 s and 0.3222 s
    } cases[] = {{10, {40, 30, 45}}, {20, {80, 60, 90}}, {3, {12, 9, 13}}};
    for (const auto& c : cases) {
        const LogIsiHistogram h = MakeLogIsiHistogram(train, c.binsPerDecade);
        ASSERT_EQ(h.counts.size(), static_cast<std::size_t>(9 * c.binsPerDecade));
        for (std::size_t bin : c.bins)
            EXPECT_EQ(h.counts.at(bin), 1.0) << c.binsPerDecade << " per decade, bin " << bin;
        EXPECT_EQ(std::accumulate(h.counts.begin(), h.counts.end(), 0.0), 3.0);
        EXPECT_NEAR(std::accumulate(h.smoothed.begin(), h.smoothed.end(), 0.0), 3.0, 1e-9);
        EXPECT_LT(h.BinCentre(c.bins[0]), 0.1 * std::pow(10.0, 1.0 / c.binsPerDecade));
        EXPECT_GT(h.BinCentre(c.bins[0]), 0.1);
    }
}
