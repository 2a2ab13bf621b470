/*
 * Tests the two spike file readers against small texts written to a scratch directory.
 * ReadPairsFile reads time and electrode-code pairs, in the order ImportOptions::timeFirst sets.
 * ReadMulticolumnFile reads a header line and rows of TAB-closed cells, one column per unit. Both
 * return an ImportOutcome holding the DataSet that was read, notes on dropped records, and, on
 * failure, an error naming the file, line, text at fault and message. The last two tests cover
 * SplitField and GeneralNumberText on their own.
 */
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

// Returns a copy of one unit's spike times, so a test can compare it with a vector literal.
std::vector<double> Times(const DataSet& d, int unit) {
    return d.SpikeTimes[unit];
}

// Sizes must match first: on a mismatch, ASSERT_EQ leaves only this helper. The records are then
// compared in order and reported 1-based.
void ExpectStim(const DataSet& d, const std::vector<StimRecord>& expected) {
    ASSERT_EQ(d.StimTable.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(d.StimTable[i].Time, expected[i].Time) << "record " << i + 1;
        EXPECT_DOUBLE_EQ(d.StimTable[i].Code, expected[i].Code) << "record " << i + 1;
    }
}

// Compares units 1 through kMaxUnits, the stimulus table, unit count, recording time and bin
// count; MulticolumnMode and TimeFirst are not compared.
void ExpectSameDataSet(const DataSet& a, const DataSet& b) {
    for (int u = 1; u <= kMaxUnits; ++u)
        EXPECT_EQ(a.SpikeTimes[u], b.SpikeTimes[u]) << "unit " << u;
    ExpectStim(a, b.StimTable);
    EXPECT_EQ(a.UnitCount, b.UnitCount);
    EXPECT_EQ(a.RecordingTime, b.RecordingTime);
    EXPECT_EQ(a.PopBinCount, b.PopBinCount);
}

ImportOptions ElectrodeFirst() {
    ImportOptions o;
    o.timeFirst = false;
    return o;
}

// Every Read writes its text to the same "pairs.txt" in the fixture's directory, which the
// describe check at the end of the error test relies on.
class PairsImport : public ::testing::Test {
protected:
    ImportOutcome Read(const std::string& text, const ImportOptions& options = {}) {
        return ReadPairsFile(dir.Write("pairs.txt", text), options);
    }
    ScratchDirectory dir;
};

// Both texts hold the same records. 12.3 is electrode 12, sub-unit 3, so unit 5 x 12 + 3 = 63, and
// codes 1000 and 2000 become stimulus codes 100 and 200. One text uses CRLF and blanks, the other
// LF and TABs.
TEST_F(PairsImport, ReadsTheTwoOrdersOfTheSameRecords) {
    const ImportOutcome timeFirst = Read("0.5 12.3\r\n0.75 12.3\r\n1.0 1000\r\n1.25 2000\r\n");
    const ImportOutcome electrodeFirst =
        Read("12.3\t0.5\n12.3\t0.75\n1000\t1.0\n2000\t1.25\n", ElectrodeFirst());
    for (const ImportOutcome* outcome : {&timeFirst, &electrodeFirst}) {
        ASSERT_TRUE(outcome->ok()) << outcome->error->describe();
        const DataSet& d = outcome->data;
        EXPECT_EQ(Times(d, 63), (std::vector<double>{0.5, 0.75}));
        EXPECT_EQ(d.TotalSpikes(), 2u);
        ExpectStim(d, {{1.0, 100}, {1.25, 200}});
        EXPECT_EQ(d.UnitCount, 63);
        // The recording ends at the last time, 1.25 s, and 1.25 / 0.005 gives 250 population bins.
        EXPECT_EQ(d.RecordingTime, 1.25);
        EXPECT_EQ(d.PopBinCount, 250);
        EXPECT_EQ(GeneralNumberText(d.RecordingTime, ','), "1,25");
        EXPECT_EQ(d.ActiveCells(), 1);
        EXPECT_FALSE(d.MulticolumnMode);
        EXPECT_TRUE(outcome->notes.empty());
    }
    EXPECT_FALSE(electrodeFirst.data.TimeFirst);
}

