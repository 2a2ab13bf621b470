#include "ConditionedSpikes.h"
#include "exchange/TimeTicks.h"

#include "SpikeRates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

using namespace quorvex;
using quorvex::testing::Columns;
using quorvex::testing::RatesOf;

namespace {

// A data set holding the given unit columns (unit u = units[u - 1]) and stimulus records.
DataSet DataWith(const std::vector<std::vector<double>>& units,
                 const std::vector<StimRecord>& stim = {}) {
    DataSet data;
    for (std::size_t u = 0; u < units.size(); ++u)
        data.SpikeTimes[u + 1] = units[u];
    data.UnitCount = static_cast<int>(units.size());
    data.StimTable = stim;
    return data;
}

// The correlate step exactly as defined: every conditioned spike against every spike of
// every later column, then against every first record of a stimulus event.
long long LiteralCorrelated(const std::vector<std::vector<double>>& columns,
                            const std::vector<StimRecord>& stim) {
    long long correlated = 0;
    for (std::size_t c = 1; c < columns.size(); ++c)
        for (double t : columns[c]) {
            int m = 0;
            for (std::size_t later = c + 1; later < columns.size(); ++later)
                for (double t2 : columns[later])
                    if (std::llabs(TimeTicks(t) - TimeTicks(t2)) < kCoincidenceTicks) ++m;
            if (m < 2) continue;
            for (std::size_t j = 0; j < stim.size(); j += 2) {
                const long long delay = TimeTicks(t) - TimeTicks(stim[j].Time);
                if (kShortestDelayTicks < delay && delay < kLongestDelayTicks) ++correlated;
            }
        }
    return correlated;
}

} // namespace

TEST(ComputeRates, RateIsTheInverseIntervalToTheNextSpikeAndZeroForTheLast) {
    const DataSet data = DataWith({{1.00, 1.02, 1.05}, {3.5}, {}});
    RateMatrix rates;
    ComputeRates(data, rates);
    ASSERT_EQ(rates[1].size(), 3u);
    EXPECT_DOUBLE_EQ(rates[1][0], 50.0);
    EXPECT_NEAR(rates[1][1], 100.0 / 3.0, 1e-9);
    EXPECT_EQ(rates[1][2], 0.0);
    ASSERT_EQ(rates[2].size(), 1u);
    EXPECT_EQ(rates[2][0], 0.0); // a unit's only spike
    EXPECT_TRUE(rates[3].empty());
}

TEST(ComputeRates, EqualConsecutiveTimesGiveAnInfiniteRateThatNoWindowHolds) {
    // A zero interval used to end the whole analysis; the other spikes still count.
    const DataSet data = DataWith({{1.00, 1.00, 1.02, 1.05}});
    RateMatrix rates;
    ComputeRates(data, rates);
    EXPECT_TRUE(std::isinf(rates[1][0]) && rates[1][0] > 0);
    const ConditionedPassOutcome wide = ConditionedPass(data, rates, 2147483647, 0);
    EXPECT_EQ(wide.columns, 1);
    EXPECT_EQ(wide.times[1], (std::vector<double>{1.00, 1.02})); // not 1.05 (0 Hz)
}

TEST(ConditionedPass, SelectsOpenWindowsAndCompactsUnitsInOrder) {
    struct Case {
        int max, min;
        std::vector<std::vector<double>> expected; // compacted columns
    } cases[] = {
        {60, 40, {{1.00}, {7.00}}},       // 50 Hz only; unit 2 has none
        {20, 0, {}},                      // the last spike's 0 is not above 0
        {50, 40, {}},                     // exactly 50 Hz lies on the bound
        {51, 33, {{1.00, 1.02}, {7.00}}}, // 50 and 33.3 Hz
        {1000, 0, {{1.00, 1.02}, {5.00}, {7.00}}},
    };
    // Unit 1: 50, 33.3, 0 Hz; unit 2: 0 Hz; unit 3: 200 Hz, 0 Hz; unit 4: 50, 0 Hz.
    for (const Case& c : cases) {
        const DataSet data = DataWith({{1.00, 1.02, 1.05}, {4.0}, {5.000, 5.005}, {7.00, 7.02}});
        const ConditionedPassOutcome outcome = ConditionedPass(data, RatesOf(data), c.max, c.min);
        SCOPED_TRACE(::testing::Message() << c.max << "-" << c.min);
        EXPECT_EQ(outcome.columns, static_cast<int>(c.expected.size()));
        EXPECT_EQ(outcome.times, Columns(c.expected));
        EXPECT_EQ(outcome.correlated, 0); // no stimulus
    }
}

