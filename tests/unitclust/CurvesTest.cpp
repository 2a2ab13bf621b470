#include "Curves.h"
#include "CurveBins.h"
#include "KmeansFeatures.h"

#include "exchange/TimeTicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

using namespace quorvex;
using namespace quorvex::unitclust;

namespace {

std::vector<long long> Ticks(const std::vector<double>& seconds) {
    return GridTimes(seconds);
}

// The curve value at the row whose browser position is x (row q drawn at positions[q - 1]).
double ValueAt(const std::vector<double>& curve, const std::vector<double>& positions, double x) {
    for (std::size_t q = 0; q < positions.size(); ++q)
        if (std::abs(positions[q] - x) < 1e-9) return curve.at(q);
    ADD_FAILURE() << "no row at " << x;
    return std::nan("");
}

std::vector<double> Poisson(double rate, double duration, unsigned seed) {
    std::mt19937 engine(seed);
    std::exponential_distribution<double> gap(rate);
    std::vector<double> t;
    for (double x = gap(engine); x < duration; x += gap(engine))
        t.push_back(std::round(x * 1e4) / 1e4); // four decimals, as acquisition writes them
    return t;
}

double MeanOutsideLagZero(const std::vector<double>& curve, const LagRows& lags) {
    double sum = 0.0;
    for (int lag = 1 - lags.maxLag; lag <= lags.maxLag; ++lag)
        if (lag != 0) sum += curve[static_cast<std::size_t>(lags.rowOfLag(lag))];
    return sum / (lags.rows() - 1);
}

} // namespace

