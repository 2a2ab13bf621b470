// How units of recordings that name them their own way get the data model's codes, and what
// the import says about those that get none.
#include "UnitNumbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex {
namespace {

// Builds a unit with the given spikes on one electrode, named u followed by the electrode unless a
// name is given.
FoundUnit On(std::int64_t electrode, std::vector<double> times, std::string name = {}) {
    FoundUnit u;
    u.name = name.empty() ? "u" + std::to_string(electrode) : name;
    u.electrode = electrode;
    u.times = std::move(times);
    return u;
}

// Lists the codes from 1 to kMaxUnits that hold at least one spike, so an empty code does not
// show.
std::vector<int> CodesWithSpikes(const DataSet& d) {
    std::vector<int> codes;
    for (int u = 1; u <= kMaxUnits; ++u)
        if (!d.SpikeTimes[u].empty()) codes.push_back(u);
    return codes;
}

TEST(PlaceUnits, SubUnitsAreTheUnitsOrderOnTheirElectrode) {
    // Electrode 12 holds three units, which get codes 60, 61 and 62 in the order they appear.
    // Electrode 3 gets 15, so a code is five times the electrode plus the sub-unit.
    std::vector<FoundUnit> units = {On(12, {0.1}), On(12, {0.2}), On(3, {0.3}),
                                    On(12, {0.4}), On(0, {0.5}),  On(0, {0.6})};
    DataSet d;
    std::vector<std::string> notes;
    PlaceUnits(units, UnitPlacement::ByElectrode, {}, d, notes);
    EXPECT_TRUE(notes.empty());
    // Electrode 0 starts at sub-unit 1: code 0 names no unit.
    EXPECT_EQ(CodesWithSpikes(d), (std::vector<int>{1, 2, 15, 60, 61, 62}));
    EXPECT_EQ(d.SpikeTimes[62], std::vector<double>{0.4});
    EXPECT_EQ(d.SpikeTimes[1], std::vector<double>{0.5});
    EXPECT_FALSE(d.MulticolumnMode);
    // UnitCount is the highest code used, 62, not the number of units.
    EXPECT_EQ(d.UnitCount, 62);
}

// Each case: the units' electrodes (each unit one spike), the codes that hold a spike, and the
// note about the rest.
TEST(PlaceUnits, UnitsThatGetNoCodeAreNamedAndTheOthersKept) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> electrodes;
        bool fromZero;
        std::vector<int> codes;
        const char* note; // empty: none
    };
    // Electrode 7's first five units take codes 35 to 39. Electrode 100 has only code 500, so its
    // second unit and electrode 101 are dropped. Counting from zero moves every electrode up one:
    // 0 gives 5 and 6, 99 gives 500, and 100 would need 505.
    const std::vector<Case> cases = {
        {"a sixth unit on an electrode",
         {7, 7, 7, 7, 7, 7},
         false,
         {35, 36, 37, 38, 39},
         "1 unit got no code and is left out with its 1 spike (an electrode holds at most five "
         "units (sub-units 0 to 4)): u7 (electrode 7, its unit 6)"},
        {"electrode 0 holds four",
         {0, 0, 0, 0, 0},
         false,
         {1, 2, 3, 4},
         "1 unit got no code and is left out with its 1 spike (an electrode holds at most five "
         "units (sub-units 0 to 4)): u0 (electrode 0, its unit 5)"},
        {"electrodes above 100, and 100 holds one",
         {100, 100, 101},
         false,
         {500},
         "2 units got no code and are left out with their 2 spikes (unit codes end at 500, which "
         "is electrode 100, sub-unit 0): u100 (electrode 100.1), u101 (electrode 101.0)"},
        {"a negative electrode", {-2, 4}, false, {20},
         "1 unit got no code and is left out with its 1 spike (a negative electrode number names "
         "no unit): u-2 (electrode -2)"},
        {"electrodes from 0 move every unit five codes up",
         {0, 0, 99, 100},
         true,
         {5, 6, 500},
         "1 unit got no code and is left out with its 1 spike (unit codes end at 500, which is "
         "electrode 100, sub-unit 0): u100 (electrode 101.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FoundUnit> units;
        for (std::int64_t e : c.electrodes)
            units.push_back(On(e, {1.0 + static_cast<double>(units.size())}));
        ImportOptions options;
        options.electrodesFromZero = c.fromZero;
        DataSet d;
        std::vector<std::string> notes;
        PlaceUnits(units, UnitPlacement::ByElectrode, options, d, notes);
        EXPECT_EQ(CodesWithSpikes(d), c.codes);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], c.note);
    }
}