// One pairs text with its options, the single unit expected to hold spikes, those spikes, the
// stimulus records and the recording time.
struct RecordCase {
    const char* name;
    const char* text;
    ImportOptions options;
    int unit; // unit expected to hold `times`, 0 for none
    std::vector<double> times;
    std::vector<StimRecord> stim;
    double recordingTime;
};

// Builds options whose identifier texts mark stimulus codes; the decimal mark defaults to a comma,
// the mark those identifier texts are compared in.
ImportOptions Identifiers(const char* id1, const char* id2, char decimalPoint = ',') {
    ImportOptions o;
    o.identifier1 = id1;
    o.identifier2 = id2;
    o.decimalPoint = decimalPoint;
    return o;
}

// 12.25 has sub-unit 2.5, which rounds to even 2, giving unit 62. With a comma mark, the
// identifier "4.25" fails to match, so code 4.25 is unit 4 x 5 + 2 = 22. In 15 digits,
// 42.00000000000001 reads "42" and matches, while 42.0000000000001 does not and becomes unit 210.
TEST_F(PairsImport, ClassifiesEachRecordByItsElectrodeCode) {
    const std::vector<RecordCase> cases = {
        {"sub-unit 7 does not exist", "0.5 12.7", {}, 0, {}, {}, 0.5},
        {"exactly 900 is no spike and no stimulus", "0.5 900", {}, 0, {}, {}, 0.5},
        {"above 900 is a stimulus with any identifier", "0.5 950", {}, 0, {}, {{0.5, 95}}, 0.5},
        {"time 0 before any other record", "0 3.1", {}, 16, {0.0001}, {}, 0.0001},
        {"time 0 takes the previous non-zero time",
         "0.5 1000 0 2.0",
         {},
         10,
         {0.5},
         {{0.5, 100}},
         0.5},
        {"a stimulus keeps its own time 0", "0.5 3.0 0 2000", {}, 15, {0.5}, {{0, 200}}, 0.5},
        {"sub-unit halves round to even", "0.5 12.25", {}, 62, {0.5}, {}, 0.5},
        {"electrode 100 sub-unit 0 is unit 500", "0.5 100", {}, 500, {0.5}, {}, 0.5},
        {"identifier below 900 marks a stimulus",
         "0.5 42",
         Identifiers("42", "2000"),
         0,
         {},
         {{0.5, 4}},
         0.5},
        {"identifier 2 compared as text",
         "0.5 4.25",
         Identifiers("1000", "4,25"),
         0,
         {},
         {{0.5, 0}},
         0.5},
        {"identifier with the wrong decimal mark never matches",
         "0.5 4.25",
         Identifiers("4.25", "2000"),
         22,
         {0.5},
         {},
         0.5},
        {"identifier with the point as the locale's mark",
         "0.5 4.25",
         Identifiers("4.25", "2000", '.'),
         0,
         {},
         {{0.5, 0}},
         0.5},
        {"more than 15 digits take the full parser",
         "0.50000000000000000001 12.300000000000000001",
         {},
         63,
         {0.5},
         {},
         0.5},
        {"an identifier matches every code written the same in 15 digits",
         "0.5 42.00000000000001 0.6 42.0000000000001",
         Identifiers("42", "2000"),
         210,
         {0.6},
         {{0.5, 4}},
         0.6},
        {"plus signs and exponents",
         "+1.5 1.23e1 15E-1 +12.3 .15e1 123e-1",
         {},
         63,
         {1.5, 1.5, 1.5},
         {},
         1.5},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportOutcome outcome = Read(c.text, c.options);
        // A file without a spike is refused; the outcome still shows how it was read.
        if (c.times.empty()) {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error->message, "no spike records");
        } else {
            ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
        }
        const DataSet& d = outcome.data;
        // Each case fills at most one unit, so the total spike count equals that unit's count.
        EXPECT_EQ(d.TotalSpikes(), c.times.size());
        if (c.unit > 0) {
            EXPECT_EQ(Times(d, c.unit), c.times);
        }
        // UnitCount is expected to be the unit that got spikes, or 0 when none did.
        EXPECT_EQ(d.UnitCount, c.unit);
        ExpectStim(d, c.stim);
        EXPECT_EQ(d.RecordingTime, c.recordingTime);
        // No record in these cases falls outside 1..500, so no dropped-records note is expected.
        EXPECT_TRUE(outcome.notes.empty());
    }
}

