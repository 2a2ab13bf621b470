// Values exactly on a row edge or half way between two lags go where the decimal values say,
// wherever in the recording they happen: the same interval must never land in different rows
// because binary rounding of its two times differed. Each kernel is checked on the smallest
// cases at several absolute times, then against a literal computation in whole numbers on
// random sets full of such ties.

#include "Curves.h"
#include "CurveBins.h"
#include "Psth.h"

#include "exchange/TimeTicks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace quorvex;
using namespace quorvex::unitclust;

namespace {

// Times as a spike file gives them: decimal text read into doubles.
double FromText(long long tenThousandths) {
    char text[64];
    std::snprintf(text, sizeof text, "%lld.%04lld", tenThousandths / 10000, tenThousandths % 10000);
    return std::strtod(text, nullptr);
}

std::vector<double> FromText(const std::vector<long long>& units) {
    std::vector<double> t;
    for (const long long u : units)
        t.push_back(FromText(u));
    return t;
}

std::vector<long long> Ticks(const std::vector<double>& seconds) {
    return GridTimes(seconds);
}

// Where the same pattern is placed: near 0, at 0.2 s and 1 s (which round differently in
// binary), and far into a long recording.
const double kOffsets[] = {0.2, 1.0, 3.7, 123.4567, 4000.1};

} // namespace

// Two spikes 2.5 ms apart, 1-ms bins: lags +-3 however far into the recording.
TEST(DecimalTies, AutocorrelogramHalvesGoAwayFromZero) {
    const LagRows lags{4};
    for (const double at : kOffsets) {
        SCOPED_TRACE(at);
        const std::vector<double> a = Autocorrelogram(
            Ticks({at, at + 0.0025}), TimeTicks(0.001), lags, TimeTicks(5000.0));
        for (int lag = -3; lag <= 4; ++lag) {
            const double v = a[static_cast<std::size_t>(lags.rowOfLag(lag))];
            if (std::abs(lag) == 3)
                EXPECT_GT(v, 0.0) << lag;
            else
                EXPECT_EQ(v, 0.0) << lag;
        }
    }
}

TEST(DecimalTies, StimulusCorrelogramHalvesGoAwayFromZero) {
    const LagRows lags{4};
    for (const double at : kOffsets) {
        SCOPED_TRACE(at);
        // 2.5 ms after the onset and 2.5 ms before the next one, 1 s later.
        const std::vector<double> c = StimulusCorrelogram(
            Ticks({at + 0.0025, at + 0.9975}), Ticks({at, at + 1.0}), TimeTicks(0.001), lags);
        EXPECT_EQ(c[static_cast<std::size_t>(lags.rowOfLag(3))], 0.5);
        EXPECT_EQ(c[static_cast<std::size_t>(lags.rowOfLag(-3))], 0.5);
        EXPECT_EQ(c[static_cast<std::size_t>(lags.rowOfLag(2))], 0.0);
    }
}

// 1 .. 5 ms in 1-ms steps: intervals of exactly 2 and 3 ms open their rows.
TEST(DecimalTies, IntervalsOnARowEdgeOpenTheRow) {
    const RangeRows rows(TimeTicks(1.0), TimeTicks(1.0), TimeTicks(5.0)); // ms grid
    for (const double at : kOffsets) {
        SCOPED_TRACE(at);
        EXPECT_EQ(IntervalHistogram(Ticks({at, at + 0.002, at + 0.005, at + 0.0075}), rows),
                  (std::vector<double>{0, 2, 1, 0})); // 2 and 2.5 ms in the row 2-3 ms, 3 ms
        EXPECT_EQ(IntervalHistogram(Ticks({at, at + 0.0025, at + 0.0075}), rows),
                  (std::vector<double>{0, 1, 0, 1})); // 2.5 ms, 5 ms (the closed end)
    }
}

