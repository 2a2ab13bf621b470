#include "MapLabels.h"

#include <gtest/gtest.h>

using namespace quorvex::activity;

// Bin k covers (k - 1) x bin to k x bin; the times show as many decimals as the bin has, two
// at least, and stay exact far into a long recording.
TEST(FrameTitle, NamesTheBinAndTheTimeItCovers) {
    struct Case {
        long long k;
        double bin;
        const char* title;
    };
    const Case cases[] = {
        {12, 1,
         "Frame 12: 11.00\xe2\x80\x93"
         "12.00 s"},
        {1, 0.25,
         "Frame 1: 0.00\xe2\x80\x93"
         "0.25 s"},
        {7, 0.01,
         "Frame 7: 0.06\xe2\x80\x93"
         "0.07 s"},
        {3, 0.005,
         "Frame 3: 0.010\xe2\x80\x93"
         "0.015 s"},
        {101, 0.001,
         "Frame 101: 0.100\xe2\x80\x93"
         "0.101 s"},
        {53358, 0.01,
         "Frame 53358: 533.57\xe2\x80\x93"
         "533.58 s"},
        {2, 0.0001,
         "Frame 2: 0.0001\xe2\x80\x93"
         "0.0002 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameTitle(c.k, c.bin), c.title) << c.k << " at " << c.bin;
}

// A whole recording in 10-ms bins: ticks every 100 s, each where its time lies on a map whose
// positions count bins from the window's first.
TEST(BinTimeTicks, LabelSecondsAtTheirPlaceAmongTheBins) {
    const TimeAxisTicks whole = BinTimeTicks(1, 53358, 0.01);
    EXPECT_EQ(whole.labels, (std::vector<std::string>{"0", "100", "200", "300", "400", "500"}));
    ASSERT_EQ(whole.positions.size(), 6u);
    EXPECT_NEAR(whole.positions[0], 0.5, 1e-9);     // the start of bin 1
    EXPECT_NEAR(whole.positions[1], 10000.5, 1e-6); // the end of bin 10000
    // A window from 9.5 s: bin 951 is the first row, and 10 s, the end of bin 1000, the end of
    // the 50th row.
    const TimeAxisTicks late = BinTimeTicks(951, 1400, 0.01);
    ASSERT_FALSE(late.positions.empty());
    EXPECT_EQ(late.labels.front(), "10");
    EXPECT_NEAR(late.positions.front(), 50.5, 1e-6);
    EXPECT_TRUE(BinTimeTicks(5, 4, 0.01).positions.empty());
}
