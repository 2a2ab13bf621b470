#include "Psth.h"
#include "UnitSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace quorvex::unitclust;

TEST(Psth, AlignmentTimesAreEveryFourthNumberFromTheFirst) {
    // Two numbers per line, so these are the first numbers of lines 1, 3 and 5.
    const std::vector<double> stim{10, 1000, 11, 2000, 20, 1000, 21, 2000, 30, 1000};
    EXPECT_EQ(AlignmentTimes(stim), (std::vector<double>{10, 20, 30}));
    EXPECT_TRUE(AlignmentTimes({}).empty());
}

TEST(Psth, BinCentresFollowTheRangeRule) {
    struct Case {
        double bin, ventana;
        std::size_t count;
        double last;
    };
    const Case cases[] = {
        {0.1, 0.3, 4, 0.3},      // 0.3 / 0.1 is just below 3 in binary: still four centres
        {0.001, 1.0, 1001, 1.0}, // the usual millisecond bins over one second
        {0.3, 1.0, 4, 0.9},      // the last centre stops short of the window end
        {0.5, 0.0, 1, 0.0},      // an empty window still has the centre 0
    };
    for (const Case& c : cases) {
        const std::vector<double> t = BinCentres(c.bin, c.ventana);
        ASSERT_EQ(t.size(), c.count) << c.bin << " " << c.ventana;
        EXPECT_EQ(t.front(), 0.0);
        EXPECT_NEAR(t.back(), c.last, 1e-12);
    }
    // 3 x 0.1 overshoots 0.3 by one ulp: the last centre is the window end itself.
    EXPECT_EQ(BinCentres(0.1, 0.3).back(), 0.3);
    EXPECT_TRUE(BinCentres(0.1, -1.0).empty());
    EXPECT_TRUE(BinCentres(0.0, 1.0).empty());
    EXPECT_TRUE(BinCentres(std::nan(""), 1.0).empty());
}

TEST(Psth, WindowBoundsAreStrict) {
    const std::vector<double> st1{10.0};
    const std::vector<double> spikes{10.0, 10.0625, 10.5, 10.9375, 11.0};
    // Centres 0 .. 1 every 0.25 s.
    const std::vector<double> counts = SpikeCounts(spikes, st1, 0.0, 1.0, 0.25);
    EXPECT_EQ(counts, (std::vector<double>{1, 0, 1, 0, 1}));
}

TEST(Psth, SpikeInTwoWindowsCountsInBoth) {
    const std::vector<double> st1{0.0, 0.5};
    // 0.75 is at 0.75 after the first stimulus and at 0.25 after the second.
    const std::vector<double> counts = SpikeCounts(std::vector<double>{0.75}, st1, 0.0, 1.0, 0.25);
    EXPECT_EQ(counts, (std::vector<double>{0, 1, 0, 1, 0}));
}

TEST(Psth, LateWindowIsMeasuredFromItsStart) {
    // Window 0.5 .. 1 s after the stimulus: centres 0 .. 0.5 cover it, a spike 0.625 s after
    // the stimulus is 0.125 s into the window.
    const std::vector<double> spikes{20.25, 20.625, 20.875};
    const std::vector<double> counts =
        SpikeCounts(spikes, std::vector<double>{20.0}, 0.5, 1.0, 0.125);
    EXPECT_EQ(counts, (std::vector<double>{0, 1, 0, 1, 0}));
}

TEST(Psth, BinsAreHalfwayEdgedWithOpenOuterBins) {
    // Centres 0, 0.3, 0.6, 0.9 in a window of 1 s: 0.15 and 0.45 are halfway points and go
    // up; the last bin is open up to the window end; stimuli out of order are all counted.
    const std::vector<double> spikes{5.01, 5.15, 5.45, 5.99, 7.2};
    const std::vector<double> counts =
        SpikeCounts(spikes, std::vector<double>{7.0, 5.0}, 0.0, 1.0, 0.3);
    EXPECT_EQ(counts, (std::vector<double>{1, 2, 1, 1}));
}