TEST(CurveBins, RowsCoverStartToStopEachValueOnce) {
    // 0 .. 20 in steps of 5, and 0 .. 22 where the last row is the narrower rest.
    const RangeRows even(0, 5, 20);
    ASSERT_EQ(even.rows(), 4);
    struct Case {
        long long v;
        int row;
    };
    const Case cases[] = {{-1, -1}, {0, 0}, {1, 0}, {4, 0}, {5, 1}, {15, 3}, {19, 3}, {20, 3},
                          {21, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(even.rowOf(c.v), c.row) << c.v;
    const RangeRows rest(0, 5, 22);
    ASSERT_EQ(rest.rows(), 5);
    EXPECT_EQ(rest.rowOf(20), 4);
    EXPECT_EQ(rest.rowOf(22), 4);
    EXPECT_EQ(rest.rowOf(23), -1);
    EXPECT_EQ(rest.width(3), 5);
    EXPECT_EQ(rest.width(4), 2);
    // Negative starts and empty ranges.
    EXPECT_EQ(RangeRows(-10, 5, 0).rowOf(-5), 1);
    EXPECT_EQ(RangeRows::Count(0, 5, 0), 0);
    EXPECT_EQ(RangeRows::Count(0, 0, 10), 0);
    EXPECT_EQ(RangeRows::Count(3, 5, 4), 1);
    EXPECT_EQ(UpperEdges(10.0, 0.5, 4), (std::vector<double>{10.5, 11.0, 11.5, 12.0}));
}

TEST(CurveBins, LagsAreSymmetricAndRowQIsLagQMinusL) {
    const LagOfDifference lagOf(10);
    struct Case {
        long long d, lag;
    };
    const Case cases[] = {{0, 0}, {4, 0}, {5, 1}, {-5, -1}, {14, 1}, {15, 2}, {-15, -2}, {-4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lagOf(c.d), c.lag) << c.d;
    const LagRows lags{3};
    EXPECT_EQ(lags.rows(), 6);
    EXPECT_EQ(lags.rowOfLag(-3), -1); // lag -L has no row
    EXPECT_EQ(lags.rowOfLag(4), -1);
    const std::vector<double> x = lags.positions(0.01);
    for (int q = 1; q <= 6; ++q) {
        EXPECT_NEAR(x[q - 1], (q - 3) * 0.01, 1e-15);
        EXPECT_EQ(lags.rowOfLag(q - 3), q - 1);
    }
    EXPECT_TRUE(LagOfDifference::Within(24, 10, 2));
    EXPECT_FALSE(LagOfDifference::Within(25, 10, 2));
}

// Poisson trains are 1 at every lag whatever their rate, so rate no longer decides the
// classes; a refractory unit dips, a periodic one peaks at its period.
TEST(Curves, TheAutocorrelogramComparesRhythmNotRate) {
    const double duration = 600.0;
    const long long recording = TimeTicks(duration);
    const LagRows lags{50};
    const long long bin = TimeTicks(0.002);
    for (const double rate : {5.0, 50.0}) {
        SCOPED_TRACE(rate);
        const std::vector<double> a =
            Autocorrelogram(Ticks(Poisson(rate, duration, 11)), bin, lags, recording);
        EXPECT_NEAR(MeanOutsideLagZero(a, lags), 1.0, 0.05);
    }
    // Refractory: every interval at least 20 ms, so lags up to 10 bins are empty.
    std::vector<double> refractory;
    for (const double x : Poisson(30.0, duration, 12))
        if (refractory.empty() || x - refractory.back() >= 0.02) refractory.push_back(x);
    const std::vector<double> r = Autocorrelogram(Ticks(refractory), bin, lags, recording);
    for (int lag = 1; lag < 10; ++lag)
        EXPECT_EQ(r[static_cast<std::size_t>(lags.rowOfLag(lag))], 0.0) << lag;
    EXPECT_NEAR(r[static_cast<std::size_t>(lags.rowOfLag(40))], 1.0, 0.25);
    // Every 0.05 s over the whole recording: pairs only at multiples of 25 bins.
    std::vector<double> periodic;
    for (int i = 0; i < 12000; ++i)
        periodic.push_back(0.0125 + 0.05 * i);
    const std::vector<double> p = Autocorrelogram(Ticks(periodic), bin, lags, recording);
    EXPECT_GT(p[static_cast<std::size_t>(lags.rowOfLag(25))], 20.0);
    EXPECT_EQ(p[static_cast<std::size_t>(lags.rowOfLag(12))], 0.0);
    EXPECT_EQ(Autocorrelogram({}, bin, lags, recording), std::vector<double>(100, 0.0));
    EXPECT_EQ(Autocorrelogram(Ticks({3.0}), bin, lags, recording), std::vector<double>(100, 0.0));
}

// Three spikes over a 10-s recording in 0.01-s bins: the counts over n (n - 1) / T^2 times
// the area of T - |d| over the lag's bin.
TEST(Curves, TheAutocorrelogramScaleIsThePoissonExpectation) {
    const LagRows lags{2};
    const double t = 10.0;
    const std::vector<double> a = Autocorrelogram(Ticks({1.0, 1.004, 1.02}), TimeTicks(0.01),
                                                  lags, TimeTicks(t));
    const std::vector<double> x = lags.positions(0.01);
    const double perArea = 6.0 / (t * t);
    // Lag 2 (0.015 .. 0.025 s): (1.004, 1.02) and (1, 1.02).
    EXPECT_NEAR(ValueAt(a, x, 0.02), 2.0 / (perArea * 0.01 * (t - 0.02)), 1e-9);
    EXPECT_NEAR(ValueAt(a, x, -0.01), 0.0, 0.0);
    // Lag 0: the pair 4 ms apart in both orders, over the area of |d| < 5 ms.
    EXPECT_NEAR(ValueAt(a, x, 0.0), 2.0 / (perArea * (0.01 * t - 0.01 * 0.01 / 4)), 1e-9);
}

// Locked 30 ms after each of three stimuli, plus one spike 50 ms before the second: one spike
// per stimulus at lag +3, a third of one at lag -5; spikes beyond the lags are left out.
TEST(Curves, AUnitLockedToTheStimulusPeaksAtItsLatency) {
    const std::vector<long long> st1 = Ticks({1.0, 2.0, 3.0});
    const std::vector<long long> spikes = Ticks({1.03, 1.95, 2.03, 2.5, 3.03});
    const LagRows lags{6};
    const std::vector<double> c = StimulusCorrelogram(spikes, st1, TimeTicks(0.01), lags);
    const std::vector<double> x = lags.positions(0.01);
    for (int lag = -5; lag <= 6; ++lag) {
        SCOPED_TRACE(lag);
        const double expected = lag == 3 ? 1.0 : lag == -5 ? 1.0 / 3 : 0.0;
        EXPECT_DOUBLE_EQ(ValueAt(c, x, lag * 0.01), expected);
    }
    EXPECT_EQ(StimulusCorrelogram(spikes, {}, TimeTicks(0.01), lags),
              std::vector<double>(12, 0.0));
}

// 0 .. 20 ms in 5-ms steps: intervals of 0.2, 1 and 2.4 ms are in the first row, 20 ms in the
// last, 20.1 ms in none; every interval inside the range is counted once.
TEST(Curves, TheIsiHistogramCountsEveryIntervalOfTheRangeOnce) {
    const std::vector<double> train{1.0, 1.0002, 1.0012, 1.0036, 1.0086, 1.0286, 1.0487};
    const RangeRows rows(0, TimeTicks(5.0), TimeTicks(20.0)); // nano-millisecond grid
    EXPECT_EQ(IntervalHistogram(Ticks(train), rows), (std::vector<double>{3, 1, 0, 1}));
    EXPECT_EQ(IntervalHistogram(Ticks({0.5}), rows), (std::vector<double>(4, 0.0)));
}

// Intervals 0.1, 0.05, 0.05 s and a double spike: rates 10, 20, 20 Hz and no finite rate;
// 20 Hz is the upper end of the range and still counted.
TEST(Curves, TheRateHistogramCountsOneOverEachInterval) {
    const std::vector<double> train{1.0, 1.1, 1.15, 1.2, 1.2};
    const RangeRows rows(TimeTicks(5.0), TimeTicks(5.0), TimeTicks(20.0)); // 5-10, 10-15, 15-20
    EXPECT_EQ(RateHistogram(Ticks(train), rows), (std::vector<double>{0, 1, 2}));
    const RangeRows low(TimeTicks(0.0), TimeTicks(5.0), TimeTicks(15.0));
    EXPECT_EQ(RateHistogram(Ticks(train), low), (std::vector<double>{0, 0, 1}));
}

// 10 .. 12 s in 0.5-s bins: 10.1 s is in the first row, 12 s in the last, 12.2 s in none; a
// last row of 0.3 s divides by its own width.
TEST(Curves, TheRateCurveCountsEverySpikeOfTheRangeOnce) {
    const std::vector<double> train{9.9, 10.0, 10.1, 10.5, 11.2, 12.0, 12.2};
    const RangeRows rows(TimeTicks(10.0), TimeTicks(0.5), TimeTicks(12.0));
    EXPECT_EQ(FiringRateCurve(Ticks(train), rows), (std::vector<double>{4, 2, 2, 2}));
    const RangeRows rest(TimeTicks(10.0), TimeTicks(0.5), TimeTicks(11.3));
    const std::vector<double> r = FiringRateCurve(Ticks(train), rest);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_DOUBLE_EQ(r[2], 1 / 0.3);
}

// Intervals 0.1, 0.1, 0.2 and 0.3 s in 0.1-s rows from 0 to 0.4 s: both 0.1-s intervals end
// in the second row (an edge opens the next row) of the four that reach it, and so on.
TEST(Curves, TheHazardIsTheRateOfEndingGivenTheSilenceSoFar) {
    const std::vector<long long> train = Ticks({0.0, 0.1, 0.2, 0.4, 0.7});
    const RangeRows rows(0, TimeTicks(0.1), TimeTicks(0.4));
    const std::vector<double> h = IntervalHazard(train, rows);
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0], 0.0);
    EXPECT_DOUBLE_EQ(h[1], 2 / (0.1 * 4));
    EXPECT_DOUBLE_EQ(h[2], 1 / (0.1 * 2));
    EXPECT_DOUBLE_EQ(h[3], 1 / (0.1 * 1));
    // An interval past the range is at risk in every row and ends in none.
    const std::vector<double> longer = IntervalHazard(Ticks({0.0, 0.1, 0.9}), rows);
    EXPECT_DOUBLE_EQ(longer[1], 1 / (0.1 * 2));
    EXPECT_EQ(longer[2], 0.0);
    EXPECT_EQ(IntervalHazard({}, rows), std::vector<double>(4, 0.0));
}

// Each unit's hazard is trusted as far as its 50 longest intervals reach (half its intervals
// for a small unit); the curve ends at the median of that over the units.
TEST(Curves, TheHazardEndsWhereTheUnitsStillHaveEnoughIntervals) {
    auto train = [](const std::vector<long long>& intervals) {
        std::vector<long long> t{0};
        for (const long long d : intervals)
            t.push_back(t.back() + d);
        return t;
    };
    // 200 intervals 1 .. 200: the 50th longest is 151.
    std::vector<long long> ramp(200);
    std::iota(ramp.begin(), ramp.end(), 1);
    // 10 intervals 10 .. 100: half of them, the 5th longest, is 60.
    std::vector<long long> few;
    for (int i = 1; i <= 10; ++i)
        few.push_back(10 * i);
    // One unit with a huge silence does not stretch the curve.
    std::vector<long long> silent(200, 5);
    silent.back() = 1000000;
    EXPECT_EQ(HazardEnd({train(ramp)}), 151);
    EXPECT_EQ(HazardEnd({train(few)}), 60);
    EXPECT_EQ(HazardEnd({train(ramp), train(few), train(silent)}), 60);
    EXPECT_EQ(HazardEnd({train(ramp), train(few), train(silent), train(ramp)}), 151);
    EXPECT_EQ(HazardEnd({{}, {5}}), 0);
}

TEST(KmeansFeatures, NormalisationScalesEachCurveAndHidesLagZero) {
    UnitCurves c;
    c.r = 4;
    c.col = 3;
    c.values = {1, 2, 3, 2, /**/ 10, 20, 30, 20, /**/ 0, 0, 0, 0};
    const KmeansFeatures none = FeaturesOf(c, CurveNormalisation::None);
    EXPECT_EQ(none.dim, 4);
    EXPECT_EQ(none.values, c.values);
    const KmeansFeatures peak = FeaturesOf(c, CurveNormalisation::Peak);
    EXPECT_EQ(std::vector<double>(peak.values.begin(), peak.values.begin() + 4),
              std::vector<double>(peak.values.begin() + 4, peak.values.begin() + 8));
    EXPECT_DOUBLE_EQ(peak.values[2], 1.0);
    const KmeansFeatures area = FeaturesOf(c, CurveNormalisation::Area);
    EXPECT_DOUBLE_EQ(area.values[0] + area.values[1] + area.values[2] + area.values[3], 1.0);
    const KmeansFeatures z = FeaturesOf(c, CurveNormalisation::ZScore);
    double mean = 0, squares = 0;
    for (int i = 4; i < 8; ++i)
        mean += z.values[i] / 4;
    for (int i = 4; i < 8; ++i)
        squares += (z.values[i] - mean) * (z.values[i] - mean) / 4;
    EXPECT_NEAR(mean, 0.0, 1e-12);
    EXPECT_NEAR(squares, 1.0, 1e-12);
    // A silent unit has no shape and stays all zero under every scaling.
    for (const CurveNormalisation n : kNormalisations) {
        const KmeansFeatures f = FeaturesOf(c, n);
        EXPECT_EQ(std::vector<double>(f.values.begin() + 8, f.values.end()),
                  std::vector<double>(4, 0.0))
            << NormalisationName(n);
    }
    c.hiddenRow = 1;
    const KmeansFeatures hidden = FeaturesOf(c, CurveNormalisation::None);
    EXPECT_EQ(hidden.dim, 3);
    EXPECT_EQ(hidden.values, (std::vector<double>{1, 3, 2, 10, 30, 20, 0, 0, 0}));
}

TEST(KmeansFeatures, TheNormalisationIsNamedOrRefused) {
    struct Case {
        const char* text;
        CurveNormalisation n;
    };
    const Case good[] = {{"none", CurveNormalisation::None},     {"Peak", CurveNormalisation::Peak},
                         {"area", CurveNormalisation::Area},     {"z-score", CurveNormalisation::ZScore},
                         {"zscore", CurveNormalisation::ZScore}, {"Z score", CurveNormalisation::ZScore}};
    for (const Case& c : good)
        EXPECT_EQ(ChooseNormalisation(std::string(c.text)), c.n) << c.text;
    EXPECT_EQ(ChooseNormalisation(std::nullopt), CurveNormalisation::None);
    for (const CurveNormalisation n : kNormalisations)
        EXPECT_EQ(ParseNormalisation(NormalisationName(n)), n);
    for (const char* bad : {"", "shape", "peak=1", "z/score", "1"}) {
        try {
            ChooseNormalisation(std::string(bad));
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("QUORVEX_NORMALISATION"), std::string::npos) << what;
            EXPECT_NE(what.find("none, peak, area, z-score"), std::string::npos) << what;
        }
    }
}
