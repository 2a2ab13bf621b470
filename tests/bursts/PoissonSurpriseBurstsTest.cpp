#include "bursts/UnitBurstDetection.h"

#include "GeneratedTrains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvex::bursts;
using namespace quorvex::bursts::generated;

// -log10 of the regularised lower incomplete gamma P(n, expected), worked out with mpmath at
// 40 digits: both sides of the switch between series and continued fraction at n + 1, a
// probability within 1e-28 of 1, and bursts of thousands and a million spikes.
TEST(PoissonSurprise, MatchesTheIncompleteGamma) {
    const struct {
        std::size_t n;
        double expected;
        double surprise;
    } cases[] = {
        {1, 0.5, 0.40508910285453698},     {1, 1e-09, 9.0000000002171472},
        {2, 3.0, 0.096447883804944774},    {5, 0.1, 7.11532912788936},
        {3, 1e-06, 18.778151576104497},    {4, 0.05, 6.6016884857437612},
        {10, 0.3, 11.906858126217723},     {20, 20.5, 0.24144787251489336},
        {20, 21.5, 0.18310266122713075},   {50, 51, 0.24078945541870145},
        {200, 400, 2.696756728725959e-29}, {1000, 1, 2568.0385046269902},
        {5000, 4990, 0.35106057910690289}, {100000, 50000, 8390.873540221237},
        {1000000, 10, 4565713.2601271946},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PoissonSurprise(c.n, c.expected), c.surprise, 1e-11 * c.surprise)
            << "n " << c.n << ", expected " << c.expected;
}

