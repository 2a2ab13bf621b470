/*
 * Tests how spike times are counted into population bins and how the response and its peak are
 * formed from them. LiteralBins is a brute-force reference. It turns each time into ticks with
 * TimeTicks and counts it in bin b only when the time lies strictly between that bin's two edges.
 * It skips column 0 and never fills the first bin. A table of edge cases and 200 random sets
 * compare CountPopulationBins with that reference, and the last tests feed
 * ComputePopulationResponse both raw and conditioned columns.
 */
#include "PopulationResponse.h"
#include "ConditionedSpikes.h"
#include "exchange/TimeTicks.h"

#include "SpikeRates.h"

#include <gtest/gtest.h>

#include <random>

using namespace quorvex;
using quorvex::testing::Columns;
using quorvex::testing::RatesOf;

namespace {

// Bin b counts the times t with (b - 1) x 5 ms < t < b x 5 ms, for b = 2..binCount.
std::vector<int> LiteralBins(const std::vector<std::vector<double>>& columns, int binCount) {
    // A negative binCount is clamped to an empty result instead of a bad size.
    std::vector<int> bins(static_cast<std::size_t>(std::max(binCount, 0)), 0);
    // b starts at 2, so index 0, the first bin, stays 0.
    for (int b = 2; b <= binCount; ++b)
        for (std::size_t c = 1; c < columns.size(); ++c)
            for (double t : columns[c]) {
                const long long tick = TimeTicks(t);
                // Both edges are strict, so a time exactly on an edge counts nowhere; 0.0123 s
                // lies between 10 and 15 ms, so b = 3, index 2.
                if ((b - 1) * kPopulationBinTicks < tick && tick < b * kPopulationBinTicks)
                    ++bins[static_cast<std::size_t>(b - 1)];
            }
    return bins;
}

} // namespace

TEST(CountPopulationBins, StrictBinsAndTheUncountedFirstBin) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> columns;
        int binCount;
        std::vector<int> expected;
    } cases[] = {
        {"0.0123 s in bin 3", {{0.0123}}, 4, {0, 0, 1, 0}},
        {"0.0030 s in bin 1 counts nowhere", {{0.0030}}, 4, {0, 0, 0, 0}},
        {"exactly 0.0100 s counts nowhere", {{0.0100}}, 4, {0, 0, 0, 0}},
        {"exactly 0.0150 s counts nowhere", {{0.0150}}, 4, {0, 0, 0, 0}},
        {"two units at once", {{0.0123}, {}, {0.0123}}, 4, {0, 0, 2, 0}},
        {"beyond the last bin", {{0.0123, 0.0199, 0.0201}}, 4, {0, 0, 1, 1}},
        {"an empty cell's 0 and a negative time", {{0.0, -0.012}}, 4, {0, 0, 0, 0}},
        {"no bins", {{0.0123}}, 0, {}},
        {"no spikes", {}, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CountPopulationBins(Columns(c.columns), c.binCount), c.expected);
    }
}

TEST(CountPopulationBins, MatchesTheLiteralCountOnRandomSets) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::vector<double>> columns(6);
        // Column 0 stays empty, as the reference never reads it.
        for (std::size_t c = 1; c < columns.size(); ++c)
            for (int k = std::uniform_int_distribution<int>(0, 40)(rng); k > 0; --k)
                // Tenths of a millisecond: every fiftieth time sits on a bin edge.
                columns[c].push_back(std::uniform_int_distribution<int>(0, 600)(rng) / 10000.0);
        // A zero bin count is included; times reach 0.06 s, so with fewer than 12 bins some times
        // fall past the last bin.
        const int binCount = std::uniform_int_distribution<int>(0, 14)(rng);
        EXPECT_EQ(CountPopulationBins(columns, binCount), LiteralBins(columns, binCount))
            << "round " << round;
    }
}

TEST(ComputePopulationResponse, BothSourcesAndThePeak) {
    DataSet data;
    data.SpikeTimes[1] = {0.0123, 0.0124, 0.0260, 0.0390};
    data.SpikeTimes[7] = {0.0121, 0.0270};
    data.UnitCount = 7;
    data.PopBinCount = 8;

    // Before any conditioned-spikes pass there are no conditioned columns.
    PopulationResponseOutcome response = ComputePopulationResponse(Columns({}), data.PopBinCount);
    // Empty columns still give PopBinCount zeros, and the peak is 0.
    EXPECT_EQ(response.bins, std::vector<int>(8, 0));
    EXPECT_EQ(response.peak, 0);

    response = ComputePopulationResponse(data.SpikeTimes, data.PopBinCount);
    // 0.0121, 0.0123 and 0.0124 fall between 10 and 15 ms (index 2, 3 spikes); 0.0260 and 0.0270
    // fall between 25 and 30 ms (index 5); 0.0390 falls at index 7; the peak is the largest bin,
    // 3.
    EXPECT_EQ(response.bins, (std::vector<int>{0, 0, 3, 0, 0, 2, 0, 1}));
    EXPECT_EQ(response.peak, 3);

    // Rates: unit 1 10 kHz, 73.5, 76.9 and 0 Hz; unit 7 67.1 and 0 Hz. The window 60-100 Hz
    // keeps 0.0124 and 0.0260 of unit 1 and 0.0121 of unit 7.
    const ConditionedPassOutcome pass = ConditionedPass(data, RatesOf(data), 100, 60);
    response = ComputePopulationResponse(pass.times, data.PopBinCount);
    // The three kept times give 2 spikes at index 2 (0.0121 and 0.0124) and 1 at index 5 (0.0260).
    EXPECT_EQ(response.bins, (std::vector<int>{0, 0, 2, 0, 0, 1, 0, 0}));
    EXPECT_EQ(response.peak, 2);
}

TEST(ComputePopulationResponse, ARecordingShorterThanOneBinGivesAnEmptyResponse) {
    DataSet data;
    data.SpikeTimes[1] = {0.001, 0.002};
    data.UnitCount = 1;
    // Zero bins stands for a recording shorter than one bin.
    data.PopBinCount = 0;
    for (const std::vector<std::vector<double>>& columns :
         {data.SpikeTimes, ConditionedPass(data, RatesOf(data), 1000, 0).times}) {
        const PopulationResponseOutcome response =
            ComputePopulationResponse(columns, data.PopBinCount);
        EXPECT_TRUE(response.bins.empty());
        EXPECT_EQ(response.peak, 0);
    }
}