// 0.004 s is under one 0.005 s bin; 0.0149 / 0.005 = 2.98 gives 2.
TEST_F(PairsImport, ShortRecordingGivesNoBins) {
    const ImportOutcome outcome = Read("0.004 1.0\n");
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.data.PopBinCount, 0);
    // Truncation, not rounding: 0.0149 s holds two whole bins.
    EXPECT_EQ(Read("0.0149 1.0").data.PopBinCount, 2);
}

// An empty file, one of NUL bytes or one of stimulus marks only would open as a data set of
// no cells with axes around nothing: each is refused, in both layouts.
TEST_F(PairsImport, FilesWithoutASpikeRecordAreRefused) {
    // An empty file, whitespace only, 4096 NUL bytes, stimulus records only, and a sub-unit 7 code
    // that names no unit.
    const std::vector<std::string> texts = {
        "", " \r\n\t\r\n", std::string(4096, '\0'), "0.5 1000\n0.7 2000\n", "0.5 12.7\n"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        SCOPED_TRACE(text.substr(0, 20));
        // The last two have no TAB, which the multicolumn reader reports on its own.
        for (bool multicolumn : {false, true}) {
            // Only the first three texts are also read as multicolumn files.
            if (multicolumn && i >= 3) continue;
            const std::string path = dir.Write("none.txt", text);
            const ImportOutcome outcome =
                multicolumn ? ReadMulticolumnFile(path, {}) : ReadPairsFile(path, {});
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error->message, "no spike records");
            // With no line to name, describe gives only the path and the message.
            EXPECT_EQ(outcome.error->describe(), path + ": no spike records");
        }
    }
    // Column 2 is headed 1000, a stimulus column, so its one cell, 5.0, gives stimulus records and
    // the file still has no spike.
    const std::string stimulusOnly = dir.Write("stim.txt", "a\t1000\t\r\n\t5.0\t\r\n");
    EXPECT_EQ(ReadMulticolumnFile(stimulusOnly, {}).error->message, "no spike records");
}

TEST_F(PairsImport, RecordsOutsideTheUnitRangeAreDroppedWithOneSummary) {
    // Codes 0, -1.2, 100.1 and 0.0 fall outside the range, while 0.1 (unit 1) and 100 (unit 500)
    // sit at its two ends.
    const ImportOutcome outcome =
        Read("0.1 0\n0.2 12.3\n0.3 0\n0.4 -1.2\n0.5 100.1\n0.6 0.0\n0.7 0.1\n0.8 100\n");
    ASSERT_TRUE(outcome.ok());
    const DataSet& d = outcome.data;
    EXPECT_EQ(Times(d, 63), std::vector<double>{0.2});
    EXPECT_EQ(Times(d, 1), std::vector<double>{0.7});
    EXPECT_EQ(Times(d, 500), std::vector<double>{0.8});
    EXPECT_EQ(d.TotalSpikes(), 3u);
    EXPECT_EQ(d.UnitCount, 500);
    ASSERT_EQ(outcome.notes.size(), 1u);
    // Codes are counted by their text as written, so "0" x2 and "0.0" x1 are listed apart, in the
    // order they first appear.
    EXPECT_EQ(outcome.notes[0],
              "Dropped 5 spike records whose unit index falls outside 1..500 (electrode codes "
              "0 x2, -1.2 x1, 100.1 x1, 0.0 x1): renumber the electrodes so that 5 x "
              "electrode + sub-unit lies in 1..500");
}

