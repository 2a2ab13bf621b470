#include "StimulusTrace.h"

#include <gtest/gtest.h>

using namespace quorvex;

TEST(StimulusTrace, PointsInTheOrderTheyAreAdded) {
    const auto points = StimulusTracePoints(63, {{1.0, 100}, {1.25, 200}});
    const double expected[][2] = {{0, 63},      {0, 66.15},    {1.0, 66.15}, {1.0, 63},
                                  {1.0, 66.15}, {1.0, 69.3},   {1.25, 69.3}, {1.25, 66.15},
                                  {1.25, 69.3}, {1.25, 63},    {0, 63},      {0, 69.3}};
    ASSERT_EQ(points.size(), std::size(expected));
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].x, expected[i][0]) << "point " << i;
        EXPECT_NEAR(points[i].y, expected[i][1], 1e-9) << "point " << i;
    }
}

TEST(StimulusTrace, WithoutStimulusIsFourPointsAtTheBaseline) {
    const auto points = StimulusTracePoints(3, {});
    ASSERT_EQ(points.size(), 4u);
    for (const ChartPoint& p : points) {
        EXPECT_EQ(p.x, 0.0);
        EXPECT_EQ(p.y, 3.0);
    }
}

TEST(StimulusTrace, SortKeepsEqualKeysInAddedOrder) {
    const auto sorted = SortedByX({{1.0, 5}, {0.0, 1}, {1.0, 6}, {0.0, 2}});
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0].y, 1);
    EXPECT_EQ(sorted[1].y, 2);
    EXPECT_EQ(sorted[2].y, 5);
    EXPECT_EQ(sorted[3].y, 6);
}

TEST(StimulusTrace, ConditionedTraceStandsJustAboveTheRowsInUse) {
    // Index 0 unused; the highest row with a spike decides, empty rows above it do not.
    struct Case {
        std::vector<std::vector<double>> columns;
        int baseline;
    } cases[] = {
        {{{}}, 1},                                 // no pass yet
        {{{}, {0.5}}, 2},                          // one unit
        {{{}, {0.5}, {1.0, 2.0}, {3.0}}, 4},       // three units
        {{{}, {0.5}, {1.0}, {}, {}}, 3},           // trailing empty columns
    };
    for (const Case& c : cases) {
        const int baseline = ConditionedTraceBaseline(c.columns);
        EXPECT_EQ(baseline, c.baseline);
        // The lowest point of the trace (a rest level, code 0) is the baseline, one row above
        // the highest row in use and far below the old fixed band of 40 rows.
        double lowest = 1e300;
        for (const ChartPoint& p : StimulusTracePoints(baseline, {{1.0, 100}, {2.0, 200}}))
            lowest = std::min(lowest, p.y);
        EXPECT_DOUBLE_EQ(lowest, c.baseline);
    }
}