TEST(ConditionedPass, AWindowWithoutSpikesHasNoColumnsAndTheCoincidenceExample) {
    // Spikes at 2.000, 2.003, 2.004 s in three units, 40 Hz each; the event's first record at
    // 1.900 s, its second at 1.950 s (second records are never used).
    const DataSet data = DataWith({{2.000, 2.025}, {2.003, 2.028}, {2.004, 2.029}, {9.0}},
                                  {{1.900, 100}, {1.950, 200}});
    RateMatrix rates;
    ComputeRates(data, rates);
    ASSERT_EQ(ConditionedPass(data, rates, 1000, 0).times.size(), 4u); // unit 4's rate is 0
    const ConditionedPassOutcome none = ConditionedPass(data, rates, 2000, 1000);
    EXPECT_EQ(none.columns, 0);
    EXPECT_EQ(none.times.size(), 1u);
    const ConditionedPassOutcome outcome = ConditionedPass(data, rates, 41, 39);
    EXPECT_EQ(outcome.columns, 3);
    EXPECT_EQ(outcome.times.size(), 4u);
    EXPECT_EQ(outcome.correlated, 1); // only column 1's spike; column 2's has one later match
}

TEST(CountCorrelatedSpikes, BoundsAreStrictAndEachFollowingStimulusCounts) {
    const std::vector<StimRecord> stimAt1900 = {{1.900, 100}, {1.950, 200}};
    struct Case {
        const char* what;
        std::vector<std::vector<double>> columns;
        std::vector<StimRecord> stim;
        long long expected;
    } cases[] = {
        {"the example", {{2.000}, {2.003}, {2.004}}, stimAt1900, 1},
        {"exactly 5 ms apart", {{2.000}, {2.003}, {2.005}}, stimAt1900, 0},
        {"just under 5 ms", {{2.000}, {2.003}, {2.0049}}, stimAt1900, 1},
        {"coincidence before as well as after", {{2.000}, {1.996}, {2.004}}, stimAt1900, 1},
        {"delay exactly 30 ms", {{1.930}, {1.931}, {1.932}}, stimAt1900, 0},
        {"delay just over 30 ms", {{1.9301}, {1.931}, {1.932}}, stimAt1900, 1},
        {"delay exactly 130 ms", {{2.030}, {2.031}, {2.032}}, stimAt1900, 0},
        {"delay just under 130 ms", {{2.0299}, {2.031}, {2.032}}, stimAt1900, 1},
        // The coinciding spikes themselves may lie up to 5 ms outside the delay range.
        {"coincidences just before 30 ms", {{1.9305}, {1.9256}, {1.9257}}, stimAt1900, 1},
        {"coincidences just after 130 ms", {{2.0295}, {2.0344}, {2.0343}}, stimAt1900, 1},
        {"only the second record in range",
         {{2.000}, {2.003}, {2.004}},
         {{1.5, 100}, {1.900, 200}},
         0},
        {"three events in range",
         {{2.000}, {2.003}, {2.004}},
         {{1.88, 100}, {1.881, 200}, {1.90, 100}, {1.901, 200}, {1.95, 100}, {1.951, 200}},
         3},
        {"no stimulus", {{2.000}, {2.003}, {2.004}}, {}, 0},
        // Column 1 has two later matches, column 2 one, column 3 none; two spikes of one
        // later column count twice.
        {"same column twice", {{2.000}, {2.002, 2.004}}, stimAt1900, 1},
        {"spikes of the own column do not count", {{2.000, 2.001, 2.002}, {2.003}}, stimAt1900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto columns = Columns(c.columns);
        EXPECT_EQ(CountCorrelatedSpikes(columns, c.stim), c.expected);
        EXPECT_EQ(LiteralCorrelated(columns, c.stim), c.expected);
    }
}

TEST(CountCorrelatedSpikes, MatchesTheLiteralCountOnRandomSets) {
    // Times on a 1-ms grid, so spikes exactly 5 ms apart and delays of exactly 30 and 130 ms
    // are frequent; columns are shuffled because the count may not depend on their order.
    std::mt19937 rng(7);
    int nonZero = 0, onBound = 0;
    for (int round = 0; round < 400; ++round) {
        const int columnCount = std::uniform_int_distribution<int>(0, 7)(rng);
        const int span = std::uniform_int_distribution<int>(20, 400)(rng); // ms
        std::uniform_int_distribution<int> ms(1, span);
        std::vector<std::vector<double>> columns(static_cast<std::size_t>(columnCount) + 1);
        for (std::size_t c = 1; c < columns.size(); ++c) {
            const int n = std::uniform_int_distribution<int>(0, 30)(rng);
            for (int k = 0; k < n; ++k)
                columns[c].push_back(ms(rng) / 1000.0);
        }
        std::vector<StimRecord> stim;
        const int events = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int k = 0; k < events; ++k) {
            const double t = ms(rng) / 1000.0;
            stim.push_back({t, 100});
            stim.push_back({t + ms(rng) / 1000.0, 200});
        }
        // Place some spikes right on the bounds of a stimulus and of each other.
        if (!stim.empty() && columnCount > 0) {
            columns[1].push_back(stim[0].Time + 0.030);
            columns[1].push_back(stim[0].Time + 0.130);
            for (std::size_t c = 2; c < columns.size(); ++c)
                columns[c].push_back(stim[0].Time + 0.030 + 0.005 * static_cast<double>(c % 2));
            onBound++;
        }
        const long long expected = LiteralCorrelated(columns, stim);
        EXPECT_EQ(CountCorrelatedSpikes(columns, stim), expected) << "round " << round;
        nonZero += expected > 0;
    }
    // The comparison only means something when many sets do have correlated spikes.
    EXPECT_GT(nonZero, 100);
    EXPECT_GT(onBound, 100);
}