TEST_F(PairsImport, DroppedSummaryListsTheFirstTenCodesOnly) {
    // Fourteen distinct codes, -1 to -14, and a second -1 give 15 dropped records; the note lists
    // ten codes and sums up the other four as "and 4 more".
    std::string text;
    for (int i = 1; i <= 14; ++i)
        text += "1.0 -" + std::to_string(i) + "\n";
    text += "1.0 -1\n";
    text += "2.0 1.0\n"; // one spike, so the file is a data set
    const ImportOutcome outcome = Read(text);
    ASSERT_TRUE(outcome.ok());
    ASSERT_EQ(outcome.notes.size(), 1u);
    const std::string& note = outcome.notes[0];
    EXPECT_NE(note.find("Dropped 15 spike records"), std::string::npos) << note;
    EXPECT_NE(note.find("-1 x2, -2 x1"), std::string::npos) << note;
    EXPECT_NE(note.find("-10 x1, and 4 more)"), std::string::npos) << note;
    EXPECT_EQ(note.find("-11 "), std::string::npos) << note;
    EXPECT_EQ(outcome.data.UnitCount, 5); // only the one spike of unit 5 names a unit
}

TEST_F(PairsImport, ErrorsNameFileLineAndText) {
    struct ErrorCase {
        const char* text;
        ImportOptions options;
        int line;
        const char* bad;
        const char* message;
    };
    const std::vector<ErrorCase> cases = {
        {"0.5 12.3\r\n0.75 12.3\r\n1.2.3 1000\r\n", {}, 3, "1.2.3", "Invalid numeric input"},
        {"0.5 12,3\n", {}, 1, "12,3", "Invalid numeric input"},
        {"0.5 1.0\n\n inf 1.0\n", {}, 3, "inf", "Invalid numeric input"},
        {"nan 1.0\n", {}, 1, "nan", "Invalid numeric input"},
        {"+-1 1.0\n", {}, 1, "+-1", "Invalid numeric input"},
        {"1e 1.0\n", {}, 1, "1e", "Invalid numeric input"},
        {"0x10 1.0\n", {}, 1, "0x10", "Invalid numeric input"},
        {"0.5 12.3\n0.75\n", {}, 2, "0.75", "Incomplete record: a time without an electrode code"},
        {"12.3 0.5\n\n12.3\n\n", ElectrodeFirst(), 3, "12.3",
         "Incomplete record: an electrode code without a time"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.Write("bad.txt", c.text);
        const ImportOutcome outcome = ReadPairsFile(path, c.options);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error->file, path);
        EXPECT_EQ(outcome.error->line, c.line);
        EXPECT_EQ(outcome.error->text, c.bad);
        EXPECT_EQ(outcome.error->message, c.message);
        // A failed read keeps no spikes from the lines before the fault.
        EXPECT_EQ(outcome.data.TotalSpikes(), 0u);
    }
    const ImportOutcome outcome = Read("0.5 12.3\n0.75 12.3\n1.2.3 1000\n");
    // describe joins the path, the line, the message and the quoted text.
    EXPECT_EQ(outcome.error->describe(),
              dir.File("pairs.txt") + ", line 3: Invalid numeric input: \"1.2.3\"");
}

TEST(ImportFile, MissingFileIsFileNotFound) {
    ScratchDirectory dir;
    const std::string path = dir.File("absent.txt");
    // Both readers give the same error for a missing file, with no line in its description.
    for (const ImportOutcome& outcome : {ReadPairsFile(path, {}), ReadMulticolumnFile(path, {})}) {
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error->message, "File not found");
        EXPECT_EQ(outcome.error->file, path);
        EXPECT_EQ(outcome.error->describe(), path + ": File not found");
    }
}