TEST(PoissonSurprise, Limits) {
    EXPECT_EQ(PoissonSurprise(0, 3.0), 0.0);
    EXPECT_EQ(PoissonSurprise(3, 0.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(PoissonSurprise(3, std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(PoissonSurprise(10, 1e7), 0.0);
    EXPECT_TRUE(std::isnan(PoissonSurprise(3, -1.0)));
    // More spikes in the same span are more surprising; the same spikes in a longer one less.
    for (std::size_t n = 1; n < 300; ++n) {
        EXPECT_LT(PoissonSurprise(n, 2.5), PoissonSurprise(n + 1, 2.5)) << n;
        EXPECT_GT(PoissonSurprise(n, 0.01 * n), PoissonSurprise(n, 0.01 * n + 0.5)) << n;
    }
}

// Ten spikes 10 ms apart, 0.3 s after spike 51 of a train at 1 s intervals (111 spikes over
// 99 s). Spike 51 starts the seed (0.3 s is below half the mean interval) and is trimmed off.
// The spike after the ten is taken exactly when it raises the surprise of the burst as it
// stands then, spike 51 and all, since the front is trimmed only afterwards: by mpmath, at
// 100 ms after the last it does (+0.30), at 150 ms it lowers it a little (-0.19), at 300 ms a
// lot (-1.40).
TEST(PoissonSurpriseBursts, ExtendsWhileTheSurpriseGrowsAndTrimsTheFront) {
    const struct {
        double after; // the last burst spike to the spike after it, s
        double end;   // of the burst found
    } cases[] = {{0.3, 51.39}, {0.15, 51.39}, {0.1, 51.49}};
    for (const auto& c : cases) {
        UnitTrain train{4, {}};
        for (int k = 0; k < 100; ++k)
            train.times.push_back(k);
        for (int k = 0; k < 10; ++k)
            train.times.push_back(51.3 + 0.01 * k);
        train.times.push_back(51.39 + c.after);
        SortAndMerge(train.times);
        ASSERT_EQ(train.times.size(), 111u);

        const UnitBursts found = DetectBursts(train, PoissonSurpriseParameters{});
        ASSERT_EQ(found.bursts.size(), 1u) << c.after;
        const Burst& b = found.bursts[0];
        EXPECT_EQ(b.start, 51.3) << c.after;
        EXPECT_EQ(b.end, c.end) << c.after;
        EXPECT_EQ(train.times[b.first], 51.3);
        const double rate = 110.0 / 99.0;
        EXPECT_NEAR(b.surprise, PoissonSurprise(b.spikes(), rate * (b.end - b.start)), 1e-9);
    }
}

// Only intervals below half the mean interval seed a burst: a long stretch at 0.6 of the mean
// is never examined, however low the bound; the same stretch at 0.4 of it is a burst.
TEST(PoissonSurpriseBursts, SeedsAreIntervalsBelowHalfTheMean) {
    for (const double share : {0.6, 0.4}) {
        UnitTrain train{1, {}};
        for (int k = 0; k < 100; ++k)
            train.times.push_back(k);
        // The stretch replaces spikes 40..59 by spikes `step` apart, keeping the mean near 1 s.
        const int stretch = 40;
        const double step = share * 99.0 / (99 + stretch - 20);
        train.times.erase(train.times.begin() + 40, train.times.begin() + 60);
        for (int k = 0; k < stretch; ++k)
            train.times.push_back(39.5 + k * step);
        SortAndMerge(train.times);
        const double mean = (train.times.back() - train.times.front()) / (train.times.size() - 1);
        ASSERT_NEAR(step / mean, share, 0.01);

        const UnitBursts found = DetectBursts(train, PoissonSurpriseParameters{1.0});
        EXPECT_EQ(found.bursts.size(), share < 0.5 ? 1u : 0u) << share;
    }
}

// Legendy and Salcman's bound of 10 asks for about ten spikes in a few tens of milliseconds at
// these rates, so these bursts are of 10-15 spikes; with 5-10 only the larger half reaches it.
TEST(PoissonSurpriseBursts, FindsThePlantedBursts) {
    PlantedShape shape;
    shape.fewestSpikes = 10;
    shape.mostSpikes = 15;
    for (std::uint64_t seed : {1, 2, 3}) {
        const PlantedTrain planted = MakePlantedTrain(seed, shape);
        const UnitBursts found = DetectBursts(planted.train, PoissonSurpriseParameters{});
        const Recovery r = Compare(planted.planted, found.bursts);
        std::size_t exact = 0;
        for (const PlantedBurst& p : planted.planted)
            for (const Burst& b : found.bursts)
                exact += b.start == p.start && b.end == p.end;
        EXPECT_GE(r.found, r.planted * 95 / 100) << seed;
        EXPECT_GE(exact, r.planted * 90 / 100) << seed;
        EXPECT_LE(r.falseBursts, r.detected / 50) << seed;
        for (std::size_t k = 0; k < found.bursts.size(); ++k) {
            EXPECT_GE(found.bursts[k].surprise, 10.0);
            if (k > 0) {
                EXPECT_GT(found.bursts[k].first, found.bursts[k - 1].last);
            }
        }
    }
}

// A lower bound finds the bursts of 5-10 spikes too, and still nothing but planted bursts.
TEST(PoissonSurpriseBursts, TheMinimumSurpriseDecidesWhichAreKept) {
    const PlantedTrain planted = MakePlantedTrain(4); // 5-10 spikes
    const UnitBursts strict = DetectBursts(planted.train, PoissonSurpriseParameters{});
    const UnitBursts lax = DetectBursts(planted.train, PoissonSurpriseParameters{5.0});
    const Recovery r = Compare(planted.planted, lax.bursts);
    EXPECT_GE(r.found, r.planted * 95 / 100);
    EXPECT_LE(r.falseBursts, r.detected / 50);
    EXPECT_LT(strict.bursts.size(), lax.bursts.size() * 3 / 4);
    for (const Burst& b : lax.bursts)
        EXPECT_GE(b.surprise, 5.0);
    for (const Burst& b : strict.bursts)
        EXPECT_GE(b.surprise, 10.0);
}

TEST(PoissonSurpriseBursts, NoneInAPoissonTrainOfTheSameRate) {
    PlantedShape shape;
    shape.fewestSpikes = 10;
    shape.mostSpikes = 15;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        const PlantedTrain planted = MakePlantedTrain(seed, shape);
        const double rate = planted.train.times.size() / planted.duration;
        const UnitBursts found = DetectBursts(MakePoissonTrain(1000 + seed, rate, planted.duration),
                                              PoissonSurpriseParameters{});
        EXPECT_TRUE(found.bursts.empty()) << "seed " << seed;
    }
}

TEST(PoissonSurpriseBursts, TrainsWithoutAMeanInterval) {
    const UnitBursts together =
        DetectBursts(UnitTrain{1, {1.0, 1.0, 1.0, 1.0, 1.0}}, PoissonSurpriseParameters{});
    EXPECT_TRUE(together.bursts.empty());
    EXPECT_NE(together.note.find("no mean interval"), std::string::npos) << together.note;
    EXPECT_TRUE(DetectBursts(UnitTrain{1, {1.0, 1.001, 1.002}}, PoissonSurpriseParameters{})
                    .bursts.empty());
}