// 1 .. 5 Hz in 1-Hz steps: intervals of 0.5 s and 0.25 s are exactly 2 and 4 Hz.
TEST(DecimalTies, RatesOnARowEdgeOpenTheRow) {
    const RangeRows rows(TimeTicks(1.0), TimeTicks(1.0), TimeTicks(5.0)); // Hz grid
    for (const double at : kOffsets) {
        SCOPED_TRACE(at);
        EXPECT_EQ(RateHistogram(Ticks({at, at + 0.5, at + 0.75}), rows),
                  (std::vector<double>{0, 1, 0, 1}));
        // 2.5 Hz (0.4 s) and 5 Hz (0.2 s, the closed end).
        EXPECT_EQ(RateHistogram(Ticks({at, at + 0.4, at + 0.6}), rows),
                  (std::vector<double>{0, 1, 0, 1}));
    }
}

TEST(DecimalTies, RateCurveAndHazardEdges) {
    for (const double at : {0.2, 1.0, 10.0, 4000.1}) {
        SCOPED_TRACE(at);
        // Rows of 0.1 s from `at`: 0.15, 0.25, 0.45 into it go to rows 1, 2 and 4; 0.1 and
        // 0.3 open rows 1 and 3.
        const RangeRows rows(TimeTicks(at), TimeTicks(0.1), TimeTicks(at + 0.5));
        const std::vector<double> r =
            FiringRateCurve(Ticks({at + 0.1, at + 0.15, at + 0.25, at + 0.3, at + 0.45}), rows);
        EXPECT_EQ(r, (std::vector<double>{0, 20, 10, 10, 10}));
        // Intervals of exactly 0.1 and 0.2 s open the rows 0.1-0.2 and 0.2-0.3 s.
        const RangeRows since(0, TimeTicks(0.1), TimeTicks(0.3));
        const std::vector<double> h = IntervalHazard(Ticks({at, at + 0.1, at + 0.3}), since);
        EXPECT_EQ(h[0], 0.0);
        EXPECT_DOUBLE_EQ(h[1], 1 / (0.1 * 2));
        EXPECT_DOUBLE_EQ(h[2], 1 / (0.1 * 1));
    }
}

// PSTH bins are centred on 0, 1, 2 ... ms: 2.5 ms after the onset is half way and goes up.
TEST(DecimalTies, PsthHalvesGoUp) {
    for (const double at : kOffsets) {
        SCOPED_TRACE(at);
        const std::vector<double> counts =
            SpikeCounts(std::vector<double>{at + 0.0025, at + 0.0035}, std::vector<double>{at},
                        0.0, 0.005, 0.001);
        EXPECT_EQ(counts, (std::vector<double>{0, 0, 0, 1, 1, 0}));
    }
}

