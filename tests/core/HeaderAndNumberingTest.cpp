// The text layouts' first lines, electrodes numbered from 0, and the CSV export read back.
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

class TextLayouts : public ::testing::Test {
protected:
    ScratchDirectory dir;
};

TEST_F(TextLayouts, APairsHeaderLineIsSkippedAndSaidAndLinesStillCountFromTheFile) {
    const std::string path =
        dir.Write("pairs.txt", "\xEF\xBB\xBFTime\tElectrode\r\n0.5 12.3\r\n0.75 12.3\r\n1.0 1000\r\n");
    const ImportOutcome outcome = ReadPairsFile(path, {});
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    EXPECT_EQ(outcome.data.SpikeTimes[63], (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(outcome.data.StimTable.size(), 1u);
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_EQ(outcome.notes[0], "Line 1 of " + path + " is a header (\"Time\tElectrode\"): skipped");

    // Faults and times that go back are told by the file's own line numbers.
    const ImportOutcome bad = ReadPairsFile(dir.Write("bad.txt", "time,code\n0.5 1.0\n0.7x 1.0\n"), {});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error->line, 3);
    const ImportOutcome back =
        ReadPairsFile(dir.Write("back.txt", "t e\n0.5 1.0\n0.7 1.0\n0.6 1.0\n"), {});
    ASSERT_TRUE(back.timeOrderBreak);
    EXPECT_EQ(back.timeOrderBreak->line, 4);
}

// A first line with a number in it is a record, and a faulty one is reported as before.
TEST_F(TextLayouts, AFirstLineWithANumberIsARecord) {
    for (const char* text : {"nan 1.0\n0.5 1.0\n", "a 1\n0.5 1.0\n", "0.5 12,3\n"}) {
        SCOPED_TRACE(text);
        const ImportOutcome outcome = ReadPairsFile(dir.Write("p.txt", text), {});
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error->line, 1);
        EXPECT_EQ(outcome.error->message, "Invalid numeric input");
    }
}

TEST_F(TextLayouts, TheMulticolumnHeaderIsSaidAndOneOfNumbersPointedOut) {
    const std::string names = dir.Write("names.txt", "u1\tu2\t\r\n0.5\t1,5\t\r\n");
    const ImportOutcome named = ReadMulticolumnFile(names, {});
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named.notes,
              std::vector<std::string>{"Line 1 of " + names +
                                       " is the header of the columns (\"u1, u2\"): skipped"});
    // A file that starts with its spikes loses that row, as the layout says; the note says so.
    const std::string numbers = dir.Write("numbers.txt", "0.1\t0.2\t\r\n0.5\t1,5\t\r\n");
    const ImportOutcome headless = ReadMulticolumnFile(numbers, {});
    ASSERT_TRUE(headless.ok());
    EXPECT_EQ(headless.data.TotalSpikes(), 2u);
    ASSERT_EQ(headless.notes.size(), 1u);
    EXPECT_EQ(headless.notes[0], "Line 1 of " + numbers +
                                     " holds only numbers (\"0.1, 0.2\"); it was skipped as the "
                                     "header of the columns a multicolumn file begins with");
}

// A culture numbered from electrode 0: 0.0 names no unit and is dropped; numbered from 0 it
// is electrode 1's first unit, and every other code moves one electrode up.
TEST_F(TextLayouts, ElectrodesFromZeroMoveEveryPairsCodeOneElectrodeUp) {
    const std::string path =
        dir.Write("dense.txt", "0.1 0.0\n0.2 0.4\n0.3 12.3\n0.4 1000\n0.5 99.2\n0.6 -1.0\n");
    const ImportOutcome plain = ReadPairsFile(path, {});
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(plain.data.SpikeTimes[0].empty());
    EXPECT_EQ(plain.data.SpikeTimes[4], std::vector<double>{0.2});
    EXPECT_EQ(plain.data.TotalSpikes(), 3u);

    ImportOptions fromZero;
    fromZero.electrodesFromZero = true;
    for (unsigned parts : {1u, 3u}) {
        SCOPED_TRACE(parts);
        const ImportOutcome moved = ReadPairsFile(path, fromZero, parts);
        ASSERT_TRUE(moved.ok());
        const DataSet& d = moved.data;
        EXPECT_EQ(d.SpikeTimes[5], std::vector<double>{0.1});
        EXPECT_EQ(d.SpikeTimes[9], std::vector<double>{0.2});
        EXPECT_EQ(d.SpikeTimes[68], std::vector<double>{0.3});
        EXPECT_EQ(d.TotalSpikes(), 3u);
        EXPECT_EQ(d.UnitCount, 68);
        ASSERT_EQ(d.StimTable.size(), 1u); // the stimulus code is no electrode
        // 99.2 moves to 100.2, beyond unit 500; the negative code stays out too.
        ASSERT_EQ(moved.notes.size(), 1u);
        EXPECT_NE(moved.notes[0].find("Dropped 2 spike records"), std::string::npos)
            << moved.notes[0];
        EXPECT_NE(moved.notes[0].find("99.2 x1, -1.0 x1"), std::string::npos) << moved.notes[0];
    }
}