// Writes 6000 spikes of code 0.1 (unit 1) and 2500 stimulus records. Expected times pass through
// std::to_string and std::stod, so they equal the six-decimal text in the file, not k * 0.01.
TEST_F(PairsImport, KeepsEverySpikeAndStimulusRecordBeyondTheOldTableSize) {
    std::string text;
    std::vector<double> expected;
    for (int k = 1; k <= 6000; ++k) {
        const double t = k * 0.01;
        text += std::to_string(t) + " 0.1\r\n";
        expected.push_back(std::stod(std::to_string(t)));
    }
    for (int k = 1; k <= 2500; ++k)
        text += std::to_string(60.0 + k * 0.01) + (k % 2 ? " 1000\r\n" : " 2000\r\n");
    const ImportOutcome outcome = Read(text);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(Times(outcome.data, 1), expected);
    EXPECT_EQ(outcome.data.StimTable.size(), 2500u);
    EXPECT_EQ(outcome.data.StimTable.back().Code, 200);
    EXPECT_EQ(outcome.data.UsableStimCount(), 2500u);
}

TEST_F(PairsImport, CrLfAndLfGiveTheSameDataSet) {
    // Four spikes: 12.3, 3.2, 4.1 at time 0 (which takes the time before it) and 7.0, plus two
    // stimulus records. The CRLF copy differs only in its line ends.
    const std::string lf = "0.5\t12.3\n0.75 3.2\n1.0 1000\n0 4.1\n1.25 2000\n1.5 7.0\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const ImportOutcome a = Read(lf);
    const ImportOutcome b = ReadPairsFile(dir.Write("crlf.txt", crlf), {});
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(a.data.TotalSpikes(), 4u);
    ExpectSameDataSet(a.data, b.data);
}

class MulticolumnImport : public ::testing::Test {
protected:
    // Each Read writes the text to "multi.txt" in the fixture's directory.
    ImportOutcome Read(const std::string& text, const ImportOptions& options = {}) {
        return ReadMulticolumnFile(dir.Write("multi.txt", text), options);
    }
    ScratchDirectory dir;
};

TEST_F(MulticolumnImport, ACellCountsOnlyWhenATabFollowsIt) {
    // The header line gives no values. "2.75" is followed by a line end, not a TAB, so it is not
    // read, while "1.75" before it is.
    const ImportOutcome outcome = Read("a\tb\t\r\n1.5\t2.5\t\r\n1.75\t2.75\r\n3\t4\t\r\n");
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    EXPECT_EQ(Times(outcome.data, 1), (std::vector<double>{1.5, 1.75, 3}));
    EXPECT_EQ(Times(outcome.data, 2), (std::vector<double>{2.5, 4}));
    EXPECT_EQ(outcome.data.UnitCount, 2);
    EXPECT_TRUE(outcome.data.MulticolumnMode);
}

TEST_F(MulticolumnImport, ColumnCountComesFromTheLastLine) {
    // The header names three columns, the last line has two TABs: the third is never read.
    const ImportOutcome outcome = Read("a\tb\tc\t\r\n1\t2\t3\t\r\n4\t5\t\r\n\r\n \r\n");
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    EXPECT_EQ(outcome.data.UnitCount, 2);
    // The blank line and the one-space line after the last row are not taken as the last line, or
    // the file would have no columns.
    EXPECT_EQ(Times(outcome.data, 1), (std::vector<double>{1, 4}));
    EXPECT_EQ(Times(outcome.data, 2), (std::vector<double>{2, 5}));
    EXPECT_TRUE(outcome.data.SpikeTimes[3].empty());

    // A last line of TABs alone is a row of empty cells, and its TABs are the count.
    const ImportOutcome tabsOnly = Read("a\tb\tc\t\r\n1\t2\t3\t\r\n\t\t\r\n");
    ASSERT_TRUE(tabsOnly.ok()) << tabsOnly.error->describe();
    EXPECT_EQ(tabsOnly.data.UnitCount, 2);
    EXPECT_TRUE(tabsOnly.data.SpikeTimes[3].empty());
}

TEST_F(MulticolumnImport, StimulusColumnFirstGivesOneRecordPerCell) {
    // The header "1000" makes column 1 a stimulus column. As the first column, each of its cells
    // gives one record with code 1000, and its empty cell in the last row gives none.
    const ImportOutcome outcome = Read("1000\tu2\t\r\n1.0\t0.5\t\r\n2.0\t0.7\t\r\n\t0.9\t\r\n");
    ASSERT_TRUE(outcome.ok());
    ExpectStim(outcome.data, {{1.0, 1000}, {2.0, 1000}});
    EXPECT_TRUE(outcome.data.SpikeTimes[1].empty());
    EXPECT_EQ(Times(outcome.data, 2), (std::vector<double>{0.5, 0.7, 0.9}));
    // UnitCount counts the stimulus column too: two columns give 2, though only column 2 holds
    // spikes.
    EXPECT_EQ(outcome.data.UnitCount, 2);
}

