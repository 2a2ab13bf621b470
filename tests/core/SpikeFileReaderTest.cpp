/*
 * Checks how a recording's end time and its population bin count are set, first by calling
 * FinishRecording directly and then through the pairs and multicolumn readers. The FinishRecording
 * cases imply bins of 0.005 s. WholeBins drops a part bin, while CoverEnd counts the bin the end
 * reaches into. The RecordingEnd fixture writes each text to a scratch file before reading it, so
 * every case goes through a reader's file path. SpikeFileLayouts checks two things: that
 * ReadSpikeFile hands each layout and its options to the matching reader, and that a file read in
 * the wrong layout comes back as an error instead of data.
 */
#include "RecordingExtent.h"
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

// Both rounding modes, for checks that must hold whichever one is chosen.
constexpr PopBinRounding kRoundings[] = {PopBinRounding::WholeBins, PopBinRounding::CoverEnd};

TEST(FinishRecording, TheRoundingsPartOnlyOverABinTheEndReachesInto) {
    struct Case {
        double end;
        int wholeBins;
        int coverEnd;
    };
    // With 1.25 s giving 250 bins, each bin is 0.005 s. So 1.001 s is 200.2 bins: WholeBins drops
    // the 0.2 and CoverEnd counts it as bin 201.
    const std::vector<Case> cases = {
        {1.25, 250, 250},        // a whole quotient is the same either way
        {1.001, 200, 201},       // the part bin after 200 whole ones
        {0.0149, 2, 3},          // 2.98 bins
        {0.004, 0, 1},           // less than a bin
        {-2.0, 0, 0},            // a time before the start has no bins
        {1e12, INT_MAX, INT_MAX} // beyond what a count can hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        DataSet whole;
        FinishRecording(whole, c.end, PopBinRounding::WholeBins);
        // The end is stored unchanged in both modes; only the bin count depends on the rounding.
        EXPECT_EQ(whole.RecordingTime, c.end);
        EXPECT_EQ(whole.PopBinCount, c.wholeBins);
        DataSet cover;
        FinishRecording(cover, c.end, PopBinRounding::CoverEnd);
        EXPECT_EQ(cover.RecordingTime, c.end);
        EXPECT_EQ(cover.PopBinCount, c.coverEnd);
    }
}

TEST(FinishRecording, NoEndKeepsThePlaceholderTimeAndGivesNoBins) {
    for (PopBinRounding rounding : kRoundings) {
        DataSet d;
        d.RecordingTime = 7.0; // what an earlier finish left must not survive
        d.PopBinCount = 1400;
        // An end of 0 means no end was found, so the time falls back to the placeholder instead of
        // 0, and no bins are counted.
        FinishRecording(d, 0.0, rounding);
        EXPECT_EQ(d.RecordingTime, kPlaceholderRecordingTime);
        EXPECT_EQ(d.PopBinCount, 0);
    }
}

class RecordingEnd : public ::testing::Test {
protected:
    // Both helpers pass default options, so only the text decides the outcome.
    ImportOutcome Pairs(const std::string& text) {
        return ReadPairsFile(dir.Write("pairs.txt", text), {});
    }
    ImportOutcome Multicolumn(const std::string& text) {
        return ReadMulticolumnFile(dir.Write("multi.txt", text), {});
    }
    ScratchDirectory dir;
};

// The two layouts end a recording differently near and below 0; data sets saved before must
// keep opening with the same recording time and bins.
TEST_F(RecordingEnd, PairsEndOnTheLastNonZeroTimeWhateverItIs) {
    struct Case {
        const char* text;
        double recordingTime;
        int bins;
    };
    // In the pairs layout the last record decides, even when it is earlier than an earlier line:
    // the second case ends at -1 after 0.5. The outcome is 0.5 s in whole bins, which is 100 bins.
    const std::vector<Case> cases = {
        {"0.00005 3.1\n", 0.00005, 0}, // below the placeholder: kept as it is
        {"0.5 3.1\n-1 3.1\n", -1.0, 0},
        {"0.5 3.1\n0 3.1\n", 0.5, 100},        // time 0 is "the time before"
        {"0.5 3.1\n0.0149 1000\n", 0.0149, 2}, // a stimulus record ends it as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ImportOutcome outcome = Pairs(c.text);
        ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
        EXPECT_EQ(outcome.data.RecordingTime, c.recordingTime);
        EXPECT_EQ(outcome.data.PopBinCount, c.bins);
    }
}