TEST_F(TextLayouts, AChannelMapOfALayoutWithoutNamesIsSaidUnused) {
    const std::string map = dir.Write("map.csv", "name,electrode\n12,12\n");
    ImportOptions options;
    options.channelMap = map;
    const ImportOutcome outcome =
        ReadSpikeFile(SpikeFileLayout::Pairs, dir.Write("p.txt", "0.5 12.3\n"), options);
    ASSERT_TRUE(outcome.ok());
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_EQ(outcome.notes[0], "The channel map " + map +
                                    " was not used: pairs files number their electrodes "
                                    "themselves; maps place multicolumn columns and NWB "
                                    "electrodes");
}

void ExpectSameSpikes(const DataSet& a, const DataSet& b) {
    for (int u = 1; u <= kMaxUnits; ++u)
        EXPECT_EQ(a.SpikeTimes[u], b.SpikeTimes[u]) << "unit " << u;
    EXPECT_EQ(a.MulticolumnMode, b.MulticolumnMode);
    EXPECT_EQ(a.UnitCount, b.UnitCount);
}

// File > Export to CSV, then File > Open > CSV: the same units with the same spikes, by
// electrode or by column as exported. The CSV holds no stimulus, so a data set without one
// comes back whole.
TEST_F(TextLayouts, CsvExportReadsBackToTheSameDataSet) {
    const std::string culture = QUORVEX_SOURCE_DIR "/data/samples/culture_pairs.txt";
    ImportOutcome pairs = ReadPairsFile(culture, {});
    ASSERT_TRUE(pairs.ok());
    const std::string csv = dir.File("culture.csv");
    std::string error;
    ASSERT_TRUE(WriteSpikesCsv(csv, pairs.data, nullptr, &error)) << error;
    const ImportOutcome back = ReadSpikesCsvFile(csv, {});
    ASSERT_TRUE(back.ok()) << back.error->describe();
    EXPECT_TRUE(back.notes.empty());
    ExpectSameSpikes(back.data, pairs.data);
    EXPECT_GT(back.data.TotalSpikes(), 35000u);

    ImportOutcome columns = ReadMulticolumnFile(
        dir.Write("m.txt", "a\tb\tc\td\t\r\n0.5\t\t0.25\t0.125\t\r\n0.75\t\t\t0.5\t\r\n"), {});
    ASSERT_TRUE(columns.ok());
    ASSERT_TRUE(WriteSpikesCsv(csv, columns.data, nullptr, &error)) << error;
    const ImportOutcome backColumns = ReadSpikesCsvFile(csv, {});
    ASSERT_TRUE(backColumns.ok()) << backColumns.error->describe();
    ExpectSameSpikes(backColumns.data, columns.data);
    EXPECT_EQ(backColumns.data.RecordingTime, columns.data.RecordingTime);
    EXPECT_EQ(backColumns.data.PopBinCount, columns.data.PopBinCount);
}

TEST_F(TextLayouts, CsvRowsOfOtherToolsAndFaults) {
    // Whole-number electrodes that are not the units: units on electrodes, by their order.
    const ImportOutcome foreign = ReadSpikesCsvFile(
        dir.Write("f.csv", "cluster,channel,t\n7,3,0.5\n2,3,0.6\n9,4,0.7\n7,3,0.8\n"), {});
    ASSERT_TRUE(foreign.ok()) << foreign.error->describe();
    EXPECT_EQ(foreign.data.SpikeTimes[15], (std::vector<double>{0.5, 0.8}));
    EXPECT_EQ(foreign.data.SpikeTimes[16], std::vector<double>{0.6});
    EXPECT_EQ(foreign.data.SpikeTimes[20], std::vector<double>{0.7});
    ASSERT_EQ(foreign.notes.size(), 1u);
    EXPECT_NE(foreign.notes[0].find("is a header (\"cluster,channel,t\")"), std::string::npos);

    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"unit,electrode,time_s\n63,12.3,0.5\n62,12.3,0.6\n", 3,
         "Unit 62 does not match electrode 12.3, which is unit 63"},
        {"unit,electrode,time_s\n63,12.7,0.5\n", 2, "Sub-unit 7 of 12.7: sub-units run 0 to 4"},
        {"unit,electrode,time_s\n63,12.3,0.5\n5,5,0.6\n", 3,
         "The electrode is a whole number here and electrode.sub-unit on the rows before"},
        {"unit,electrode,time_s\n63,12.3,0,5\n", 2, "Expected 3 fields"},
        {"unit,electrode,time_s\n63,12.3,x\n", 2, "'x' is not a time in seconds"},
        {"unit,electrode,time_s\n7,3,0.5\n7,4,0.6\n", 3, "Unit 7 is on electrode 3 on the rows before"},
        // A first line with numbers is a row, not a header to skip.
        {"0.5 12.3\n", 1, "Expected 3 fields (unit,electrode,time_s), found 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ImportOutcome outcome = ReadSpikesCsvFile(dir.Write("bad.csv", c.text), {});
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error->line, c.line);
        EXPECT_NE(outcome.error->describe().find(c.says), std::string::npos)
            << outcome.error->describe();
    }
}

} // namespace
} // namespace quorvex