TEST(CountCorrelatedSpikes, MatchesTheLiteralCountOverALongRecording) {
    // Enough spikes for the sweep to run over many slabs and drop spikes behind its window.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> ms(1, 40000);
    std::vector<std::vector<double>> columns(13);
    for (std::size_t c = 1; c < columns.size(); ++c) {
        for (int k = 0; k < 1000; ++k)
            columns[c].push_back(ms(rng) / 1000.0);
        std::sort(columns[c].begin(), columns[c].end());
    }
    std::vector<StimRecord> stim;
    for (int k = 0; k < 400; ++k)
        stim.push_back({0.1 * k + 0.05 * (k % 2), 100.0 * (1 + k % 2)});
    const long long expected = LiteralCorrelated(columns, stim);
    EXPECT_GT(expected, 100);
    EXPECT_EQ(CountCorrelatedSpikes(columns, stim), expected);
}

TEST(ConditionedReportLine, FieldsAreCutToTheirWidths) {
    struct Case {
        int max, min;
        long long correlated;
        int columns;
        const char* expected;
    } cases[] = {
        {20, 0, 0, 0, "20-0[Hz]                     0                        0    "},
        {500, 480, 12, 345, "500-480[Hz]                  12                       345   "},
        {60, 40, 123456, 12, "60-40[Hz]                    123456                   12    "},
        {60, 40, 1234567, 123456, "60-40[Hz]                    123456                   123456"},
        {1000000, 999990, 3, 5, "1000000-999                  3                        5    "},
    };
    for (const Case& c : cases) {
        const std::string line = ConditionedReportLine(c.max, c.min, c.correlated, c.columns);
        EXPECT_EQ(line, c.expected);
        EXPECT_EQ(line.size(), c.columns < 10 ? 59u : 60u) << line;
    }
}