TEST_F(MulticolumnImport, LaterStimulusColumnsGiveRecordPairsColumnByColumn) {
    // A stimulus column after the first gives two records per cell, with codes 100 and 200, at the
    // cell's time.
    const ImportOutcome stimLast = Read("u1\tu2\t1000\t\r\n0.1\t0.2\t1.0\t\r\n0.3\t\t2.0\t\r\n");
    ASSERT_TRUE(stimLast.ok());
    ExpectStim(stimLast.data, {{1.0, 100}, {1.0, 200}, {2.0, 100}, {2.0, 200}});
    EXPECT_EQ(Times(stimLast.data, 1), (std::vector<double>{0.1, 0.3}));
    EXPECT_EQ(Times(stimLast.data, 2), std::vector<double>{0.2});
    EXPECT_TRUE(stimLast.data.SpikeTimes[3].empty());
    // Three columns give UnitCount 3, the stimulus column included.
    EXPECT_EQ(stimLast.data.UnitCount, 3);

    // Every cell of column 1 comes before any of column 3, whatever the row order.
    const ImportOutcome twoColumns = Read("1000\tu\t1000\t\r\n1\t0.5\t3\t\r\n2\t\t4\t\r\n");
    ASSERT_TRUE(twoColumns.ok());
    ExpectStim(twoColumns.data, {{1, 1000}, {2, 1000}, {3, 100}, {3, 200}, {4, 100}, {4, 200}});

    // With identifier1 set to "stim", a header of that text makes a stimulus column, giving the
    // same 100 and 200 pair.
    ImportOptions custom;
    custom.identifier1 = "stim";
    const ImportOutcome named = Read("u1\tstim\t\r\n0.1\t1.5\t\r\n", custom);
    ExpectStim(named.data, {{1.5, 100}, {1.5, 200}});
}

TEST_F(MulticolumnImport, CommaDecimalsBlankCellsAndShortLines) {
    // "0,5" and "1.25" show that both decimal marks are read. A cell of blanks gives nothing,
    // "+2,5e-1" reads as 0.25, and the short line "0.75\t" fills column 1 only.
    const ImportOutcome outcome =
        Read("a\tb\tc\t\r\n0,5\t \t1.25\t\r\n\t  \t+2,5e-1\t\r\n0.75\t\r\n\r\n1\t2\t3\t\r\n");
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    EXPECT_EQ(Times(outcome.data, 1), (std::vector<double>{0.5, 0.75, 1}));
    EXPECT_EQ(Times(outcome.data, 2), std::vector<double>{2});
    EXPECT_EQ(Times(outcome.data, 3), (std::vector<double>{1.25, 0.25, 3}));
}

TEST_F(MulticolumnImport, RecordingTimeAndBinsComeFromTheLastSpikeOfEachColumn) {
    struct BinCase {
        const char* text;
        double recordingTime;
        int bins;
    };
    // Bin counts round up here: 0.4 / 0.005 = 80 exactly, 1.001 / 0.005 = 200.2 gives 201, and
    // 0.001 gives 1, unlike the truncation in the pairs reader.
    const std::vector<BinCase> cases = {
        // Column 1 is out of order: its last spike 0.3 counts, not its largest 0.9.
        {"a\tb\t\r\n0.9\t0.4\t\r\n0.3\t\t\r\n", 0.4, 80},
        {"a\t\r\n1.25\t\r\n", 1.25, 250},   // a whole quotient is not raised
        {"a\t\r\n1.001\t\r\n", 1.001, 201}, // anything above is
        {"a\t\r\n0.001\t\r\n", 0.001, 1},
        {"a\t1000\t\r\n0.002\t5.0\t\r\n", 0.002, 1}, // stimulus columns hold no spikes
    };
    for (const BinCase& c : cases) {
        SCOPED_TRACE(c.text);
        const ImportOutcome outcome = Read(c.text);
        ASSERT_TRUE(outcome.ok());
        EXPECT_DOUBLE_EQ(outcome.data.RecordingTime, c.recordingTime);
        EXPECT_EQ(outcome.data.PopBinCount, c.bins);
    }
}

