/*
 * Checks that TimeOrderedSpikes hands out every spike of a set of columns exactly once, in
 * nondecreasing tick order, one slab at a time. HandOutAll drains the source and checks each slab
 * against the lower bound the source promised before it. The test then compares the result, as
 * sorted tick and column pairs, with what the columns hold.
 */
#include "TimeOrderedSpikes.h"
#include "exchange/TimeTicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace quorvex;

namespace {

std::vector<TimedSpike> HandOutAll(const std::vector<std::vector<double>>& columns) {
    TimeOrderedSpikes source(columns);
    std::vector<TimedSpike> out;
    while (true) {
        const std::size_t before = out.size();
        // The bound is asked only while the source is not done; after that 0 stands in.
        const long long below = source.done() ? 0 : source.handedOutBelow();
        // A false return from appendSlab ends the drain.
        if (!source.appendSlab(out)) break;
        // What a slab hands out lies at or above the promise made before it.
        for (std::size_t i = before; i < out.size(); ++i)
            EXPECT_GE(out[i].tick, below);
    }
    return out;
}

} // namespace

TEST(TimeOrderedSpikes, HandsOutEverySpikeOnceInTimeOrder) {
    // A fixed seed keeps every run on the same times.
    std::mt19937 rng(3);
    struct Case {
        const char* what;
        int columns, perColumn;
        double span; // seconds
        bool shuffled;
    } cases[] = {
        {"one slab", 5, 20, 1.0, false},
        {"many slabs", 40, 600, 300.0, false},
        {"columns out of order", 30, 300, 50.0, true},
        {"everything within a millisecond", 20, 400, 0.001, true},
        {"empty", 0, 0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<double>> columns(static_cast<std::size_t>(c.columns) + 1);
        // Times start at minus half the span, so negative times are handed out too.
        std::uniform_real_distribution<double> time(-0.5 * c.span, c.span);
        std::vector<std::pair<long long, int>> expected;
        for (std::size_t k = 1; k < columns.size(); ++k) {
            // Columns 3, 10, 17 and so on get no spikes.
            if (k % 7 == 3) continue; // some empty columns
            for (int s = 0; s < c.perColumn; ++s)
                columns[k].push_back(time(rng));
            // Shuffled cases leave columns unsorted, so the order within a column cannot be relied
            // on.
            if (!c.shuffled) std::sort(columns[k].begin(), columns[k].end());
            for (double t : columns[k])
                expected.emplace_back(TimeTicks(t), static_cast<int>(k));
        }
        const std::vector<TimedSpike> out = HandOutAll(columns);
        ASSERT_EQ(out.size(), expected.size());
        std::vector<std::pair<long long, int>> got;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (i > 0) {
                EXPECT_LE(out[i - 1].tick, out[i].tick) << "at " << i;
            }
            got.emplace_back(out[i].tick, out[i].column);
        }
        // Sorting both lists compares them as multisets: each spike once, with ties in any order.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}