TEST(Psth, MatrixIsCountsPerSecondNormalisedByRecordingLength) {
    PsthSettings settings;
    settings.bin = 0.25;
    settings.ton = 0.0;
    settings.toff = 0.5; // centres 0, 0.25, 0.5
    const std::vector<double> st1{1.0, 3.0};
    // Unit 1 ends at 10 s (n = 20); unit 2, given unsorted, ends at 5 s (n = 10).
    const std::vector<std::vector<double>> units{{1.25, 3.25, 3.3, 10.0}, {5.0, 1.4, 3.125}};
    const PsthMatrix m = BuildPsthMatrix(units, st1, settings);
    ASSERT_EQ(m.r, 3);
    ASSERT_EQ(m.col, 2);
    EXPECT_EQ(m.n, (std::vector<double>{20.0, 10.0}));
    // Column-major: each unit's histogram is contiguous.
    EXPECT_EQ(m.pst, (std::vector<double>{0.0, 3.0 / 5.0, 0.0, 0.0, 1.0 / 2.5, 1.0 / 2.5}));
    EXPECT_EQ(m.at(1, 0), 3.0 / 5.0);
    EXPECT_EQ(m.at(2, 1), 1.0 / 2.5);
}

TEST(Psth, AFullRecordingsColumnsAreEachUnitsOwnMatrix) {
    // Enough units for the counting to be shared between threads, some given unsorted and one
    // empty: every column and every n must be what the unit gives alone.
    PsthSettings settings;
    settings.bin = 0.001;
    settings.ton = -0.05;
    settings.toff = 0.2;
    std::mt19937 random(5);
    std::vector<double> st1;
    for (double t = 1.0; t < 60.0; t += 0.7)
        st1.push_back(t);
    std::vector<std::vector<double>> units(131);
    for (std::size_t k = 0; k < units.size(); ++k) {
        if (k == 40) continue;
        std::uniform_real_distribution<double> at(0.0, 61.0 + double(k % 7));
        for (int i = 0; i < 400 + int(k); ++i)
            units[k].push_back(std::round(at(random) * 1e4) / 1e4);
        if (k % 3) std::sort(units[k].begin(), units[k].end());
    }
    const PsthMatrix all = BuildPsthMatrix(units, st1, settings);
    ASSERT_EQ(all.col, int(units.size()));
    for (std::size_t k = 0; k < units.size(); ++k) {
        const PsthMatrix alone = BuildPsthMatrix({units[k]}, st1, settings);
        ASSERT_EQ(alone.r, all.r);
        const std::vector<double> column(all.pst.begin() + std::ptrdiff_t(k) * all.r,
                                         all.pst.begin() + std::ptrdiff_t(k + 1) * all.r);
        if (k == 40) {
            EXPECT_TRUE(std::all_of(column.begin(), column.end(),
                                    [](double v) { return std::isnan(v); }));
            continue;
        }
        EXPECT_EQ(column, alone.pst) << "unit " << k;
        EXPECT_EQ(all.n[k], alone.n[0]) << "unit " << k;
    }
}

TEST(Psth, EmptyWindowGivesOneZeroBinOrNaNForAUnitEndingAtZero) {
    PsthSettings settings;
    settings.bin = 0.1;
    settings.ton = 0.2;
    settings.toff = 0.2;
    const PsthMatrix m = BuildPsthMatrix({{1.0, 2.0}, {}}, std::vector<double>{0.5}, settings);
    ASSERT_EQ(m.r, 1);
    EXPECT_EQ(m.pst[0], 0.0);
    EXPECT_TRUE(std::isnan(m.pst[1]));
}

TEST(UnitSelection, UnitWithExactlySpikadSpikesStays) {
    const std::vector<double> num{20, 19, 21};
    const UnitSelection s = SelectUnits(num, 20);
    EXPECT_EQ(s.dropped, (std::vector<int>{1}));
    EXPECT_EQ(s.kept, (std::vector<int>{0, 2}));
    EXPECT_FALSE(s.allBelow);
}

TEST(UnitSelection, RemovingUnitsTwoAndFourKeepsTheOrderOfTheRest) {
    const std::vector<double> num{30, 5, 40, 6, 50};
    const UnitSelection s = SelectUnits(num, 20);
    EXPECT_EQ(s.dropped, (std::vector<int>{1, 3}));
    const std::vector<int> codes{11, 12, 13, 14, 15};
    EXPECT_EQ(KeepSelected(codes, s), (std::vector<int>{11, 13, 15}));
    const std::vector<std::vector<double>> spikes{{1}, {2}, {3}, {4}, {5}};
    EXPECT_EQ(KeepSelected(spikes, s), (std::vector<std::vector<double>>{{1}, {3}, {5}}));
}

TEST(UnitSelection, AllBelowRemovesNothing) {
    const std::vector<double> num{3, 4};
    const UnitSelection s = SelectUnits(num, 20);
    EXPECT_TRUE(s.allBelow);
    EXPECT_EQ(s.dropped, (std::vector<int>{0, 1}));
    EXPECT_EQ(s.kept, (std::vector<int>{0, 1}));
}
