// Channel maps: reading both forms, finding a recording's names in them, and a multicolumn
// file placed on the grid by its column names.
#include "ChannelMap.h"
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

class ChannelMaps : public ::testing::Test {
protected:
    ChannelMap Read(const std::string& text, int gridColumns = 10) {
        ChannelMap map;
        const auto err = ReadChannelMap(dir.Write("map.csv", text), gridColumns, map);
        EXPECT_FALSE(err) << err->describe();
        return map;
    }
    ScratchDirectory dir;
};

TEST_F(ChannelMaps, RowsAndColumnsAreTheElectrodesTheClassMapDrawsThere) {
    const ChannelMap byRow = Read("\xEF\xBB\xBFName, Row, Column\r\n47,4,7\r\n\r\n11,1,1\r\n", 8);
    ASSERT_EQ(byRow.entries.size(), 2u);
    EXPECT_EQ(byRow.entries[0].electrode, 8 * 3 + 6);
    EXPECT_EQ(byRow.entries[1].electrode, 0);
    const ChannelMap byNumber = Read("name,electrode\nA1,17\n");
    EXPECT_EQ(byNumber.ElectrodeOf("a1"), 17);
}

TEST_F(ChannelMaps, NamesAreFoundWholeOrByTheirFirstWordThatTheMapHolds) {
    const ChannelMap map = Read("name,electrode\n12,1\n21,2\n12B,3\nSweep,4\nch_7,5\n");
    struct Case {
        const char* name;
        std::optional<std::int64_t> electrode;
    };
    const std::vector<Case> cases = {
        {"12", 1},
        {" CH_7 ", 5},            // the whole name, letter case aside
        {"ch_12A_unit_0", 1},     // a word with letters after it
        {"ch_12B_unit_0", 3},     // a word the map holds as it is wins over 12 + letters
        {"unit_0 ch_21", 2},      // the first word the map holds
        {"123", std::nullopt},    // digits after 12 make another number
        {"Sweep_Start", 4},       // Sweep is a name of the map
        {"Sweeping", std::nullopt}, // a name ending in a letter takes no letters after it
        {"Stimulus", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.ElectrodeOf(c.name), c.electrode);
    }
}

TEST_F(ChannelMaps, FaultsNameTheMapTheLineAndTheText) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"12,1\n", 1, "begins with the line name,electrode or name,row,column"},
        {"name,electrode\n12,1,2\n", 2, "Expected 2 fields (name,electrode), found 3"},
        {"name,electrode\n12,1\nA,2\n12,3\n", 4, "The name 12 is on line 2 already"},
        {"name,electrode\nA,2\na,3\n", 3, "The name a is on line 2 already"},
        {"name,electrode\n12,-1\n", 2, "An electrode is a whole number from 0, not '-1'"},
        {"name,electrode\n12,1.5\n", 2, "not '1.5'"},
        {"name,electrode\n,4\n", 2, "A name is missing"},
        {"name,row,column\n12,1,11\n", 2, "A column is a whole number from 1 to 10 (Electrodes_X)"},
        {"name,row,column\n12,0,1\n", 2, "A row is a whole number from 1"},
        {"name,row,column\n", 0, "The channel map names no electrode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.Write("map.csv", c.text);
        ChannelMap map;
        const auto err = ReadChannelMap(path, 10, map);
        ASSERT_TRUE(err);
        EXPECT_EQ(err->file, path);
        EXPECT_EQ(err->line, c.line);
        EXPECT_NE(err->describe().find(c.says), std::string::npos) << err->describe();
    }
}

// The map shipped for 8 x 8 arrays whose electrodes are named column digit, row digit.
TEST_F(ChannelMaps, TheShipped8x8MapPlacesColumnRowNames) {
    for (int gridColumns : {8, 10}) {
        SCOPED_TRACE(gridColumns);
        ChannelMap map;
        ASSERT_FALSE(ReadChannelMap(QUORVEX_SOURCE_DIR "/data/channel-maps/8x8-colrow.csv",
                                    gridColumns, map));
        ASSERT_EQ(map.entries.size(), 64u);
        for (int column = 1; column <= 8; ++column)
            for (int row = 1; row <= 8; ++row)
                EXPECT_EQ(map.ElectrodeOf("ch_" + std::to_string(10 * column + row) + "A"),
                          gridColumns * (row - 1) + column - 1);
    }
}

class MappedMulticolumn : public ::testing::Test {
protected:
    ScratchDirectory dir;
};

// Columns named after their electrodes become units on those electrodes, in column order;
// the stimulus column stays a stimulus; columns the map does not name are left out and
// named.
TEST_F(MappedMulticolumn, ColumnsBecomeUnitsOnTheirElectrodes) {
    const std::string map = dir.Write("map.csv", "name,electrode\n12,12\n21,21\n");
    const std::string path = dir.Write(
        "multi.txt",
        "ch_12A_unit_0\tch_12A_unit_1\tSweep_Start\t1000\tch_21A_unit_0\tSweep_Stop\t\r\n"
        "0.5\t0.6\t0.1\t1.0\t0.7\t0.2\t\r\n"
        "0.8\t\t0.3\t2.0\t\t0.4\t\r\n");
    ImportOptions options;
    options.channelMap = map;
    options.electrodesFromZero = true; // a map's electrodes are places: not moved
    const ImportOutcome outcome = ReadSpikeFile(SpikeFileLayout::Multicolumn, path, options);
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    const DataSet& d = outcome.data;
    EXPECT_FALSE(d.MulticolumnMode);
    EXPECT_EQ(d.SpikeTimes[60], (std::vector<double>{0.5, 0.8}));
    EXPECT_EQ(d.SpikeTimes[61], (std::vector<double>{0.6}));
    EXPECT_EQ(d.SpikeTimes[105], (std::vector<double>{0.7}));
    EXPECT_EQ(d.TotalSpikes(), 4u);
    EXPECT_EQ(d.UnitCount, 105);
    // The fourth column is the stimulus, as without a map.
    ASSERT_EQ(d.StimTable.size(), 4u);
    EXPECT_EQ(d.StimTable[0].Time, 1.0);
    EXPECT_EQ(d.RecordingTime, 2.0);
    ASSERT_EQ(outcome.notes.size(), 2u);
    EXPECT_EQ(outcome.notes[1],
              "2 units got no code and are left out with their 4 spikes (the channel map does "
              "not name them): column 3 (\"Sweep_Start\"), column 6 (\"Sweep_Stop\")");
}

TEST_F(MappedMulticolumn, AFaultyMapFailsTheImportNamingTheMap) {
    const std::string map = dir.Write("map.csv", "electrode,name\n");
    const std::string path = dir.Write("multi.txt", "a\t\r\n0.5\t\r\n");
    ImportOptions options;
    options.channelMap = map;
    const ImportOutcome outcome = ReadSpikeFile(SpikeFileLayout::Multicolumn, path, options);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error->file, map);
}

} // namespace
} // namespace quorvex
