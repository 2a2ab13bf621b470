/*
 * Checks ComputeBurstStatistics, which turns a unit's train, its detected bursts and a recording
 * time in seconds into one row of figures, each of which may be empty. A hand-made train is
 * checked against worked values. Case by case, the test checks which figures are empty. Durations
 * are checked for exactness far into a recording. The list form must throw std::invalid_argument
 * when the results are out of step with the trains or of a different length. BurstStatisticsValues
 * flattens a row in the order of BurstStatisticsColumns.
 */
#include "bursts/BurstStatistics.h"
#include "bursts/UnitBurstDetection.h"

#include "GeneratedTrains.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using namespace quorvex::bursts;

namespace {

// Takes start and end from the train, so they equal the spike times exactly.
Burst Span(const UnitTrain& train, std::size_t first, std::size_t last) {
    return Burst{first, last, train.times[first], train.times[last]};
}

} // namespace

// Two bursts in a minute: 4 spikes over 30 ms (100 Hz within) and 3 over 100 ms (20 Hz).
// The intervals are 0.01 x3, 3.97, 5, 0.05 x2, 19.9 and 29 s: mean 6.4444 s, population
// standard deviation 10.0222 s.
TEST(BurstStatistics, HandMadeTrain) {
    const UnitTrain train{12, {1.0, 1.01, 1.02, 1.03, 5.0, 10.0, 10.05, 10.1, 30.0, 59.0}};
    // The note is empty and there is no ISI threshold.
    const UnitBursts bursts{12, {Span(train, 0, 3), Span(train, 5, 7)}, "", std::nullopt};
    const BurstStatistics row = ComputeBurstStatistics(train, bursts, 60.0);
    EXPECT_EQ(row.code, 12);
    EXPECT_EQ(row.spikes, 10u);
    EXPECT_DOUBLE_EQ(*row.rate, 10.0 / 60.0);
    // This is the population standard deviation over the mean of the nine intervals: 10.0222 /
    // 6.4444.
    EXPECT_NEAR(*row.isiCv, 1.5551672337248388, 1e-12);
    EXPECT_EQ(row.bursts, 2u);
    EXPECT_DOUBLE_EQ(*row.burstsPerMinute, 2.0);
    // Durations are 0.03 and 0.1 s; spikes in bursts are 4 + 3 of 10, giving 70 %.
    EXPECT_DOUBLE_EQ(*row.meanDuration, 0.065);
    EXPECT_DOUBLE_EQ(*row.meanSpikesPerBurst, 3.5);
    EXPECT_DOUBLE_EQ(*row.percentSpikesInBursts, 70.0);
    // The gap runs from the end of one burst to the start of the next: 10.0 - 1.03. Two bursts
    // give one gap.
    EXPECT_DOUBLE_EQ(*row.meanInterBurstInterval, 8.97);
    // This is the mean of the per-burst rates, (spikes - 1) / duration: 3 / 0.03 = 100 Hz and 2 /
    // 0.1 = 20 Hz, not the pooled 5 / 0.13.
    EXPECT_DOUBLE_EQ(*row.meanIntraBurstRate, 60.0);

    const std::vector<std::optional<double>> values = BurstStatisticsValues(row);
    ASSERT_EQ(values.size(), BurstStatisticsColumns().size());
    // The flattened row opens with the unit code as a number.
    EXPECT_EQ(values[0], 12.0);
    EXPECT_EQ(std::string(BurstStatisticsColumns()[10].name), "mean_intraburst_rate");
    EXPECT_EQ(values[10], row.meanIntraBurstRate);
    EXPECT_EQ(values[6], row.meanDuration);
}

