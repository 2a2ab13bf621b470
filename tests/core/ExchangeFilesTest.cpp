/*
 * Tests the writers of the exchange files and FormatReal23, the fixed 23-character real form they
 * all use. FormatReal23 is checked against fixed cases and against printf's "%.14E" on random
 * doubles. The spikes, stimulus, parameter and population-spike files are compared byte for byte,
 * with CRLF line ends, for ordinary data, empty data and data imported from a pairs file. Failure
 * cases check that the error text names the file, and that a write cut short by a lowered file
 * size limit leaves the earlier file and no other file in its folder.
 */
#include "exchange/ExchangeFiles.h"
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

// One column for each unit number from 0 to kMaxUnits, so a unit number indexes its column
// directly; all columns start empty.
std::vector<std::vector<double>> EmptyColumns() {
    return std::vector<std::vector<double>>(kMaxUnits + 1);
}

// The layout is a sign or space, one digit, a point, fourteen decimals, E, an exponent sign and
// four exponent digits: 1+1+1+14+1+1+4 = 23 characters.
TEST(FormatReal23, FixedLayoutRoundedToFifteenDigits) {
    struct RealCase {
        double value;
        const char* text;
    };
    const std::vector<RealCase> cases = {
        {0.5, " 5.00000000000000E-0001"},
        {0.01, " 1.00000000000000E-0002"},
        {1000, " 1.00000000000000E+0003"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {-2.5, "-2.50000000000000E+0000"},
        {-0.75, "-7.50000000000000E-0001"},
        {123.4567, " 1.23456700000000E+0002"},
        {1.0 / 3, " 3.33333333333333E-0001"},
        {2.0 / 3, " 6.66666666666667E-0001"},
        {0.1 + 0.2, " 3.00000000000000E-0001"},          // 17 significant digits
        {0.9999999999999999, " 1.00000000000000E+0000"}, // rounding carries into the exponent
        {123456789012345.67, " 1.23456789012346E+0014"},
        {522.8543, " 5.22854300000000E+0002"},
        {0.0001, " 1.00000000000000E-0004"},
        {1e-8, " 1.00000000000000E-0008"},
        {999999999999999.0, " 9.99999999999999E+0014"},
        {1e15, " 1.00000000000000E+0015"},
        {1e300, " 1.00000000000000E+0300"},
        {-1.5e-300, "-1.50000000000000E-0300"},
        {DBL_MAX, " 1.79769313486232E+0308"},
        {std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-0324"},
        {1e21, " 1.00000000000000E+0021"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        // -0.0 comes out with a space like 0.0; 0.9999999999999999 rounds to 1.00000000000000 and
        // the exponent moves from -0001 to +0000.
        EXPECT_EQ(FormatReal23(c.value), c.text);
    }
    // AppendReal23 adds no separator; each field's own leading space or minus sign keeps the
    // fields apart.
    std::string appended = "x";
    AppendReal23(appended, 0.5);
    AppendReal23(appended, -1000);
    EXPECT_EQ(appended, "x 5.00000000000000E-0001-1.00000000000000E+0003");
}

// printf's %.14E is correctly rounded; the 23-character form must carry the same digits for
// every magnitude, including the values whose shortest form is longer than 15 digits.
TEST(FormatReal23, AgreesWithCorrectlyRoundedPrintfOnRandomValues) {
    // A fixed seed makes any failing value reproducible on every run.
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-320, 305);
    std::uniform_int_distribution<int> decimals(0, 6);
    for (int i = 0; i < 200000; ++i) {
        double v;
        switch (i % 3) {
        // Random bit patterns reach subnormals and the extremes; NaN and infinity are drawn again
        // because the loop keeps only finite values.
        case 0: // arbitrary bit patterns of finite doubles
            do {
                const std::uint64_t bits = rng();
                std::memcpy(&v, &bits, sizeof v);
            } while (!std::isfinite(v));
            break;
        case 1:
            // Exponents from -320 to 305 cover subnormal results as well as ordinary magnitudes.
            v = mantissa(rng) * std::pow(10.0, exponent(rng));
            break;
        default: // times as files hold them: a few decimals
            v = std::round(mantissa(rng) * 1e6) / std::pow(10.0, decimals(rng));
            break;
        }
        // Zero is left to the fixed cases above.
        if (v == 0.0) continue;
        char ref[64];
        // The reference is built from the absolute value, so the sign character is supplied
        // separately as ' ' or '-'.
        std::snprintf(ref, sizeof ref, "%.14E", std::fabs(v));
        // ref is d.ddddddddddddddE+xx[x]; rebuild with a four-digit exponent.
        const char* e = std::strchr(ref, 'E');
        const int exp10 = std::atoi(e + 1);
        char expected[32];
        // "%.16s" keeps "d." and the fourteen decimals and drops printf's own exponent, which is
        // written again with four digits: "5.00000000000000E-01" becomes "
        // 5.00000000000000E-0001".
        std::snprintf(expected, sizeof expected, "%c%.16sE%c%04d", v < 0 ? '-' : ' ', ref,
                      exp10 < 0 ? '-' : '+', std::abs(exp10));
        ASSERT_EQ(FormatReal23(v), expected) << "value " << ref;
    }
}

// Each test gets a fresh scratch directory; the writers put their failure text in error.
class ExchangeFileWriters : public ::testing::Test {
protected:
    ScratchDirectory dir;
    std::string error;
};

// The first line is the count of listed units and ends in CRLF; then every token (unit number,
// spike count, each time field) is followed by one space, and the line has no CRLF at its end.
TEST_F(ExchangeFileWriters, SpikesFileListsUnitsWithTheirTimesOnOneUnterminatedLine) {
    auto columns = EmptyColumns();
    columns[63] = {0.5, 0.75};
    columns[64] = {1.25};
    const std::string path = dir.File("spikes.tvn");
    ASSERT_TRUE(WriteSpikesFile(path, columns, &error)) << error;
    EXPECT_EQ(ScratchDirectory::Read(path),
              "2\r\n63 2  5.00000000000000E-0001  7.50000000000000E-0001 64 1  "
              "1.25000000000000E+0000 ");
}

// Column 2 sums to 0 and is not listed. The zero cell of column 7 is dropped, so its count is 2,
// not 3. A negative time keeps its minus sign in place of the leading space.
TEST_F(ExchangeFileWriters, SpikesFileSkipsColumnsSummingToZeroAndZeroCells) {
    auto columns = EmptyColumns();
    columns[2] = {1.0, -1.0}; // sums to 0: not listed, as every reader expects
    columns[7] = {0.5, 0.0, 0.7};
    columns[500] = {-0.25};
    const std::string path = dir.File("spikes.tvn");
    ASSERT_TRUE(WriteSpikesFile(path, columns, &error)) << error;
    EXPECT_EQ(ScratchDirectory::Read(path),
              "2\r\n7 2  5.00000000000000E-0001  7.00000000000000E-0001 500 1 "
              "-2.50000000000000E-0001 ");
}

// Even with no units the spikes file holds its count line, while the stimulus and population-spike
// files are created with nothing in them.
TEST_F(ExchangeFileWriters, EmptyDataSetWritesCountZeroAndEmptyStimulusFile) {
    const DataSet empty;
    ASSERT_TRUE(WriteSpikesFile(dir.File("spikes.tvn"), empty.SpikeTimes, &error)) << error;
    ASSERT_TRUE(WriteStimFile(dir.File("stim.tvn"), empty.StimTable, &error)) << error;
    ASSERT_TRUE(WritePopSpikesFile(dir.File("popspikes.tvn"), {}, &error)) << error;
    EXPECT_EQ(ScratchDirectory::Read(dir.File("spikes.tvn")), "0\r\n");
    EXPECT_TRUE(std::filesystem::exists(dir.File("stim.tvn")));
    EXPECT_EQ(ScratchDirectory::Read(dir.File("stim.tvn")), "");
    EXPECT_EQ(ScratchDirectory::Read(dir.File("popspikes.tvn")), "");
}

// Each record takes one CRLF line of two 23-character fields separated by a space.
TEST_F(ExchangeFileWriters, StimFileStopsAtTheFirstRecordWithTimeZero) {
    const std::string path = dir.File("stim.tvn");
    ASSERT_TRUE(WriteStimFile(path, {{1.0, 100}, {1.25, 200}}, &error)) << error;
    const std::string example = " 1.00000000000000E+0000  1.00000000000000E+0003\r\n"
                                " 1.25000000000000E+0000  2.00000000000000E+0003\r\n";
    EXPECT_EQ(ScratchDirectory::Read(path), example);

    // The record with time 0.0 ends the file, so the record after it at 3.0 is never written.
    ASSERT_TRUE(WriteStimFile(path, {{1.0, 100}, {1.25, 200}, {0.0, 100}, {3.0, 1000}}, &error));
    EXPECT_EQ(ScratchDirectory::Read(path), example);
}

// Integer fields are written plainly and real fields in the 23-character form; the twelfth line,
// "2", is the completion mark.
TEST_F(ExchangeFileWriters, ParamFileHasTwelveCrLfLinesEndingInTheCompletionMark) {
    const std::string path = dir.File("param.tvn");
    ASSERT_TRUE(WriteParamFile(path, ParamRecord{}, &error)) << error;
    const std::string pairs = ScratchDirectory::Read(path);
    EXPECT_EQ(pairs, "10\r\n10\r\n10\r\n10\r\n4\r\n20\r\n"
                     " 1.00000000000000E-0002\r\n"
                     " 0.00000000000000E+0000\r\n"
                     " 0.00000000000000E+0000\r\n"
                     "0\r\n"
                     " 0.00000000000000E+0000\r\n"
                     "2\r\n");
    ASSERT_GE(pairs.size(), 3u);
    EXPECT_EQ(pairs.substr(pairs.size() - 3), "2\r\n");

    // Changing each field shows its line: grafx first, clases fifth, bin seventh, ton eighth, toff
    // ninth, lag_max tenth and multicolumnFlag eleventh.
    ParamRecord multi;
    multi.grafx = 3;
    multi.clases = -1;
    multi.bin = 0.25;
    multi.ton = 0.5;
    multi.toff = 1.5;
    multi.lag_max = 40;
    multi.multicolumnFlag = 1.0;
    ASSERT_TRUE(WriteParamFile(path, multi, &error)) << error;
    EXPECT_EQ(ScratchDirectory::Read(path), "3\r\n10\r\n10\r\n10\r\n-1\r\n20\r\n"
                                            " 2.50000000000000E-0001\r\n"
                                            " 5.00000000000000E-0001\r\n"
                                            " 1.50000000000000E+0000\r\n"
                                            "40\r\n"
                                            " 1.00000000000000E+0000\r\n"
                                            "2\r\n");
}

// Every count, the last included, ends in CRLF.
TEST_F(ExchangeFileWriters, PopSpikesFileHasOneCountPerLine) {
    const std::string path = dir.File("popspikes.tvn");
    ASSERT_TRUE(WritePopSpikesFile(path, {3, 0, 12, 250}, &error)) << error;
    EXPECT_EQ(ScratchDirectory::Read(path), "3\r\n0\r\n12\r\n250\r\n");
}

// A longer file already at the path leaves no trailing bytes behind the new content.
TEST_F(ExchangeFileWriters, WritingReplacesTheWholeFile) {
    const std::string path = dir.Write("spikes.tvn", std::string(5000, 'x'));
    ASSERT_TRUE(WriteSpikesFile(path, EmptyColumns(), &error)) << error;
    EXPECT_EQ(ScratchDirectory::Read(path), "0\r\n");
}

// Each writer fails when the directory does not exist; the message holds the full path.
TEST_F(ExchangeFileWriters, UncreatableFileIsReportedWithItsPath) {
    const std::string path = dir.File("missing/spikes.tvn");
    EXPECT_FALSE(WriteSpikesFile(path, EmptyColumns(), &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(WriteParamFile(dir.File("missing/param.tvn"), ParamRecord{}, &error));
    EXPECT_NE(error.find("missing/param.tvn"), std::string::npos) << error;
    // A null error pointer is accepted, and the call still reports failure by returning false.
    EXPECT_FALSE(WriteStimFile(dir.File("missing/stim.tvn"), {}, nullptr));
}

// What the import hands over is what the analysis programs read back.
TEST_F(ExchangeFileWriters, PairsImportWritesTheExampleExchangeFiles) {
    // The pairs at 12.3 become unit 63 and the pair at 12.4 becomes unit 64; the pairs at 1000 and
    // 2000 become the two stimulus records.
    const ImportOutcome outcome = ReadPairsFile(
        dir.Write("pairs.txt", "0.5 12.3\r\n0.75 12.3\r\n1.0 1000\r\n1.25 2000\r\n1.3 12.4\r\n"),
        {});
    ASSERT_TRUE(outcome.ok());
    ASSERT_TRUE(WriteSpikesFile(dir.File("spikes.tvn"), outcome.data.SpikeTimes, &error));
    ASSERT_TRUE(WriteStimFile(dir.File("stim.tvn"), outcome.data.StimTable, &error));
    // 12.4 is unit 64; its spike takes its own time 1.3.
    EXPECT_EQ(ScratchDirectory::Read(dir.File("spikes.tvn")),
              "2\r\n63 2  5.00000000000000E-0001  7.50000000000000E-0001 64 1  "
              "1.30000000000000E+0000 ");
    EXPECT_EQ(ScratchDirectory::Read(dir.File("stim.tvn")),
              " 1.00000000000000E+0000  1.00000000000000E+0003\r\n"
              " 1.25000000000000E+0000  2.00000000000000E+0003\r\n");
}

} // namespace
} // namespace quorvex

namespace quorvex {
namespace {

// Every exchange file goes to a new file renamed over the old one: a write that fails part
// way (here the file size limit, as a full disk would) leaves the previous file whole, removes
// the partial one, and the message names the file and the reason.
TEST(AtomicExchangeWriteDeathTest, AFailedWriteKeepsThePreviousFileWhole) {
    testing::ScratchDirectory dir;
    const std::string path = dir.Write("spikes.tvn", "1\r\n1 1  5.00000000000000E-0001 ");
    // The threadsafe style runs the statement in a freshly started child process, so the lowered
    // limit and the ignored signal stay out of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With SIGXFSZ ignored, writing past the limit fails with "File too large" instead of killing
    // the process. 1000 fields of 24 characters go past 4096 bytes.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            std::vector<std::vector<double>> columns(2);
            columns[1].assign(1000, 0.25);
            std::string error;
            const bool ok = WriteSpikesFile(path, columns, &error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::_Exit(!ok && error.find(path) != std::string::npos &&
                               error.find("File too large") != std::string::npos
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The earlier content is still whole, and the folder holds exactly one entry, so no partial
    // file is left beside it.
    EXPECT_EQ(testing::ScratchDirectory::Read(path), "1\r\n1 1  5.00000000000000E-0001 ");
    const auto folder = std::filesystem::path(path).parent_path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

// The message is "Cannot create", the path, then the system's reason after a colon.
TEST(AtomicExchangeWrite, AMissingDirectoryIsNamedWithItsReason) {
    std::string error;
    EXPECT_FALSE(WriteParamFile("/nonexistent-dir/param.tvn", ParamRecord{}, &error));
    EXPECT_EQ(error, "Cannot create /nonexistent-dir/param.tvn: No such file or directory");
}

} // namespace
} // namespace quorvex