// Random units on a 0.5-ms grid (half the intervals are half milliseconds), far into the
// recording, against the definitions computed in whole tenths of a millisecond.
TEST(DecimalTies, EveryKernelAgreesWithTheExactDecimalDefinitions) {
    std::mt19937 engine(19);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const long long start = std::uniform_int_distribution<long long>(0, 40000000)(engine);
        std::vector<long long> u; // tenths of a millisecond
        long long t = start;
        const int spikes = std::uniform_int_distribution<int>(2, 60)(engine);
        for (int i = 0; i < spikes; ++i) {
            t += 5 * std::uniform_int_distribution<long long>(0, 30)(engine);
            u.push_back(t);
        }
        std::vector<long long> onsets;
        for (long long s = start + 37; s < t; s += 5 * std::uniform_int_distribution<long long>(1, 60)(engine))
            onsets.push_back(s);
        const std::vector<long long> spikeTicks = Ticks(FromText(u));
        const std::vector<long long> onsetTicks = Ticks(FromText(onsets));

        // Correlograms: bin 1 ms (10 tenths), L = 8; lag k when (2k - 1) b <= 2|d| < (2k + 1) b.
        const long long b = 10;
        const LagRows lags{8};
        auto lagOf = [&](long long d) {
            const long long m = std::llabs(d);
            long long k = 0;
            while (!(2 * m < (2 * k + 1) * b))
                ++k;
            return d < 0 ? -k : k;
        };
        std::vector<double> pairs(16, 0.0);
        for (std::size_t i = 0; i < u.size(); ++i)
            for (std::size_t j = 0; j < u.size(); ++j)
                if (i != j)
                    if (const int row = lags.rowOfLag(lagOf(u[j] - u[i])); row >= 0) pairs[row] += 1;
        const std::vector<double> auto1 =
            Autocorrelogram(spikeTicks, TimeTicks(0.001), lags, TimeTicks(5000.0));
        // Over a 5000-s recording no lag bin reaches its end: the Poisson expectation is
        // n (n - 1) / T^2 x w (T - |lag| w), and w (T - w / 4) at lag 0.
        const double n = static_cast<double>(u.size()), w = 0.001, total = 5000.0;
        for (int lag = -7; lag <= 8; ++lag) {
            const double area = lag == 0 ? w * (total - w / 4) : w * (total - std::abs(lag) * w);
            const int row = lags.rowOfLag(lag);
            EXPECT_NEAR(auto1[row] * n * (n - 1) / (total * total) * area, pairs[row], 1e-6)
                << lag;
        }

        std::vector<double> cross(16, 0.0);
        for (const long long s : onsets)
            for (const long long x : u)
                if (const int row = lags.rowOfLag(lagOf(x - s)); row >= 0) cross[row] += 1;
        std::vector<double> crossGot = StimulusCorrelogram(spikeTicks, onsetTicks, TimeTicks(0.001), lags);
        for (double& v : crossGot)
            v *= static_cast<double>(onsets.size());
        for (int row = 0; row < 16; ++row)
            EXPECT_NEAR(crossGot[row], cross[row], 1e-9) << row;

        // ISI histogram, 0.5 .. 7.5 ms in 1-ms steps (tenths: 5 .. 75 by 10).
        std::vector<double> isi(7, 0.0);
        for (std::size_t i = 1; i < u.size(); ++i) {
            const long long d = u[i] - u[i - 1];
            for (int k = 0; k < 7; ++k)
                if (5 + 10 * k <= d && (d < 15 + 10 * k || (k == 6 && d <= 75))) isi[k] += 1;
        }
        EXPECT_EQ(IntervalHistogram(spikeTicks,
                                    RangeRows(TimeTicks(0.5), TimeTicks(1.0), TimeTicks(7.5))),
                  isi);

        // Rate histogram, 100 .. 2000 Hz in 100-Hz steps: rate 10000 / d (d in tenths of a
        // millisecond) >= edge exactly when 10000 >= edge x d.
        std::vector<double> rates(19, 0.0);
        for (std::size_t i = 1; i < u.size(); ++i) {
            const long long d = u[i] - u[i - 1];
            if (d == 0) continue;
            for (int k = 0; k < 19; ++k)
                if (10000 >= (100 + 100 * k) * d &&
                    (10000 < (200 + 100 * k) * d || (k == 18 && 10000 <= 2000 * d)))
                    rates[k] += 1;
        }
        EXPECT_EQ(RateHistogram(spikeTicks,
                                RangeRows(TimeTicks(100.0), TimeTicks(100.0), TimeTicks(2000.0))),
                  rates);

        // Rate curve from the first spike in 2.5-ms rows to the last spike.
        const long long first = u.front(), last = u.back();
        if (last > first) {
            const RangeRows rows(spikeTicks.front(), TimeTicks(0.0025), spikeTicks.back());
            std::vector<double> counts(static_cast<std::size_t>(rows.rows()), 0.0);
            for (const long long x : u) {
                const long long k = std::min<long long>((x - first) / 25, rows.rows() - 1);
                counts[static_cast<std::size_t>(k)] += 1;
            }
            const std::vector<double> rate = FiringRateCurve(spikeTicks, rows);
            for (int k = 0; k < rows.rows(); ++k)
                EXPECT_NEAR(rate[k] * static_cast<double>(rows.width(k)) / 1e9, counts[k], 1e-9) << k;
        }

        // PSTH, window 1 .. 11 ms after each onset, centres every 2 ms from the window start;
        // v = x - s - 1 ms, nearest centre, halves up, outer bins open.
        std::vector<double> psth(6, 0.0);
        for (const long long s : onsets)
            for (const long long x : u)
                if (x - s > 10 && x - s < 110) {
                    const long long v = x - s - 10;
                    long long k = 0;
                    while (k < 5 && 2 * v >= (2 * k + 1) * 20)
                        ++k;
                    psth[static_cast<std::size_t>(k)] += 1;
                }
        EXPECT_EQ(SpikeCounts(FromText(u), FromText(onsets), 0.001, 0.011, 0.002), psth);
    }
}
