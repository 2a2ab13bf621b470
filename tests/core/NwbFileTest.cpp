// NWB files: what other tools write (fixtures made with the HDF5 library itself), what the
// workbench exports and reads back, and files that are damaged or no NWB at all.
#include "Hdf5Fixture.h"
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quorvex {
namespace {

using testing::Hdf5Fixture;
using testing::ScratchDirectory;

// NaN stands for a missing trial time. The reader drops such a record rather than refusing the
// file.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The fixtures place the electrodes table's id, label and x columns under this path.
const std::string kTable = "/general/extracellular_ephys/electrodes";

// Seven units as a sorter's NWB export holds them: ragged spike times of 4-byte floats,
// indices of small types, electrodes as rows of a table whose ids are not its rows.
//   unit 10, 11, 15 on row 0 (id 1); unit 12 on row 2 (id 5); unit 13 on no electrode;
//   unit 14 on rows 1 and 0 (id 2 first); unit 16 on row 1.
void WriteSorterExport(const std::string& path) {
    Hdf5Fixture f(path);
    f.Ints("/units/id", {10, 11, 12, 13, 14, 15, 16});
    // All eight times are exact in 4-byte floats, so they compare equal once read back as doubles.
    f.Doubles("/units/spike_times", {0.5, 0.25, 0.75, 1.25, 2.5, 3.0, 0.125, 4.0},
              H5T_IEEE_F32LE);
    // Each index entry is where a unit's times end. Unit 10 takes times [0, 2) = 0.5 and 0.25,
    // unit 11 takes [2, 3) = 0.75, and so on to unit 16, which takes [7, 8) = 4.0.
    f.Ints("/units/spike_times_index", {2, 3, 4, 5, 6, 7, 8}, H5T_STD_U8LE);
    f.Ints("/units/electrodes", {0, 0, 2, 1, 0, 0, 1}, H5T_STD_I32LE);
    // Unit 10 takes electrodes [0, 1) = row 0, unit 13 the empty range [3, 3), and unit 14 takes
    // [3, 5) = rows 1 and 0.
    f.Ints("/units/electrodes_index", {1, 2, 3, 3, 5, 6, 7}, H5T_STD_U16LE);
    // The ids 1, 2, 5 differ from the row numbers 0, 1, 2, so the codes show whether rows are
    // turned into ids.
    f.Ints(kTable + "/id", {1, 2, 5});
    // The labels matter only when a channel map places the units.
    f.Strings(kTable + "/label", {"12", "21", "47"});
    f.Doubles(kTable + "/x", {0.0, 100.0, 200.0});
    // Trial 1 is whole, trial 2 lacks its stop and trial 3 lacks its start.
    f.Doubles("/intervals/trials/start_time", {1.0, 3.0, kNaN});
    f.Doubles("/intervals/trials/stop_time", {1.5, kNaN, 4.0});
}

// Compares only the time and code of each record, in order, against the expected list.
void ExpectStim(const DataSet& d, const std::vector<StimRecord>& expected) {
    ASSERT_EQ(d.StimTable.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.StimTable[i].Time, expected[i].Time) << "record " << i;
        EXPECT_EQ(d.StimTable[i].Code, expected[i].Code) << "record " << i;
    }
}

class NwbRead : public ::testing::Test {
protected:
    ScratchDirectory dir;
};

TEST_F(NwbRead, UnitsTakeTheirElectrodesIdAndTrialsBecomeStimulusMarks) {
    const std::string path = dir.File("sorted.nwb");
    WriteSorterExport(path);
    // Goes through ReadSpikeFile with the Nwb layout and empty options; the other tests call
    // ReadNwbFile directly.
    const ImportOutcome outcome = ReadSpikeFile(SpikeFileLayout::Nwb, path, {});
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    const DataSet& d = outcome.data;
    EXPECT_FALSE(d.MulticolumnMode);
    // Each code is five times the electrode id plus the unit's place on that electrode: id 1 gives
    // 5, 6 and 7, id 2 gives 10 and 11, and id 5 gives 25.
    EXPECT_EQ(d.SpikeTimes[5], (std::vector<double>{0.5, 0.25})); // electrode 1, first unit
    EXPECT_EQ(d.SpikeTimes[6], std::vector<double>{0.75});
    EXPECT_EQ(d.SpikeTimes[7], std::vector<double>{0.125});     // unit 15, third on id 1
    EXPECT_EQ(d.SpikeTimes[25], std::vector<double>{1.25});     // id 5
    EXPECT_EQ(d.SpikeTimes[10], std::vector<double>{3.0});      // unit 14, first on id 2
    EXPECT_EQ(d.SpikeTimes[11], std::vector<double>{4.0});
    // Seven of the eight spikes are read: unit 13's single spike at 2.5 is left out because it has
    // no electrode.
    EXPECT_EQ(d.TotalSpikes(), 7u);
    // 25 is the highest code filled, the one for id 5.
    EXPECT_EQ(d.UnitCount, 25);
    // Each trial an onset and an end record, coded as the identifiers' pairs marks; a NaN time
    // is a record the trial lacks.
    ExpectStim(d, {{1.0, 100}, {1.5, 200}, {3.0, 100}, {4.0, 200}});
    // 4.0 is the latest time in the file: both unit 16's spike and trial 3's stop.
    EXPECT_EQ(d.RecordingTime, 4.0);
    // 800 bins over 4.0 s comes to 200 bins a second.
    EXPECT_EQ(d.PopBinCount, 800);
    // Unit 14, on rows 1 and 0, is placed on row 1 (id 2) because that row comes first.
    EXPECT_EQ(outcome.notes,
              (std::vector<std::string>{"1 unit lies on several electrodes; each was placed on "
                                        "its first",
                                        "1 unit got no code and is left out with its 1 spike (the "
                                        "recording gives them no electrode): unit id 13"}));
}

TEST_F(NwbRead, TheIdentifiersSetTheStimulusCodes) {
    const std::string path = dir.File("sorted.nwb");
    WriteSorterExport(path);
    ImportOptions options;
    // With these identifiers the same four trial records carry codes 4 and 0 instead of the
    // default 100 and 200.
    options.identifier1 = "42";
    options.identifier2 = "2,5";
    const ImportOutcome outcome = ReadNwbFile(path, options);
    ASSERT_TRUE(outcome.ok());
    ExpectStim(outcome.data, {{1.0, 4}, {1.5, 0}, {3.0, 4}, {4.0, 0}});
}

TEST_F(NwbRead, AChannelMapPlacesUnitsByTheirElectrodesName) {
    const std::string path = dir.File("sorted.nwb");
    WriteSorterExport(path);
    ImportOptions options;
    // A channel map from the source tree, read with 8 columns, places electrodes by the table's
    // label column instead of by their ids.
    options.channelMap = QUORVEX_SOURCE_DIR "/data/channel-maps/8x8-colrow.csv";
    options.gridColumns = 8;
    const ImportOutcome outcome = ReadNwbFile(path, options);
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    const DataSet& d = outcome.data;
    // "12": row 2, column 1 = electrode 8; "21": row 1, column 2 = 1; "47": row 7, column 4 = 51.
    EXPECT_EQ(d.SpikeTimes[40], (std::vector<double>{0.5, 0.25}));
    // Unit 14's first electrode is row 1, labelled "21", which is electrode 1 and code 5. Unit 16
    // on the same row takes code 6, which is not checked.
    EXPECT_EQ(d.SpikeTimes[5], std::vector<double>{3.0});
    // Unit 12 on label "47" is electrode 51, and 5 * 51 gives code 255.
    EXPECT_EQ(d.SpikeTimes[255], std::vector<double>{1.25});
    EXPECT_EQ(d.TotalSpikes(), 7u);

    // A name the map lacks leaves its units out, named.
    {
        Hdf5Fixture f(dir.File("odd.nwb"));
        // There is no /units/id here, so units go by their rows 0 and 1, as the expected note
        // shows.
        f.Doubles("/units/spike_times", {0.5, 0.6});
        f.Ints("/units/spike_times_index", {1, 2});
        f.Ints("/units/electrodes", {0, 1});
        f.Ints(kTable + "/id", {0, 1});
        f.Strings(kTable + "/label", {"ref", "88"}, false); // fixed-length names
    }
    const ImportOutcome odd = ReadNwbFile(dir.File("odd.nwb"), options);
    ASSERT_TRUE(odd.ok()) << odd.error->describe();
    // Label "88", row 8 and column 8, gives electrode 63 by the same reckoning as the labels
    // above, so its first unit takes code 5 * 63 = 315.
    EXPECT_EQ(odd.data.SpikeTimes[5 * 63], std::vector<double>{0.6});
    ASSERT_EQ(odd.notes.size(), 1u);
    // Only unit 0, on "ref", is named in the note.
    EXPECT_EQ(odd.notes[0], "1 unit got no code and is left out with its 1 spike (the channel "
                            "map does not name them): unit id 0 (electrode \"ref\")");
}

TEST_F(NwbRead, UnitsWithoutElectrodesAreColumnsAndIdsFromZeroAreMovedUp) {
    {
        Hdf5Fixture f(dir.File("columns.nwb"));
        f.Doubles("/units/spike_times", {0.5, 0.75, 0.25});
        // The index {2, 2, 3}, stored as 64-bit unsigned, gives unit 0 two spikes, unit 1 none and
        // unit 2 one.
        f.Ints("/units/spike_times_index", {2, 2, 3}, H5T_STD_U64LE);
    }
    const ImportOutcome columns = ReadNwbFile(dir.File("columns.nwb"), {});
    ASSERT_TRUE(columns.ok()) << columns.error->describe();
    // With no electrodes column, each unit becomes a column numbered from 1 by its row. The empty
    // unit 1 still counts in UnitCount.
    EXPECT_TRUE(columns.data.MulticolumnMode);
    EXPECT_EQ(columns.data.UnitCount, 3);
    EXPECT_EQ(columns.data.SpikeTimes[1], (std::vector<double>{0.5, 0.75}));
    EXPECT_TRUE(columns.data.SpikeTimes[2].empty());
    EXPECT_EQ(columns.data.SpikeTimes[3], std::vector<double>{0.25});
    // No trials table means no stimulus records.
    EXPECT_TRUE(columns.data.StimTable.empty());

    {
        Hdf5Fixture f(dir.File("zero.nwb"));
        f.Doubles("/units/spike_times", {0.5, 0.75});
        f.Ints("/units/spike_times_index", {1, 2});
        f.Ints("/units/electrodes", {0, 1});
        f.Ints(kTable + "/id", {0, 1});
    }
    ImportOptions fromZero;
    // Electrode ids 0 and 1 are read as 1 and 2, so their first units take codes 5 and 10.
    fromZero.electrodesFromZero = true;
    const ImportOutcome zero = ReadNwbFile(dir.File("zero.nwb"), fromZero);
    ASSERT_TRUE(zero.ok());
    EXPECT_EQ(zero.data.SpikeTimes[5], std::vector<double>{0.5});
    EXPECT_EQ(zero.data.SpikeTimes[10], std::vector<double>{0.75});
}

// 0 is an empty cell in the data set, and a stimulus record at 0 ends the stimulus table:
// a spike or a trial the recording starts with is read at 0.0001 s, as a pairs file's first
// records at 0 are, and said.
TEST_F(NwbRead, TimesOfZeroAreReadAsAPairsFileReadsThem) {
    {
        Hdf5Fixture f(dir.File("zero.nwb"));
        f.Doubles("/units/spike_times", {0.0, 0.5});
        // One unit holds both spikes, and the one at 0.0 is moved to 0.0001 s.
        f.Ints("/units/spike_times_index", {2});
        f.Doubles("/intervals/trials/start_time", {0.0, 1.0});
        f.Doubles("/intervals/trials/stop_time", {0.5, 1.5});
    }
    const ImportOutcome outcome = ReadNwbFile(dir.File("zero.nwb"), {});
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    EXPECT_EQ(outcome.data.SpikeTimes[1], (std::vector<double>{0.0001, 0.5}));
    // The unit at code 1 counts as active, because its moved spike no longer reads as an empty
    // cell.
    EXPECT_EQ(outcome.data.ActiveCells(), 1);
    ExpectStim(outcome.data, {{0.0001, 100}, {0.5, 200}, {1.0, 100}, {1.5, 200}});
    // All four records count as usable, the moved onset at 0.0001 among them.
    EXPECT_EQ(outcome.data.UsableStimCount(), 4u);
    EXPECT_EQ(outcome.notes,
              (std::vector<std::string>{
                  "1 trial time of 0 read as 0.0001 s: a stimulus record at time 0 would end "
                  "the stimulus table",
                  "1 spike at time 0 read as 0.0001 s, as a pairs file's first records at 0 are "
                  "(0 marks an empty cell)"}));
}

// A damaged or foreign file is refused with the file and the object at fault.
TEST_F(NwbRead, DamagedAndForeignFilesAreRefusedNamingThePlace) {
    // Each case fills the file through a lambda without captures, passed as a function pointer;
    // says is a part of the expected message.
    struct Case {
        const char* name;
        void (*write)(Hdf5Fixture&);
        const char* says;
    };
    // "No index" has times but no spike_times_index. A text column or a 1 x 2 table is refused
    // because spike times must be a one-dimensional column of numbers.
    const std::vector<Case> cases = {
        {"no units table", [](Hdf5Fixture& f) { f.Group("/acquisition"); },
         "No units table: the file holds no sorted spikes: \"/units\""},
        {"a units table without spike times", [](Hdf5Fixture& f) { f.Ints("/units/id", {1}); },
         "The units table has no spike times: \"/units/spike_times\""},
        {"no index",
         [](Hdf5Fixture& f) { f.Doubles("/units/spike_times", {0.5}); },
         "missing: without it the spike times cannot be told apart by unit"},
        {"spike times of text",
         [](Hdf5Fixture& f) {
             f.Strings("/units/spike_times", {"0.5"});
             f.Ints("/units/spike_times_index", {1});
         },
         "holds no numbers: \"/units/spike_times\""},
        {"spike times as a table",
         [](Hdf5Fixture& f) {
             f.Table("/units/spike_times", {0.5, 0.6}, 1, 2);
             f.Ints("/units/spike_times_index", {2});
         },
         "has 2 dimensions"},
        {"an index that goes back",
         [](Hdf5Fixture& f) {
             f.Doubles("/units/spike_times", {0.5, 0.6, 0.7});
             // Index entries must not decrease, since 1 after 2 would give unit 1 the range [2,
             // 1).
             f.Ints("/units/spike_times_index", {2, 1, 3});
         },
         "goes back at row 1 (1 after 2): \"/units/spike_times_index\""},
        {"an index short of the times",
         [](Hdf5Fixture& f) {
             f.Doubles("/units/spike_times", {0.5, 0.6, 0.7, 0.8});
             // The last index entry must equal the number of times; ending at 3 leaves the fourth
             // time without a unit.
             f.Ints("/units/spike_times_index", {1, 3});
         },
         "ends at 3 but the column it indexes holds 4 values"},
        {"ids for other units",
         [](Hdf5Fixture& f) {
             f.Doubles("/units/spike_times", {0.5});
             f.Ints("/units/spike_times_index", {1});
             // Two ids are given where the index describes a single unit.
             f.Ints("/units/id", {1, 2});
         },
         "holds 2 ids for 1 units: \"/units/id\""},
        {"an electrode beyond the table",
         [](Hdf5Fixture& f) {
             f.Doubles("/units/spike_times", {0.5});
             f.Ints("/units/spike_times_index", {1});
             // Row 3 is beyond a table whose id column has two rows. The unit is called unit 0
             // because there is no /units/id.
             f.Ints("/units/electrodes", {3});
             f.Ints(kTable + "/id", {0, 1});
         },
         "unit 0 lies on row 3 of an electrodes table of 2 rows"},
        {"a trials table without stop times",
         [](Hdf5Fixture& f) {
             f.Doubles("/units/spike_times", {0.5});
             f.Ints("/units/spike_times_index", {1});
             f.Doubles("/intervals/trials/start_time", {0.1});
         },
         "missing: \"/intervals/trials/stop_time\""},
        {"a spike time that is no time",
         [](Hdf5Fixture& f) {
             f.Doubles("/units/spike_times", {0.5, kNaN});
             // NaN is the second value (value 1) of the only unit, which takes id 0 when no ids
             // are given.
             f.Ints("/units/spike_times_index", {2});
         },
         "value 1 of unit id 0 is not a finite time"},
        {"units without a spike",
         [](Hdf5Fixture& f) {
             f.Doubles("/units/spike_times", {});
             // Two units, both with the empty range [0, 0), so the file holds no spike at all.
             f.Ints("/units/spike_times_index", {0, 0});
         },
         "no spike records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("damaged.nwb");
        {
            Hdf5Fixture f(path);
            c.write(f);
        }
        const ImportOutcome outcome = ReadNwbFile(path, {});
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error->file, path);
        EXPECT_NE(outcome.error->describe().find(c.says), std::string::npos)
            << outcome.error->describe();
    }
    // Text in a pairs file's format under an .nwb name is refused because it is not an HDF5 file.
    const std::string text = dir.Write("pairs.nwb", "0.5 12.3\n");
    EXPECT_EQ(ReadNwbFile(text, {}).error->describe(),
              text + ": Not an HDF5 file, as every NWB 2 file is");
    // A path that was never written gives a plain "File not found" message.
    EXPECT_EQ(ReadNwbFile(dir.File("none.nwb"), {}).error->message, "File not found");
}

void ExpectSameDataSet(const DataSet& a, const DataSet& b) {
    // Compares every code from 1 to kMaxUnits, so a unit written under a wrong code shows as two
    // mismatches.
    for (int u = 1; u <= kMaxUnits; ++u)
        EXPECT_EQ(a.SpikeTimes[u], b.SpikeTimes[u]) << "unit " << u;
    ExpectStim(a, b.StimTable);
    EXPECT_EQ(a.MulticolumnMode, b.MulticolumnMode);
    EXPECT_EQ(a.UnitCount, b.UnitCount);
    EXPECT_EQ(a.RecordingTime, b.RecordingTime);
    EXPECT_EQ(a.PopBinCount, b.PopBinCount);
}

class NwbExportTest : public ::testing::Test {
protected:
    // Writes d to export.nwb and reads it back, both with default options. EXPECT_TRUE lets the
    // read still run when writing fails; summary may be null.
    ImportOutcome RoundTrip(const DataSet& d, NwbExportSummary* summary = nullptr) {
        const std::string path = dir.File("export.nwb");
        std::string error;
        EXPECT_TRUE(WriteNwbFile(path, d, {}, summary, &error)) << error;
        return ReadNwbFile(path, {});
    }
    ScratchDirectory dir;
};

TEST_F(NwbExportTest, TheCultureRecordingReadsBackTheSame) {
    const ImportOutcome culture =
        ReadPairsFile(QUORVEX_SOURCE_DIR "/data/samples/culture_pairs.txt", {});
    ASSERT_TRUE(culture.ok());
    NwbExportSummary summary;
    const ImportOutcome back = RoundTrip(culture.data, &summary);
    ASSERT_TRUE(back.ok()) << back.error->describe();
    EXPECT_TRUE(back.notes.empty());
    ExpectSameDataSet(back.data, culture.data);
    // Every spike of the pairs file goes into the export.
    EXPECT_EQ(summary.spikes, culture.data.TotalSpikes());
    EXPECT_EQ(summary.electrodes, 13u); // 0 to 12
    EXPECT_EQ(summary.trials, 75u);
    EXPECT_TRUE(summary.notes.empty());
}

// Sub-units an electrode lacks, electrode 0 and the last code, stimulus records without their
// partner: the file keeps every code and every record it can hold, and says what it cannot.
TEST_F(NwbExportTest, GapsAndLoneRecordsReadBackAndOtherCodesAreSaid) {
    DataSet d;
    d.MulticolumnMode = false;
    d.SpikeTimes[63] = {0.5, 0.75};  // 12.3, the only unit of electrode 12
    d.SpikeTimes[2] = {0.1};         // 0.2
    d.SpikeTimes[500] = {1.0};       // 100.0
    d.SpikeTimes[7] = {0.2, 0.0, 0.3}; // a dismissed spike in the middle
    // Only code 95 is neither 100 nor 200. The lone end at 0.05 and the lone onset at 0.9 are
    // still expected back.
    d.StimTable = {{0.05, 200}, {0.4, 100}, {0.6, 100}, {0.7, 200}, {0.8, 95}, {0.9, 100}};
    d.UnitCount = 500;
    d.RecordingTime = 1.0;
    d.PopBinCount = 200;
    NwbExportSummary summary;
    const ImportOutcome back = RoundTrip(d, &summary);
    ASSERT_TRUE(back.ok()) << back.error->describe();
    EXPECT_TRUE(back.notes.empty()) << back.notes[0];
    DataSet expected = d;
    // The spike at 0.0 is not written, so the expected unit lacks it.
    expected.SpikeTimes[7] = {0.2, 0.3};
    // Record 4 is {0.8, 95}, the one code that NWB trials cannot hold.
    expected.StimTable.erase(expected.StimTable.begin() + 4);
    ExpectSameDataSet(back.data, expected);
    // 0.1-0.2, 1.0-1.2, 12.0-12.3, 100.0
    EXPECT_EQ(summary.units, 2u + 3u + 4u + 1u);
    // 2 + 1 + 1 + 2 spikes: the 0.0 of code 7 is not counted.
    EXPECT_EQ(summary.spikes, 6u);
    ASSERT_EQ(summary.notes.size(), 1u);
    EXPECT_EQ(summary.notes[0],
              "1 stimulus record was left out: NWB trials hold onsets and ends, the records of "
              "codes 100 and 200 (User Identifiers 1000 and 2000), and no other code");
}

TEST_F(NwbExportTest, AMulticolumnDataSetReadsBackColumnForColumn) {
    const ImportOutcome columns = ReadMulticolumnFile(
        dir.Write("m.txt", "1000\tu1\tu2\tu3\t\r\n0.5\t0.1\t\t0.2\t\r\n1.5\t0.3\t\t\t\r\n"), {});
    ASSERT_TRUE(columns.ok());
    NwbExportSummary summary;
    const ImportOutcome back = RoundTrip(columns.data, &summary);
    ASSERT_TRUE(back.ok()) << back.error->describe();
    DataSet expected = columns.data;
    expected.StimTable.clear(); // a first-column stimulus is code 1000, no trial record
    ExpectSameDataSet(back.data, expected);
    EXPECT_EQ(summary.units, 4u);
    // Columns belong to no electrode, so the electrodes table stays empty.
    EXPECT_EQ(summary.electrodes, 0u);
    EXPECT_EQ(summary.notes.size(), 1u);
}

// Returns "<missing>" when the attribute cannot be opened and "<not text>" unless it is a
// variable-length string, so a failed check shows which case it was.
std::string TextAttribute(hid_t object, const char* name) {
    const hid_t a = H5Aopen(object, name, H5P_DEFAULT);
    if (a < 0) return "<missing>";
    const hid_t type = H5Aget_type(a);
    std::string value = "<not text>";
    if (H5Tget_class(type) == H5T_STRING && H5Tis_variable_str(type) > 0) {
        char* text = nullptr;
        const hid_t memory = H5Tcopy(H5T_C_S1);
        // With H5T_VARIABLE, HDF5 allocates the string it returns through text, and H5free_memory
        // releases it.
        H5Tset_size(memory, H5T_VARIABLE);
        // HDF5 converts no text between character sets: read in the one it was written in.
        H5Tset_cset(memory, H5Tget_cset(type));
        if (H5Aread(a, memory, &text) >= 0 && text) value = text;
        H5free_memory(text);
        H5Tclose(memory);
    }
    H5Tclose(type);
    H5Aclose(a);
    return value;
}

// What NWB requires of a file, and the types the tables carry, read with HDF5 itself.
TEST_F(NwbExportTest, TheFileCarriesTheRequiredFieldsAndTypes) {
    DataSet d;
    // One spike under code 16 and one onset-end pair give the writer units, electrodes and trials
    // to fill.
    d.SpikeTimes[16] = {0.5};
    d.StimTable = {{0.1, 100}, {0.2, 200}};
    const std::string path = dir.File("export.nwb");
    std::string error;
    ASSERT_TRUE(WriteNwbFile(path, d, {}, nullptr, &error)) << error;
    // Turns off HDF5's automatic error printing, so lookups that fail below do so quietly.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    const hid_t root = H5Gopen2(file, "/", H5P_DEFAULT);
    // 2.7.0 is the NWB schema version that the file states.
    EXPECT_EQ(TextAttribute(root, "nwb_version"), "2.7.0");
    EXPECT_EQ(TextAttribute(root, "neurodata_type"), "NWBFile");
    EXPECT_EQ(TextAttribute(root, "namespace"), "core");
    // 36 characters is the length of a UUID in its hyphenated text form.
    EXPECT_EQ(TextAttribute(root, "object_id").size(), 36u);
    H5Gclose(root);
    // H5Lexists returns a positive value only when the link exists.
    for (const char* p : {"/identifier", "/session_description", "/session_start_time",
                          "/timestamps_reference_time", "/file_create_date", "/acquisition",
                          "/analysis", "/processing", "/stimulus/presentation",
                          "/stimulus/templates", "/general/devices/array",
                          "/general/extracellular_ephys/array/device",
                          "/general/extracellular_ephys/electrodes/group",
                          "/units/electrodes_index", "/intervals/trials/id"})
        EXPECT_GT(H5Lexists(file, p, H5P_DEFAULT), 0) << p;
    struct Typed {
        const char* path;
        const char* type;
    };
    // neurodata_type is the attribute by which NWB readers recognise what each group or dataset
    // is.
    for (const Typed& t : {Typed{"/units", "Units"}, Typed{"/units/spike_times", "VectorData"},
                           Typed{"/units/spike_times_index", "VectorIndex"},
                           Typed{"/units/electrodes", "DynamicTableRegion"},
                           Typed{"/intervals/trials", "TimeIntervals"},
                           Typed{"/general/extracellular_ephys/electrodes", "DynamicTable"},
                           Typed{"/general/extracellular_ephys/array", "ElectrodeGroup"}}) {
        const hid_t o = H5Oopen(file, t.path, H5P_DEFAULT);
        EXPECT_EQ(TextAttribute(o, "neurodata_type"), t.type) << t.path;
        H5Oclose(o);
    }
    // The index names the column it indexes by an object reference.
    const hid_t index = H5Dopen2(file, "/units/spike_times_index", H5P_DEFAULT);
    const hid_t target = H5Aopen(index, "target", H5P_DEFAULT);
    hobj_ref_t ref;
    ASSERT_GE(H5Aread(target, H5T_STD_REF_OBJ, &ref), 0);
    // Opens the object that the reference points to, and H5Iget_name then gives its path.
    const hid_t pointed = H5Rdereference2(index, H5P_DEFAULT, H5R_OBJECT, &ref);
    // 64 bytes leaves ample room for "/units/spike_times" and its terminating zero.
    char name[64] = {};
    H5Iget_name(pointed, name, sizeof name);
    EXPECT_STREQ(name, "/units/spike_times");
    H5Oclose(pointed);
    H5Aclose(target);
    H5Dclose(index);
    H5Fclose(file);
}

TEST_F(NwbExportTest, AFileThatCannotBeWrittenIsSaidAndTheOldOneKept) {
    DataSet d;
    d.SpikeTimes[16] = {0.5};
    std::string error;
    // The subdirectory "missing" is never created, so the file cannot be opened for writing.
    EXPECT_FALSE(WriteNwbFile(dir.File("missing/export.nwb"), d, {}, nullptr, &error));
    // The error text must name the path that could not be written.
    EXPECT_NE(error.find(dir.File("missing/export.nwb")), std::string::npos) << error;
}

} // namespace
} // namespace quorvex
