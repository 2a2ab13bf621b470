#include "PeriStimulusRaster.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace quorvex;

namespace {

// The row and stimulus of every aligned spike, in the order aligned.
std::vector<std::pair<int, int>> StimulusAndRow(const PeriStimulusRaster& r) {
    std::vector<std::pair<int, int>> out;
    for (const AlignedSpike& s : r.spikes)
        out.push_back({s.stimulus, s.row});
    return out;
}

} // namespace

TEST(PeriStimulusRaster, OnsetsAreTheFirstRecordOfEveryPairUpToTime0) {
    const std::vector<StimRecord> table{{1.0, 1000}, {1.2, 2000}, {3.0, 1000},
                                        {3.2, 2000}, {0.0, 0},    {9.0, 1000}};
    EXPECT_EQ(PsthOnsets(table), (std::vector<double>{1.0, 3.0}));
    EXPECT_TRUE(PsthOnsets({}).empty());
}

TEST(PeriStimulusRaster, EdgesAndWindowEndsFallAsThePsthCountsThem) {
    // Window 0 to 0.5 s in 0.1-s rows: centres 0, 0.1, ..., 0.5 (6 rows), row k reaching
    // half way to its neighbours. Onsets whose binary sums are not the decimal ones.
    const std::vector<double> onsets{0.2, 1.0};
    const PsthWindow window{0.0, 0.5, 0.1};
    const std::vector<double> spikes{
        0.2,    // on the first onset: the window's start, outside
        0.25,   // 0.05 after 0.2: exactly on the edge between rows 0 and 1, opens row 1
        0.35,   // 0.15: the edge between rows 1 and 2, row 2
        0.7,    // 0.5 after 0.2: exactly at the window's end, outside
        1.05,   // 0.05 after 1.0: row 1, as for the first onset
        1.4499, // just below the edge 0.45: row 4
        1.45,   // on it: row 5
        1.4999, // just inside the end: row 5
        1.5,    // the end of the second window: outside
    };
    const PeriStimulusRaster r = AlignOnOnsets(spikes, onsets, window);
    ASSERT_EQ(r.rowCentres.size(), 6u);
    EXPECT_DOUBLE_EQ(r.rowCentres[5], 0.5);
    EXPECT_EQ(StimulusAndRow(r), (std::vector<std::pair<int, int>>{
                                     {0, 1}, {0, 2}, {1, 1}, {1, 4}, {1, 5}, {1, 5}}));
    EXPECT_EQ(r.counts, (std::vector<int>{0, 2, 1, 0, 1, 2}));
    // Offsets are the grid differences, so both spikes 0.05 after their onset read the same.
    EXPECT_EQ(r.spikes[0].offset, r.spikes[2].offset);
    EXPECT_DOUBLE_EQ(r.spikes[0].offset, 0.05);
}

TEST(PeriStimulusRaster, LateWindowCountsFromItsStartAndOverlapsCountTwice) {
    // ton = 0.1: rows centred at 0.1, 0.2, 0.3 after the onset; onsets 0.15 apart so a spike
    // can sit in two windows.
    const std::vector<double> onsets{1.0, 1.15};
    const PsthWindow window{0.1, 0.3, 0.1};
    const std::vector<double> spikes{1.1, 1.2, 1.26, 1.4, 1.45};
    const PeriStimulusRaster r = AlignOnOnsets(spikes, onsets, window);
    EXPECT_EQ(r.rowCentres, (std::vector<double>{0.1, 0.2, 0.30000000000000004}));
    // 1.1 is onset 1.0's window start (out); 1.2 is 0.2 after 1.0 (row 1), 0.05 after 1.15
    // (before its window); 1.26 is row 2 for 1.0 and 0.11 after 1.15 (row 0); 1.4 is
    // past 1.0's window (which ends at 1.3) and row 2 for 1.15; 1.45 ends 1.15's window.
    EXPECT_EQ(StimulusAndRow(r),
              (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 0}, {1, 2}}));
    EXPECT_EQ(std::accumulate(r.counts.begin(), r.counts.end(), 0), 4);
}

TEST(PeriStimulusRaster, UnsortedSpikesAndEmptyWindows) {
    const std::vector<double> onsets{1.0};
    const PeriStimulusRaster r = AlignOnOnsets(std::vector<double>{1.3, 1.1}, onsets,
                                               PsthWindow{0.0, 0.5, 0.1});
    EXPECT_EQ(StimulusAndRow(r), (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}}));
    // A window that runs backwards or a bin below the grid's step has no rows.
    EXPECT_TRUE(AlignOnOnsets(std::vector<double>{1.1}, onsets, {0.5, 0.0, 0.1}).spikes.empty());
    EXPECT_TRUE(AlignOnOnsets(std::vector<double>{1.1}, onsets, {0.0, 0.5, 1e-12}).counts.empty());
    // Ventana 0: one row, and both ends outside, so nothing in it.
    const PeriStimulusRaster zero = AlignOnOnsets(std::vector<double>{1.0}, onsets, {0.0, 0.0, 0.1});
    EXPECT_EQ(zero.counts, std::vector<int>{0});
}