// Each figure is empty exactly where it is undefined; a defined 0 stays 0.
TEST(BurstStatistics, UndefinedFiguresAreEmpty) {
    const UnitTrain none{1, {}};
    const UnitTrain quiet{2, {1.0, 2.0, 3.5}};
    const UnitTrain once{3, {1.0, 1.1, 1.2, 5.0}};
    // A single interval leaves the CV empty; the two intervals of quiet are enough.
    const UnitTrain pair{4, {1.0, 2.0}};
    // Three spikes at one time give a burst of zero duration.
    const UnitTrain together{5, {2.0, 2.0, 2.0, 3.0}};
    // Rate and per minute are empty without recording time, and the CV with fewer than two
    // intervals. Percent is empty with no spike, per-burst means with no burst, the inter-burst
    // interval with fewer than two bursts, and the intra-burst rate for a burst of zero duration.
    const struct {
        const char* what;
        UnitTrain train;
        std::vector<Burst> bursts;
        double recordingTime;
        // rate, cv, per minute, duration, spikes per burst, percent, ibi, intra-burst rate
        std::array<bool, 8> defined;
    } cases[] = {
        {"no spike", none, {}, 60, {true, false, true, false, false, false, false, false}},
        {"no burst", quiet, {}, 60, {true, true, true, false, false, true, false, false}},
        {"one burst",
         once,
         {Span(once, 0, 2)},
         60,
         {true, true, true, true, true, true, false, true}},
        {"no recording time",
         once,
         {Span(once, 0, 2)},
         0,
         {false, true, false, true, true, true, false, true}},
        {"one interval", pair, {}, 60, {true, false, true, false, false, true, false, false}},
        {"a burst of no duration",
         together,
         {Span(together, 0, 2)},
         60,
         {true, true, true, true, true, true, false, false}},
    };
    for (const auto& c : cases) {
        const BurstStatistics row = ComputeBurstStatistics(
            c.train, UnitBursts{c.train.code, c.bursts, "", {}}, c.recordingTime);
        // Same order as defined.
        const std::optional<double> figures[] = {row.rate,
                                                 row.isiCv,
                                                 row.burstsPerMinute,
                                                 row.meanDuration,
                                                 row.meanSpikesPerBurst,
                                                 row.percentSpikesInBursts,
                                                 row.meanInterBurstInterval,
                                                 row.meanIntraBurstRate};
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(figures[k].has_value(), c.defined[k]) << c.what << ", figure " << k;
    }
    // A defined zero stays 0, not empty: spikes with no bursts give 0 % and 0 per minute.
    const BurstStatistics quietRow = ComputeBurstStatistics(quiet, UnitBursts{2, {}, "", {}}, 60.0);
    EXPECT_EQ(*quietRow.percentSpikesInBursts, 0.0);
    EXPECT_EQ(*quietRow.burstsPerMinute, 0.0);
    const BurstStatistics togetherRow =
        ComputeBurstStatistics(together, UnitBursts{5, {Span(together, 0, 2)}, "", {}}, 60.0);
    // The zero duration is kept, while that burst's intra-burst rate is empty.
    EXPECT_EQ(*togetherRow.meanDuration, 0.0);
}

// Durations and gaps are taken on the grid: 10 ms bursts far into the recording last exactly
// 0.01 s and fire at exactly 200 Hz, where differences of doubles give neither.
TEST(BurstStatistics, DurationsAndGapsOnTheGrid) {
    // These guards show that raw double differences miss the decimal values, so the exact checks
    // below pass only when durations and gaps are taken on the grid.
    ASSERT_NE(1234.5778 - 1234.5678, 0.01);
    ASSERT_NE(1236.0 - 1234.5778, 1.4222);
    const UnitTrain train{1, {1234.5678, 1234.5728, 1234.5778, 1236.0, 1236.005, 1236.01}};
    const UnitBursts bursts{1, {Span(train, 0, 2), Span(train, 3, 5)}, "", {}};
    const BurstStatistics row = ComputeBurstStatistics(train, bursts, 2000.0);
    EXPECT_EQ(*row.meanDuration, 0.01);
    // Each burst gives (3 - 1) / 0.01 = 200 Hz.
    EXPECT_EQ(*row.meanIntraBurstRate, 200.0);
    // 1236.0 - 1234.5778, from the end of the first burst to the start of the second.
    EXPECT_EQ(*row.meanInterBurstInterval, 1.4222);
}

TEST(BurstStatistics, OneRowPerUnitFromTheDetectedBursts) {
    std::vector<UnitTrain> trains;
    for (int u = 1; u <= 4; ++u) {
        trains.push_back(generated::MakePlantedTrain(u, {60.0}).train);
        // The codes 5, 10, 15, 20 differ from positions, so a mismatch between rows and trains
        // shows.
        trains.back().code = u * 5;
    }
    const std::vector<UnitBursts> found = DetectAllBursts(trains, MaxIntervalParameters{});
    const std::vector<BurstStatistics> rows = ComputeBurstStatistics(trains, found, 60.0);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t u = 0; u < 4; ++u) {
        EXPECT_EQ(rows[u].code, trains[u].code);
        EXPECT_EQ(rows[u].spikes, trains[u].times.size());
        EXPECT_EQ(rows[u].bursts, found[u].bursts.size());
    }

    std::vector<UnitBursts> shifted = found;
    // Swapping two results puts each under the other's train, which must throw.
    std::swap(shifted[0], shifted[1]);
    EXPECT_THROW(ComputeBurstStatistics(trains, shifted, 60.0), std::invalid_argument);
    // A list one result short must throw too.
    shifted.pop_back();
    EXPECT_THROW(ComputeBurstStatistics(trains, shifted, 60.0), std::invalid_argument);
}