TEST_F(MulticolumnImport, ErrorsNameFileLineAndText) {
    struct ErrorCase {
        std::string text;
        int line;
        std::string bad;
        std::string message;
    };
    // 501 header cells, u1 to u501, and a row of 501 cells: one column over the 500 supported.
    std::string wide;
    for (int c = 1; c <= 501; ++c)
        wide += std::string("u").append(std::to_string(c)) + "\t";
    std::string wideRow;
    for (int c = 1; c <= 501; ++c)
        wideRow += "1\t";
    const std::vector<ErrorCase> cases = {
        {"a\tb\t\r\n0.5\t0.6\t\r\n0.7\t1.2.3\t\r\n", 3, "1.2.3",
         "'1.2.3' is not a valid floating point value"},
        {"a\t\r\n12 ms\t\r\n", 2, "12 ms", "'12 ms' is not a valid floating point value"},
        {"a\t\r\n1,5,\t\r\n", 2, "1,5,", "'1,5,' is not a valid floating point value"},
        {wide + "\r\n" + wideRow + "\r\n", 1, wide,
         "The file has 501 columns; at most 500 are supported"},
        {"a\r\n1.5\r\n\r\n", 2, "1.5",
         "No TAB-terminated cell on the last line: the file has no columns"},
        {"", 0, "", "no spike records"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const std::string path = dir.Write("bad.txt", c.text);
        const ImportOutcome outcome = ReadMulticolumnFile(path, {});
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error->file, path);
        EXPECT_EQ(outcome.error->line, c.line);
        // The text at fault is kept from its start only: it may be a line of gigabytes.
        EXPECT_EQ(outcome.error->text, c.bad.substr(0, 160));
        EXPECT_EQ(outcome.error->message, c.message);
    }
    const ImportOutcome outcome = Read("a\tb\t\r\n0.5\t0.6\t\r\n0.7\t1.2.3\t\r\n");
    EXPECT_EQ(outcome.error->describe(),
              dir.File("multi.txt") + ", line 3: '1.2.3' is not a valid floating point value");
}

TEST_F(MulticolumnImport, FiveHundredColumnsAndLongColumnsAreKept) {
    // Columns 1 to 499 are units, and column 500, headed 1000, is a later stimulus column, so its
    // 2100 cells give 4200 records.
    std::string text;
    for (int c = 1; c <= 500; ++c)
        text +=
            (c == 500 ? std::string("1000") : std::string("u").append(std::to_string(c))) + "\t";
    text += "\r\n";
    for (int row = 1; row <= 6000; ++row) {
        const std::string t = std::to_string(row * 0.01);
        text += t + "\t";
        for (int c = 2; c < 500; ++c)
            text += row == 1 ? "0,5\t" : "\t";
        text += (row <= 2100 ? t : std::string()) + "\t\r\n";
    }
    const ImportOutcome outcome = Read(text);
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    EXPECT_EQ(outcome.data.UnitCount, 500);
    EXPECT_EQ(outcome.data.SpikeCount(1), 6000);
    EXPECT_EQ(outcome.data.SpikeCount(499), 1);
    EXPECT_EQ(outcome.data.StimTable.size(), 4200u);
    // Column 1's last spike, in row 6000, is at 60 s, and 60 / 0.005 = 12000 bins; column 499 has
    // its one "0,5" from row 1.
    EXPECT_EQ(outcome.data.PopBinCount, 12000);
}