TEST(SweepWindows, TwentyFiveWindowsAndTheLastOneStays) {
    // Units at 490, 10, 250 and 495 Hz: bands 480-500, 0-20, 240-260 and 480-500 again.
    std::vector<std::vector<double>> units;
    for (int hz : {490, 10, 250, 495})
        units.push_back({1.0, 1.0 + 1.0 / hz});
    const DataSet data = DataWith(units);
    const SweepOutcome sweep = SweepWindows(data, RatesOf(data));
    const std::vector<std::string> lines = SweepReportLines(sweep);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines.front().rfind("20-0[Hz]   ", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back().rfind("500-480[Hz]", 0), 0u) << lines.back();
    EXPECT_EQ(lines[1].rfind("40-20[Hz]  ", 0), 0u) << lines[1];
    EXPECT_EQ(lines.front(), ConditionedReportLine(20, 0, 0, 1));
    EXPECT_EQ(lines[12], ConditionedReportLine(260, 240, 0, 1));
    EXPECT_EQ(lines.back(), ConditionedReportLine(500, 480, 0, 2));
    EXPECT_EQ(sweep.lastTimes, Columns({{1.0}, {1.0}})); // units 1 and 4
}

TEST(SweepWindows, EachWindowMatchesAPassOfItsOwn) {
    // The sweep refills one set of columns window after window: nothing of an earlier
    // window may show in a later one. Rates spread over the whole sweep, so columns come
    // and go between windows, and stimuli so the counts are not all 0.
    std::mt19937 rng(3);
    std::vector<std::vector<double>> units(40);
    for (std::vector<double>& unit : units) {
        double t = 0.0;
        for (int k = std::uniform_int_distribution<int>(0, 300)(rng); k > 0; --k) {
            // Rates from 5 to 505 Hz, times on a 10-us grid.
            t += std::round(1e5 / std::uniform_real_distribution<double>(5, 505)(rng)) / 1e5;
            unit.push_back(t);
        }
    }
    std::vector<StimRecord> stim;
    for (int k = 0; k < 200; ++k)
        stim.push_back({0.05 * k + 0.01 * (k % 2), 100.0 * (1 + k % 2)});
    const DataSet data = DataWith(units, stim);
    const RateMatrix rates = RatesOf(data);

    const SweepOutcome sweep = SweepWindows(data, rates);
    long long correlated = 0;
    int columnsChanged = 0;
    for (std::size_t i = 0; i < sweep.windows.size(); ++i) {
        const SweptWindow& w = sweep.windows[i];
        SCOPED_TRACE(::testing::Message() << w.window.maxVelocity << "-" << w.window.minVelocity);
        EXPECT_EQ(w.window.maxVelocity, SweepVelocityWindows()[i].maxVelocity);
        EXPECT_EQ(w.window.minVelocity, SweepVelocityWindows()[i].minVelocity);
        const ConditionedPassOutcome alone =
            ConditionedPass(data, rates, w.window.maxVelocity, w.window.minVelocity);
        EXPECT_EQ(w.columns, alone.columns);
        EXPECT_EQ(w.correlated, alone.correlated);
        if (i + 1 == sweep.windows.size()) {
            EXPECT_EQ(sweep.lastTimes, alone.times);
        }
        correlated += w.correlated;
        columnsChanged += i > 0 && w.columns != sweep.windows[i - 1].columns;
    }
    EXPECT_GT(correlated, 0);
    EXPECT_GT(columnsChanged, 5);
    EXPECT_GT(sweep.windows.back().columns, 0);
}