TEST(PlaceUnits, EachReasonHasItsOwnNoteAndLongListsAreCut) {
    std::vector<FoundUnit> units;
    // Seventeen units on electrode 3 fill codes 15 to 19, and the twelve left over carry two
    // spikes each, 24 in all.
    for (int i = 0; i < 17; ++i)
        units.push_back(On(3, {0.5, 0.6}, "cluster " + std::to_string(i)));
    FoundUnit none;
    none.name = "unit id 99";
    none.times = {0.1};
    units.push_back(none);
    FoundUnit unmapped;
    unmapped.name = "column 4 (\"Sweep_Start\")";
    unmapped.notInMap = true;
    // A unit the channel map does not name is reported even though it has no spikes.
    units.push_back(unmapped);
    DataSet d;
    std::vector<std::string> notes;
    PlaceUnits(units, UnitPlacement::ByElectrode, {}, d, notes);
    EXPECT_EQ(CodesWithSpikes(d), (std::vector<int>{15, 16, 17, 18, 19}));
    // Each reason gives its own note, in the order: electrode full, no electrode, not in the map.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].rfind("12 units got no code and are left out with their 24 spikes (an "
                             "electrode holds at most five units",
                             0),
              0u)
        << notes[0];
    // The list of names is cut: the ten left-out units up to cluster 14 are named, and clusters 15
    // and 16 are only counted.
    EXPECT_NE(notes[0].find("cluster 14 (electrode 3, its unit 15), and 2 more"),
              std::string::npos)
        << notes[0];
    EXPECT_EQ(notes[1], "1 unit got no code and is left out with its 1 spike (the recording "
                        "gives them no electrode): unit id 99");
    EXPECT_EQ(notes[2], "1 unit got no code and is left out with its 0 spikes (the channel map "
                        "does not name them): column 4 (\"Sweep_Start\")");
}

TEST(PlaceUnits, ChannelMapElectrodesAreTakenAsTheyAre) {
    // The mapped unit keeps electrode 10 and gets code 50. electrodesFromZero moves the unmapped
    // unit to electrode 11, code 55.
    FoundUnit mapped = On(10, {0.1});
    mapped.electrodeFromMap = true;
    std::vector<FoundUnit> units = {mapped, On(10, {0.2})};
    ImportOptions options;
    options.electrodesFromZero = true;
    DataSet d;
    std::vector<std::string> notes;
    PlaceUnits(units, UnitPlacement::ByElectrode, options, d, notes);
    EXPECT_EQ(d.SpikeTimes[50], std::vector<double>{0.1});
    EXPECT_EQ(d.SpikeTimes[55], std::vector<double>{0.2});
}

TEST(PlaceUnits, ColumnsAreTheUnitsOrderUpTo500) {
    // Unit i goes to column i+1, so units 0 to 499 fill all 500 columns and the last two units are
    // dropped.
    std::vector<FoundUnit> units(502);
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i].name = "unit id " + std::to_string(i);
        if (i != 2) units[i].times = {0.001 * static_cast<double>(i + 1)};
    }
    DataSet d;
    std::vector<std::string> notes;
    PlaceUnits(units, UnitPlacement::ByColumn, {}, d, notes);
    EXPECT_TRUE(d.MulticolumnMode);
    EXPECT_EQ(d.UnitCount, 500);
    EXPECT_TRUE(d.SpikeTimes[3].empty()); // an empty unit keeps its column
    // Unit 499 has its single spike at 0.001 times 500, which is 0.5.
    EXPECT_EQ(d.SpikeTimes[500], std::vector<double>{0.5});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "2 units got no code and are left out with their 2 spikes (a data set "
                        "holds at most 500 columns): unit id 500 (column 501), unit id 501 "
                        "(column 502)");
}

// By electrode the recording lasts to the last record of any kind, in whole bins, as a pairs
// file; by column to the latest of the columns' last spikes, the bin it reaches into counted,
// as a multicolumn file.
TEST(PlaceUnits, TheRecordingEndsAsInTheLayoutItsCodesFollow) {
    for (UnitPlacement placement : {UnitPlacement::ByElectrode, UnitPlacement::ByColumn}) {
        // The second unit's times are not sorted, so its last spike, 0.9, is what counts, not its
        // largest, 1.2.
        std::vector<FoundUnit> units = {On(2, {0.3, 1.001}), On(3, {1.2, 0.9})};
        DataSet d;
        d.StimTable = {{1.5, 100}, {1.6, 200}};
        std::vector<std::string> notes;
        PlaceUnits(units, placement, {}, d, notes);
        if (placement == UnitPlacement::ByElectrode) {
            // The last record of any kind is the stimulus at 1.6 s, which is 320 whole bins of
            // 0.005 s.
            EXPECT_EQ(d.RecordingTime, 1.6);
            EXPECT_EQ(d.PopBinCount, 320);
        } else {
            // The later of the columns' last spikes is 1.001 s, and counting the bin it reaches
            // into gives 201.
            EXPECT_EQ(d.RecordingTime, 1.001);
            EXPECT_EQ(d.PopBinCount, 201);
        }
    }
}

TEST(IdentifierStimulusCode, TheCodeAPairsFileGivesItsMark) {
    // The test expects 1000 and 2000 to give 100 and 200, a text using the given decimal separator
    // to give 4, and a text that is not a number to give the third argument.
    EXPECT_EQ(IdentifierStimulusCode("1000", ",", 0), 100.0);
    EXPECT_EQ(IdentifierStimulusCode("2000", ",", 0), 200.0);
    EXPECT_EQ(IdentifierStimulusCode("42,5", ",", 0), 4.0);
    EXPECT_EQ(IdentifierStimulusCode("mark", ",", 7), 7.0);
}

} // namespace
} // namespace quorvex