// A file of MB is read through its pages once, letting them go behind the rows, with the
// columns sized from the first rows: a column that ends early or grows past its forecast
// keeps every value, and a fault in the last row is named after the pages before it went.
TEST_F(MulticolumnImport, LargeFilesKeepEveryValueAndNameALateFault) {
    std::string text = "early\tlate\tsteady\t\n";
    std::vector<double> early, late, steady;
    // 120000 rows of three columns pass 2 MB; "early" stops after row 500 and "late" starts at row
    // 30001.
    for (int row = 1; row <= 120000; ++row) {
        const double t = row * 0.0001;
        const std::string cell = std::to_string(t);
        // "late" has no cell in the first rows the forecast looks at.
        const bool inEarly = row <= 500, inLate = row > 30000;
        text += (inEarly ? cell : "") + "\t" + (inLate ? cell : "") + "\t" + cell + "\t\n";
        if (inEarly) early.push_back(std::stod(cell));
        if (inLate) late.push_back(std::stod(cell));
        steady.push_back(std::stod(cell));
    }
    ASSERT_GT(text.size(), std::size_t(2) << 20);
    const ImportOutcome outcome = Read(text);
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    EXPECT_EQ(Times(outcome.data, 1), early);
    EXPECT_EQ(Times(outcome.data, 2), late);
    EXPECT_EQ(Times(outcome.data, 3), steady);

    const ImportOutcome faulty = Read(text + "1.5\t2..5\t3\t\n");
    ASSERT_FALSE(faulty.ok());
    EXPECT_EQ(faulty.error->line, 120002);
    EXPECT_EQ(faulty.error->text, "2..5");
}

TEST_F(MulticolumnImport, CrLfAndLfGiveTheSameDataSet) {
    // Column 2, headed 1000, is a later stimulus column, so its cells 1.0 and 2.0 give four
    // records; columns 1 and 3 give four spikes, "0,7" among them.
    const std::string lf = "u1\t1000\tu3\t\n0.5\t1.0\t0,7\t\n\t2.0\t0.9\t\n1.5\t\t\t\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const ImportOutcome a = Read(lf);
    const ImportOutcome b = ReadMulticolumnFile(dir.Write("crlf.txt", crlf), {});
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(a.data.TotalSpikes(), 4u);
    EXPECT_EQ(a.data.StimTable.size(), 4u);
    ExpectSameDataSet(a.data, b.data);
}

// n counts fields from 1. count is set to the number of TAB-closed fields, a field with no closing
// TAB comes back empty, and a point in a field comes back as a comma.
TEST(SplitField, FieldsAreClosedByTabsAndUseTheDecimalComma) {
    struct FieldCase {
        const char* line;
        int n;
        const char* field;
        int count;
    };
    const std::vector<FieldCase> cases = {
        {"1.5\t2.5\t", 1, "1,5", 2}, {"1.5\t2.5\t", 2, "2,5", 2}, {"1.5\t2.5", 2, "", 1},
        {"1.5\t2.5", 3, "", 1},      {"\t\tx\t", 2, "", 3},       {"\t\tx\t", 3, "x", 3},
        {"no tab", 1, "", 0},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " field " + std::to_string(c.n));
        int count = -1;
        EXPECT_EQ(SplitField(c.line, c.n, &count), c.field);
        EXPECT_EQ(count, c.count);
    }
}

// 15 significant digits hide binary error, so 0.1 + 0.2 prints "0.3" and 1/3 prints fifteen
// threes; trailing zeros are dropped, so 2000.0 prints "2000".
TEST(GeneralNumberText, FifteenDigitsNoTrailingZerosLocaleMark) {
    struct TextCase {
        double value;
        char mark;
        const char* text;
    };
    const std::vector<TextCase> cases = {
        {1000, ',', "1000"},
        {1.25, ',', "1,25"},
        {1.25, '.', "1.25"},
        {2000.0, ',', "2000"},
        {1.0 / 3, ',', "0,333333333333333"},
        {-12.5, ',', "-12,5"},
        {0.1 + 0.2, '.', "0.3"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(GeneralNumberText(c.value, c.mark), c.text) << c.value;
}

} // namespace
} // namespace quorvex