TEST_F(RecordingEnd, MulticolumnEndsNoEarlierThanThePlaceholder) {
    struct Case {
        const char* text;
        double recordingTime;
        int bins;
    };
    // The multicolumn reader ends at the latest last spike above 0, never below the placeholder,
    // and counts the part bin. So 0.0149 s gives 3 bins here, where the pairs reader gives 2 for
    // the same end.
    const std::vector<Case> cases = {
        {"a\t\r\n0.00005\t\r\n", kPlaceholderRecordingTime, 1},
        {"a\tb\t\r\n0.5\t0\t\r\n-1\t\t\r\n", kPlaceholderRecordingTime, 0}, // no last spike above 0
        {"a\tb\t\r\n-1\t0.0149\t\r\n", 0.0149, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ImportOutcome outcome = Multicolumn(c.text);
        ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
        EXPECT_EQ(outcome.data.RecordingTime, c.recordingTime);
        EXPECT_EQ(outcome.data.PopBinCount, c.bins);
    }
}

class SpikeFileLayouts : public ::testing::Test {
protected:
    ScratchDirectory dir;
    // The text is time first: electrodes 12.3 and 3.0 become codes 63 and 15, five codes per
    // electrode. The 1000 in the electrode place is read as a stimulus record.
    const std::string pairs = dir.Write("pairs.txt", "0.5 12.3\n0.75 1000\n1.25 3.0\n");
    // The header line is TAB-terminated cells, and the 0,75 cell shows that a comma decimal is
    // accepted and read as 0.75.
    const std::string multicolumn =
        dir.Write("multi.txt", "u1\t1000\t\r\n0.5\t1.0\t\r\n0,75\t\t\r\n");
};

TEST_F(SpikeFileLayouts, EachLayoutGoesToItsOwnReader) {
    ImportOptions electrodeFirst;
    electrodeFirst.timeFirst = false;
    const std::string reversed = dir.Write("reversed.txt", "12.3 0.5\n3.0 1.25\n");

    const ImportOutcome viaPairs = ReadSpikeFile(SpikeFileLayout::Pairs, pairs, {});
    ASSERT_TRUE(viaPairs.ok());
    EXPECT_FALSE(viaPairs.data.MulticolumnMode);
    EXPECT_EQ(viaPairs.data.SpikeTimes[63], std::vector<double>{0.5});
    EXPECT_EQ(viaPairs.data.SpikeTimes[15], std::vector<double>{1.25});
    EXPECT_EQ(viaPairs.data.StimTable.size(), 1u);
    // Going through ReadSpikeFile must give the same bins as calling the pairs reader directly.
    EXPECT_EQ(viaPairs.data.PopBinCount, ReadPairsFile(pairs, {}).data.PopBinCount);

    // The options reach the reader.
    const ImportOutcome viaReversed =
        ReadSpikeFile(SpikeFileLayout::Pairs, reversed, electrodeFirst);
    ASSERT_TRUE(viaReversed.ok());
    EXPECT_FALSE(viaReversed.data.TimeFirst);
    EXPECT_EQ(viaReversed.data.SpikeTimes[63], std::vector<double>{0.5});

    const ImportOutcome viaMulticolumn =
        ReadSpikeFile(SpikeFileLayout::Multicolumn, multicolumn, {});
    ASSERT_TRUE(viaMulticolumn.ok());
    EXPECT_TRUE(viaMulticolumn.data.MulticolumnMode);
    EXPECT_EQ(viaMulticolumn.data.SpikeTimes[1], (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(viaMulticolumn.data.UnitCount, 2);
    EXPECT_EQ(viaMulticolumn.data.StimTable.size(),
              2u); // a later stimulus column gives 100 and 200
}

TEST_F(SpikeFileLayouts, AFileReadInTheOtherLayoutIsRefused) {
    // The pairs file has no TAB on its last line, so the multicolumn reader finds no columns.
    const ImportOutcome pairsAsColumns = ReadSpikeFile(SpikeFileLayout::Multicolumn, pairs, {});
    ASSERT_FALSE(pairsAsColumns.ok());
    EXPECT_EQ(pairsAsColumns.error->message,
              "No TAB-terminated cell on the last line: the file has no columns");

    // The header cell u1 is not a number, and the error carries that text.
    const ImportOutcome columnsAsPairs = ReadSpikeFile(SpikeFileLayout::Pairs, multicolumn, {});
    ASSERT_FALSE(columnsAsPairs.ok());
    EXPECT_EQ(columnsAsPairs.error->message, "Invalid numeric input");
    EXPECT_EQ(columnsAsPairs.error->text, "u1");
}

} // namespace
} // namespace quorvex
