/*
 * Checks the text SpikesCsvText builds from a data set and the file WriteSpikesCsv writes. Rows
 * come out by ascending unit code, each holding the code, an electrode label and the time. In
 * pairs mode the label is the electrode and sub-unit taken from the code; in multicolumn mode it
 * is the column number. Times are written so they parse back to the same double, and the row count
 * reported through the optional pointer matches the rows written.
 */
#include "SpikesCsv.h"
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace quorvex;

namespace {

// Reads the whole file in binary so line endings are counted exactly as written.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(SpikesCsvTest, PairsDataSetRowsCarryCodeElectrodeAndTime) {
    DataSet d;
    d.MulticolumnMode = false;
    d.SpikeTimes[63] = {0.5, 0.75};
    d.SpikeTimes[5] = {1.25};
    d.SpikeTimes[9] = {0.1, 0.0, 2.0}; // a cleared cell is no spike
    d.StimTable = {{1.0, 100}, {1.25, 200}};
    std::size_t rows = 0;
    // Code 9 is electrode 1, sub-unit 4, so its label is 1.4. Its 0.0 is skipped while 0.1 and 2
    // keep their stored order, and the stimulus table adds no rows.
    EXPECT_EQ(SpikesCsvText(d, &rows), "unit,electrode,time_s\n"
                                       "5,1.0,1.25\n"
                                       "9,1.4,0.1\n"
                                       "9,1.4,2\n"
                                       "63,12.3,0.5\n"
                                       "63,12.3,0.75\n");
    EXPECT_EQ(rows, 5u);
}

TEST(SpikesCsvTest, MulticolumnLabelsAreColumnNumbersAndAnEmptySetIsTheHeader) {
    DataSet d;
    d.MulticolumnMode = true;
    d.SpikeTimes[2] = {0.012};
    d.SpikeTimes[31] = {52.9348};
    EXPECT_EQ(SpikesCsvText(d), "unit,electrode,time_s\n2,2,0.012\n31,31,52.9348\n");
    // Starting the count at 7 shows it is overwritten, not added to.
    std::size_t rows = 7;
    EXPECT_EQ(SpikesCsvText(DataSet{}, &rows), "unit,electrode,time_s\n");
    EXPECT_EQ(rows, 0u);
}

TEST(SpikesCsvTest, TimesReadBackExactly) {
    DataSet d;
    // These values have no short decimal form, and one is subnormal, so the test shows the written
    // text holds enough digits to give the same bits back.
    const std::vector<double> times{0.1 + 0.2, 1.0 / 3.0, 123456.789012345, 1e-5, 4e-320};
    d.SpikeTimes[1] = times;
    const std::string text = SpikesCsvText(d);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // header
    for (double expected : times) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::string field = line.substr(line.rfind(',') + 1);
        double back = 0.0;
        std::from_chars(field.data(), field.data() + field.size(), back);
        EXPECT_EQ(back, expected) << field;
    }
}

TEST(SpikesCsvTest, ImportedSampleExportsEverySpikeAndUnwritablePathIsNamed) {
    ImportOptions options;
    options.identifier1 = "1000";
    options.identifier2 = "2000";
    options.timeFirst = true;
    ImportOutcome outcome =
        ReadPairsFile(QUORVEX_SOURCE_DIR "/data/samples/culture_pairs.txt", options);
    ASSERT_TRUE(outcome.ok());
    quorvex::testing::ScratchDirectory dir;
    std::size_t rows = 0;
    std::string error;
    ASSERT_TRUE(WriteSpikesCsv(dir.File("spikes.csv"), outcome.data, &rows, &error)) << error;
    EXPECT_EQ(rows, outcome.data.TotalSpikes());
    const std::string text = Read(dir.File("spikes.csv"));
    // One newline per row, plus one for the header.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), long(rows) + 1);
    EXPECT_EQ(text.rfind("unit,electrode,time_s\n", 0), 0u);

    // A file in a directory that does not exist cannot be opened, and the error must name the
    // path.
    const std::string bad = dir.File("missing/spikes.csv");
    EXPECT_FALSE(WriteSpikesCsv(bad, outcome.data, &rows, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
}
