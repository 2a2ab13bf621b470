#include "Curves.h"
#include "CurveBins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quorvex::unitclust;

namespace {

// The curve value at the row whose browser position is x (row q drawn at positions[q - 1]).
double ValueAt(const std::vector<double>& curve, const std::vector<double>& positions, double x) {
    for (std::size_t q = 0; q < positions.size(); ++q)
        if (std::abs(positions[q] - x) < 1e-9) return curve.at(q);
    ADD_FAILURE() << "no row at " << x;
    return std::nan("");
}

} // namespace

TEST(CurveBins, RowsAreCentredOnTheirPositions) {
    const CentredBins bins(10.0, 5.0, 30.0); // positions 15, 20, 25, 30
    EXPECT_EQ(bins.rows(), 4);
    EXPECT_EQ(bins.positions(), (std::vector<double>{15, 20, 25, 30}));
    struct Case {
        double v;
        int row;
    };
    const Case cases[] = {{12.4, -1}, {12.5, 0},  {15.0, 0},  {17.49, 0}, {17.5, 1},
                          {30.0, 3},  {32.49, 3}, {32.5, -1}, {-100, -1}, {NAN, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(bins.rowOf(c.v), c.row) << c.v;
    // An end reached only through rounding still counts: (0.3 - 0) / 0.1 is 2.9999999999999996.
    EXPECT_EQ(CentredBins(0.0, 0.1, 0.3).rows(), 3);
    for (const CentredBins& none : {CentredBins(0, 0, 1), CentredBins(1, 1, 1),
                                    CentredBins(0, -1, 5), CentredBins(0, 1, INFINITY)})
        EXPECT_EQ(none.rows(), 0);
}

TEST(CurveBins, LagsAreSymmetricAndRowQIsLagQMinusL) {
    const double inverseBin = 1.0 / 0.01;
    EXPECT_EQ(LagOf(0.03, inverseBin), 3);
    EXPECT_EQ(LagOf(-0.03, inverseBin), -3);
    EXPECT_EQ(LagOf(0.0149, inverseBin), 1);
    EXPECT_EQ(LagOf(-0.0149, inverseBin), -1);
    EXPECT_EQ(LagOf(0.004, inverseBin), 0);
    EXPECT_EQ(LagOf(-0.004, inverseBin), 0);

    const LagRows lags{3};
    EXPECT_EQ(lags.rows(), 6);
    EXPECT_EQ(lags.rowOfLag(-3), -1); // left out: lag -L has no row
    EXPECT_EQ(lags.rowOfLag(-2), 0);
    EXPECT_EQ(lags.rowOfLag(0), 2);
    EXPECT_EQ(lags.rowOfLag(3), 5);
    EXPECT_EQ(lags.rowOfLag(4), -1);
    // Row q (from 1) is drawn at (q - L) x bin and holds that lag.
    const std::vector<double> x = lags.positions(0.01);
    ASSERT_EQ(x.size(), 6u);
    for (int q = 1; q <= 6; ++q) {
        EXPECT_NEAR(x[q - 1], (q - 3) * 0.01, 1e-15);
        EXPECT_EQ(lags.rowOfLag(q - 3), q - 1);
    }
}

// A train every 0.1 s: spike pairs only at multiples of 10 bins, k periods apart for n - k
// pairs each way, over n pairs at lag 0.
TEST(Curves, APeriodicTrainHasAutocorrelogramPeaksAtItsPeriod) {
    std::vector<double> train;
    for (int i = 0; i < 20; ++i)
        train.push_back(1.005 + 0.1 * i);
    const LagRows lags{25};
    const std::vector<double> a = Autocorrelogram(train, 0.01, lags);
    const std::vector<double> x = lags.positions(0.01);
    ASSERT_EQ(a.size(), 50u);
    for (int lag = -24; lag <= 25; ++lag) {
        SCOPED_TRACE(lag);
        const double expected = lag % 10 == 0 ? (20.0 - std::abs(lag) / 10) / 20.0 : 0.0;
        EXPECT_DOUBLE_EQ(ValueAt(a, x, lag * 0.01), expected);
    }
}

// Two spikes less than half a bin apart add two pairs at lag 0 to the n spikes with
// themselves; everything is over that count. A unit without spikes is all zeros.
TEST(Curves, AutocorrelogramIsNormalisedByItsLagZeroCount) {
    const LagRows lags{2};
    const std::vector<double> x = lags.positions(0.01);
    const std::vector<double> a =
        Autocorrelogram(std::vector<double>{1.0, 1.004, 1.02}, 0.01, lags);
    // Pairs: (1, 1.004) at lag 0, (1.004, 1.02) at lag 2 (1.6 bins), (1, 1.02) at lag 2.
    EXPECT_DOUBLE_EQ(ValueAt(a, x, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(ValueAt(a, x, 0.02), 2.0 / 5.0);
    EXPECT_DOUBLE_EQ(ValueAt(a, x, -0.01), 0.0);
    EXPECT_DOUBLE_EQ(ValueAt(a, x, 0.01), 0.0);
    EXPECT_EQ(Autocorrelogram({}, 0.01, lags), std::vector<double>(4, 0.0));
}

// Locked 30 ms after each of three stimuli, plus one spike 50 ms before the second: one spike
// per stimulus at lag +3, a third of one at lag -5; spikes beyond the lags are left out.
TEST(Curves, AUnitLockedToTheStimulusPeaksAtItsLatency) {
    const std::vector<double> st1{1.0, 2.0, 3.0};
    const std::vector<double> spikes{1.03, 1.95, 2.03, 2.5, 3.03};
    const LagRows lags{6};
    const std::vector<double> c = StimulusCorrelogram(spikes, st1, 0.01, lags);
    const std::vector<double> x = lags.positions(0.01);
    for (int lag = -5; lag <= 6; ++lag) {
        SCOPED_TRACE(lag);
        const double expected = lag == 3 ? 1.0 : lag == -5 ? 1.0 / 3 : 0.0;
        EXPECT_DOUBLE_EQ(ValueAt(c, x, lag * 0.01), expected);
    }
    EXPECT_EQ(StimulusCorrelogram(spikes, {}, 0.01, lags), std::vector<double>(12, 0.0));
}

// Intervals of 10, 20, 20 and 30 ms, in 10-ms steps from 0 to 40 ms.
TEST(Curves, TheIsiHistogramOfAKnownTrainCountsEachInterval) {
    const std::vector<double> train{0.5, 0.51, 0.53, 0.55, 0.58};
    const CentredBins bins(0.0, 10.0, 40.0);
    EXPECT_EQ(IntervalHistogram(train, bins), (std::vector<double>{1, 2, 1, 0}));
    EXPECT_EQ(IntervalHistogram(std::vector<double>{0.5}, bins), (std::vector<double>(4, 0.0)));
}

// Intervals 0.1, 0.05, 0.05 s and a double spike: rates 10, 20, 20 Hz and no finite rate.
TEST(Curves, TheRateHistogramCountsOneOverEachInterval) {
    const std::vector<double> train{1.0, 1.1, 1.15, 1.2, 1.2};
    const CentredBins bins(0.0, 5.0, 25.0); // 5, 10, 15, 20, 25 Hz
    EXPECT_EQ(RateHistogram(train, bins), (std::vector<double>{0, 1, 0, 2, 0}));
}

// Half-second bins centred on 0.5, 1, 1.5, 2 s from a start at 0: counts over 0.5 s.
TEST(Curves, TheRateCurveIsSpikesPerSecondPerBin) {
    const std::vector<double> train{0.3, 0.6, 0.7, 1.1, 1.3, 1.4, 2.2, 2.4, 5.0};
    const CentredBins bins(0.0, 0.5, 2.0);
    EXPECT_EQ(FiringRateCurve(train, bins), (std::vector<double>{6, 2, 4, 2}));
}

// Intervals 0.1, 0.1, 0.2 and 0.3 s in 0.1-s bins: two of four end in the first bin, one of
// the two left in the second, the last one in the third.
TEST(Curves, TheHazardIsTheRateOfEndingGivenTheSilenceSoFar) {
    const std::vector<double> train{0.0, 0.1, 0.2, 0.4, 0.7};
    const CentredBins bins(0.0, 0.1, 0.4); // 0.1, 0.2, 0.3, 0.4 s
    const std::vector<double> h = IntervalHazard(train, bins);
    ASSERT_EQ(h.size(), 4u);
    EXPECT_DOUBLE_EQ(h[0], 2 / (0.1 * 4));
    EXPECT_DOUBLE_EQ(h[1], 1 / (0.1 * 2));
    EXPECT_DOUBLE_EQ(h[2], 1 / (0.1 * 1));
    EXPECT_EQ(h[3], 0.0); // no interval reaches 0.35 s
    EXPECT_EQ(IntervalHazard(std::vector<double>{}, bins), std::vector<double>(4, 0.0));
}

TEST(Curves, PooledIntervalQuantile) {
    const std::vector<std::vector<double>> units{{0, 1, 3}, {10, 10.5}, {}, {4, 8, 14}};
    // Intervals 1, 2, 0.5, 4, 6: the fifth of five for 0.99, the third for 0.5.
    EXPECT_DOUBLE_EQ(PooledIntervalQuantile(units, 0.99), 6.0);
    EXPECT_DOUBLE_EQ(PooledIntervalQuantile(units, 0.5), 2.0);
    EXPECT_EQ(PooledIntervalQuantile({{1.0}, {}}, 0.99), 0.0);
}
