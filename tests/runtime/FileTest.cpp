/*
 * Tests the file runtime: opening and closing numbered files, scanning reals from text, formatted
 * printing, console echo text, and the completion mark written into a parameter file. File tests
 * share a fixture holding a scratch directory, written through dir.Write and read back through
 * dir.Contents. Scans keep their place in the open file between calls, so several tests rely on
 * the order of scans on the same id. Generated inputs come from fixed-seed generators, so every
 * run scans the same bytes, and expected values come from std::strtod of the same texts.
 */
#include "ScratchDirectory.h"

#include "qvrt/Console.h"
#include "qvrt/ExchangeDirectory.h"
#include "qvrt/FileTable.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace qvrt;
using quorvex::testing::ScratchDirectory;

namespace {

// Passed as a count, this makes a scan read every number left before the end or the first text.
constexpr std::size_t ToEnd = File::ToEnd;

class FileTest : public ::testing::Test {
protected:
    ScratchDirectory dir;
};

} // namespace

// counts and expected run in parallel: scan k reads counts[k] numbers from the same open file, and
// expected[k] is what that scan must return, an empty list meaning an empty matrix.
struct ScanCase {
    const char* name;
    const char* bytes;
    std::vector<std::size_t> counts; // one scan per count, in turn
    std::vector<std::vector<double>> expected;
};

TEST_F(FileTest, ScanReadsRealsByCount) {
    const std::vector<ScanCase> cases = {
        {"one at a time over CR LF lines",
         " 2.00000000000000E+0000\r\n 5.00000000000000E-0001\r\n2\r\n",
         {1, 1, 1, 1},
         {{2}, {0.5}, {2}, {}}},
        {"counts of n after a count header",
         "2\n7 3 1.5 2.5 3.5\n",
         {1, 1, 1, 3},
         {{2}, {7}, {3}, {1.5, 2.5, 3.5}}},
        {"to the end", " 1.0E+0001  1.0E+0003\r\n 2.5e-1\t-4\n", {ToEnd}, {{10, 1000, 0.25, -4}}},
        {"n larger than what is left", "1 2", {5, 1}, {{1, 2}, {}}},
        {"exponent forms and signs",
         "+3 -2.5E+2 1e-05 .5 7. 1E3",
         {ToEnd},
         {{3, -250, 1e-5, 0.5, 7, 1000}}},
        {"no line end after the last number", "0 1 2", {ToEnd}, {{0, 1, 2}}},
        {"stops before a text and stays there", "1 2 x3 4", {ToEnd, ToEnd}, {{1, 2}, {}}},
        {"number glued to text leaves the text", "12abc 5", {1, 1}, {{12}, {}}},
        {"empty file", "", {1, ToEnd}, {{}, {}}},
    };
    for (const auto& c : cases) {
        const auto path = dir.Write("scan.txt", c.bytes);
        const int fid = openFile(path, "r");
        // Ids 0 to 2 are never handed out to files, so a successful open gives 3 or more.
        ASSERT_GE(fid, 3) << c.name;
        for (std::size_t k = 0; k < c.counts.size(); ++k) {
            const Matrix got = scanReals(fid, c.counts[k]);
            EXPECT_EQ(got, Matrix::columnVector(c.expected[k])) << c.name << ", scan " << k + 1;
            // A scan that finds numbers returns them as one column.
            if (!got.empty()) {
                EXPECT_EQ(got.cols(), 1u) << c.name;
            }
        }
        EXPECT_EQ(closeFile(fid), 0);
    }
}

// A number cut by the end of the first block right after a prefix that is a number of its
// own ("5.", "5.0E", "5.0E-") must still be read whole, at every cut: a spike file whose
// block happened to end after an exponent's "E" lost the rest of its unit's times.
TEST_F(FileTest, NumbersCutByTheBlockEndAreReadWhole) {
    // The token is 22 characters long, so cuts 1 to 21 place between 1 and 21 of its characters in
    // the first block; for example cut 2 leaves "5." at the block end and the rest in the next
    // block.
    const std::string token = "5.00000000000000E-0001";
    constexpr std::size_t kFirstBlock = std::size_t(1) << 18;
    for (std::size_t cut = 1; cut < token.size(); ++cut) {
        // Padding the start with kFirstBlock - cut spaces makes the token begin exactly cut bytes
        // before the first block ends.
        const std::string bytes = std::string(kFirstBlock - cut, ' ') + token + " 7\r\n";
        const auto path = dir.Write("cut.txt", bytes);
        const int fid = openFile(path, "r");
        ASSERT_GE(fid, 3);
        EXPECT_EQ(scanReals(fid, ToEnd), Matrix::columnVector({0.5, 7})) << "cut after " << cut;
        EXPECT_EQ(closeFile(fid), 0);
    }
}

// The scan reads the file in blocks sized by the count asked for; numbers and white-space runs
// that straddle a block's end, and a text found after many numbers, must come out as a
// number-at-a-time reading gives them, with the file left right after what was taken.
TEST_F(FileTest, ScanGivesTheSameNumbersWhereverTheBlocksEnd) {
    std::string bytes;
    std::vector<double> expected;
    std::uint32_t state = 12345;
    // Fixed-seed linear congruential generator: next(below) returns a value in 0 to below - 1 from
    // the upper bits of the state.
    auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const char* spaces = " \t\r\n";
    for (int k = 0; k < 4000; ++k) {
        // Runs average more than the 32 bytes a block allows per number, so blocks run out often.
        const std::size_t run = k == 2000 ? (std::size_t(3) << 20) : 1 + next(k % 50 == 0 ? 400 : 60);
        for (std::size_t i = 0; i < run; ++i)
            bytes += spaces[next(4)];
        char number[64];
        // Values run from -1000 to 999.999 in steps of 0.001, written in turn as %.14E, %g and
        // %.3f so that numbers of different lengths cross block ends.
        const double v = (static_cast<double>(next(2000000)) - 1e6) * 1e-3;
        std::snprintf(number, sizeof number, k % 3 == 0 ? "%.14E" : k % 3 == 1 ? "%g" : "%.3f", v);
        bytes += number;
        expected.push_back(std::strtod(number, nullptr));
    }
    // The trailing "12abc 5" checks the text case after thousands of numbers: 12 is taken, and the
    // scan then stops at "abc".
    bytes += "\r\n  12abc 5";
    const auto path = dir.Write("blocks.txt", bytes);
    const int fid = openFile(path, "r");
    const std::size_t counts[] = {1, 7, 250, 3, 1000};
    std::vector<double> got;
    for (std::size_t k = 0; got.size() < expected.size(); ++k) {
        // Counts cycle through 1, 7, 250, 3 and 1000, capped at what remains so the last scan
        // cannot run on into the trailing 12.
        const Matrix part = scanReals(fid, std::min(counts[k % 5], expected.size() - got.size()));
        ASSERT_FALSE(part.empty()) << "after " << got.size() << " numbers";
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
    // The next scan takes only 12 and stops at the text; a further scan finds the text still there
    // and returns empty.
    EXPECT_EQ(scanReals(fid), Matrix(12.0));
    EXPECT_TRUE(scanReals(fid).empty());
    closeFile(fid);
}

// Inf, -inf and NaN are read as numbers in either letter case.
TEST_F(FileTest, ScanAcceptsInfinityAndNaN) {
    const int fid = openFile(dir.Write("special.txt", "Inf -inf NaN"), "r");
    const Matrix got = scanReals(fid);
    closeFile(fid);
    ASSERT_EQ(got.numel(), 3u);
    EXPECT_EQ(got(1), std::numeric_limits<double>::infinity());
    EXPECT_EQ(got(2), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(got(3)));
}

// Ids count up from 3, and closing one frees it for the next open: after 3 is closed while 4 stays
// open, the next open gets 3 again.
TEST_F(FileTest, FileIdsStartAtThreeAndAreReused) {
    const auto path = dir.Write("a.txt", "1");
    const int first = openFile(path, "r");
    const int second = openFile(path, "r");
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);
    closeFile(first);
    EXPECT_EQ(openFile(path, "r"), 3);
    closeFile(3);
    closeFile(second);
}

// A failed open returns -1 without throwing, but scanning, closing or printing on an id that is
// not open throws, and so does an unknown mode such as "q".
TEST_F(FileTest, MissingFileAndBadIdsFail) {
    const int fid = openFile(dir.path() / "missing.tvn", "r");
    EXPECT_EQ(fid, -1);
    EXPECT_THROW(scanReals(fid, 1), RuntimeError);
    EXPECT_THROW(scanReal(fid), RuntimeError);
    EXPECT_THROW(closeFile(fid), RuntimeError);
    EXPECT_THROW(print(17, "%d\n", 1), RuntimeError);
    EXPECT_THROW(openFile(dir.path() / "x", "q"), RuntimeError);
    const int empty = openFile(dir.Write("empty.txt", ""), "r");
    // scanReal needs one number, so an empty file throws here, whereas scanReals on an empty file
    // returns an empty matrix; a second close of the same id throws.
    EXPECT_THROW(scanReal(empty), RuntimeError);
    closeFile(empty);
    EXPECT_THROW(closeFile(empty), RuntimeError);
}

TEST_F(FileTest, PrintWritesExactlyTheFormattedBytes) {
    const auto path = dir.path() / "param.data";
    const int fid = openFile(path, "w");
    // Whole reals printed with %d come out as integers, and a matrix argument applies the format
    // once per element, giving 23, 40 and 7 on three lines.
    print(fid, "%d %d\n", 3.0, 3.0);
    print(fid, "%d\n", Matrix::rowVector({23, 40, 7}));
    closeFile(fid);
    EXPECT_EQ(dir.Contents("param.data"), "3 3\n23\n40\n7\n");
}

struct FormatCase {
    const char* format;
    std::vector<PrintArg> args;
    const char* expected;
};

// The format is applied again while data remain and output stops at the first conversion that has
// no value left: with 1, 2 and 3, the second pass prints "3 " and stops before its second %d. A
// format with no arguments prints up to its first conversion only, so "x=%d\n" gives "x=".
TEST(PrintFormatTest, FormatIsReappliedUntilTheDataRunOut) {
    // In column order the elements are 0.5, 0.125, 3, then 1.25, 2, 0, which is why three fields
    // per line print each column of this matrix on its own line.
    const Matrix pst{{0.5, 1.25}, {0.125, 2}, {3, 0}}; // 3 units (rows here) x 2 bins
    const std::vector<FormatCase> cases = {
        {"%d %d\n", {Matrix::columnVector({1, 2, 3, 4})}, "1 2\n3 4\n"},
        {"%d %d\n", {Matrix::columnVector({1, 2, 3})}, "1 2\n3 "},
        {"%d\n", {Matrix()}, ""},
        {"x=%d\n", {}, "x="},
        {"PSTH classes\n", {}, "PSTH classes\n"},
        {"%s\n", {""}, "\n"},
        {"%d\t", {1.0}, "1\t"},
        // A matrix is taken column by column: unit values of bin 1, then of bin 2.
        {"%7.4f %7.4f %7.4f\n", {pst}, " 0.5000  0.1250  3.0000\n 1.2500  2.0000  0.0000\n"},
        {"%4.1f\t%4.1f\n", {Matrix{{4.3, 0}, {12, 2.0}}}, " 4.3\t12.0\n 0.0\t 2.0\n"},
        {"%d %f\n", {1.0, 2.5, 3.0}, "1 2.500000\n3 "},
        {"%s: %d\n", {"n", 4.0}, "n: 4\n"},
        {"%d%%\n", {50.0}, "50%\n"},
        {"%5d|%-5d|%05d\n", {42.0, 42.0, -42.0}, "   42|42   |-0042\n"},
        {"%+.2e %g %G\n", {1234.5, 0.0001, 1e-10}, "+1.23e+03 0.0001 1E-10\n"},
        {"%f %d %s\n", {std::nan(""), -INFINITY, INFINITY}, "NaN -Inf Inf\n"},
        {"%s\n", {4.3}, "4.3\n"},
        {"%.3d\n", {7.0}, "007\n"},
        {"a\\tb\\n", {}, "a\tb\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValues(c.format, c.args), c.expected) << "format " << c.format;
}

// %d prints a whole real as an integer and any other value in %e form, keeping the field width:
// "5.000000e-01" is 12 characters, so width 8 adds no padding and width 14 adds two spaces.
TEST(PrintFormatTest, WholeRealsPrintAsIntegersOthersInExponentForm) {
    const std::vector<FormatCase> cases = {
        {"%d", {3.0}, "3"},
        {"%d", {-0.0}, "0"},
        {"%d", {1e15}, "1000000000000000"},
        {"%d", {2.5}, "2.500000e+00"},
        {"%d", {-0.001}, "-1.000000e-03"},
        {"%8d|", {0.5}, "5.000000e-01|"},
        {"%14d|", {0.5}, "  5.000000e-01|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValues(c.format, c.args), c.expected) << "format " << c.format;
}

// The loop builds "%7.4f %7.4f %7.4f\n"; transposing the 2 x 3 matrix gives a 3 x 2 one whose
// column order is 1 to 6, so each line holds one row of the original.
TEST(PrintFormatTest, RepeatedFieldFormatBuiltLikeTheResultFile) {
    std::string line;
    for (int k = 1; k < 3; ++k)
        line += "%7.4f ";
    line += "%7.4f\n";
    const Matrix pstTransposed{{1, 2, 3}, {4, 5, 6}}; // 2 bins x 3 units
    EXPECT_EQ(formatValues(line, {pstTransposed.transpose()}),
              " 1.0000  2.0000  3.0000\n 4.0000  5.0000  6.0000\n");
}

// shortestText gives the shortest text that reads back as the same double, so 0.1 + 0.2 needs 17
// significant digits.
TEST(PrintFormatTest, ShortestTextRoundTrips) {
    EXPECT_EQ(shortestText(4.3), "4.3");
    EXPECT_EQ(shortestText(20), "20");
    EXPECT_EQ(shortestText(0.1 + 0.2), "0.30000000000000004");
}

// Echo text is the name, " =", a blank line, the value indented by five spaces and another blank
// line. matrixText uses exponent form only when every element is that small; with 2 beside 1e-5,
// fixed form with four decimals shows 1e-5 as 0.0000.
TEST(ConsoleTest, EchoLayout) {
    EXPECT_EQ(Console::echoText("clases", 3.0), "clases =\n\n     3\n\n");
    EXPECT_EQ(Console::echoText("ans", Matrix{{200, 600}}), "ans =\n\n     200   600\n\n");
    EXPECT_EQ(Console::echoText("bin", 0.01), "bin =\n\n     0.0100\n\n");
    EXPECT_EQ(Console::echoText("n", 1.0 / 0.0), "n =\n\n     Inf\n\n");
    EXPECT_EQ(Console::echoText("x", Matrix()), "x =\n\n     []\n\n");
    EXPECT_EQ(Console::matrixText(Matrix{{1, 10}, {100, 2}}), "       1    10\n     100     2\n");
    EXPECT_EQ(Console::matrixText(Matrix{{1e-5, 2e-4}}), "     1.0000e-05   2.0000e-04\n");
    EXPECT_EQ(Console::matrixText(Matrix{{1e-5, 2}}), "     0.0000   2.0000\n");
}

// before is the file's content before writeCompletionMark, after is its expected content once
// marked.
struct MarkCase {
    const char* name;
    std::string before;
    std::string after;
};

// The final "2" line, with its CR LF or LF ending, is replaced by "3.000000" with no line end, and
// earlier lines are kept byte for byte.
TEST_F(FileTest, CompletionMarkReplacesTheLastLine) {
    const std::string head = " 3.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n";
    const std::vector<MarkCase> cases = {
        {"CR LF as the workbench writes it", head + "2\r\n", head + "3.000000"},
        {"bare LF keeps the line before intact", "1\n1\n2\n", "1\n1\n3.000000"},
    };
    for (const auto& c : cases) {
        const auto path = dir.Write("param.tvn", c.before);
        const int fid = writeCompletionMark(path);
        EXPECT_GE(fid, 3) << c.name;
        EXPECT_EQ(dir.Contents("param.tvn"), c.after) << c.name;
    }
    // A missing file throws, and so does a file holding only "2" without a line end; that file
    // must be left unchanged.
    EXPECT_THROW(writeCompletionMark(dir.path() / "nothing.tvn"), RuntimeError);
    EXPECT_THROW(writeCompletionMark(dir.Write("short.tvn", "2")), RuntimeError);
    EXPECT_EQ(dir.Contents("short.tvn"), "2");
}

// Only the workbench's own "2" line is replaced: any other ending would lose the end of a
// setting (the cols line of a file cut short) while the run reports success.
TEST_F(FileTest, CompletionMarkRefusesAFileWithoutTheFinalTwoLine) {
    const std::string head = "10\r\n 1.00000000000000E+0000\r\n";
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"cols line last, no mark line", head},
        {"already marked", head + "3.000000"},
        {"last line 12", head + "12\r\n"},
        {"last line 2 without its line end", head + "2"},
        {"blank line after the 2", head + "2\r\n\r\n"},
        {"empty file", ""},
    };
    for (const auto& [name, bytes] : refused) {
        const auto path = dir.Write("param.tvn", bytes);
        try {
            writeCompletionMark(path);
            ADD_FAILURE() << name << ": marked";
        } catch (const RuntimeError& e) {
            EXPECT_NE(std::string(e.what()).find("param.tvn"), std::string::npos) << e.what();
        }
        EXPECT_EQ(dir.Contents("param.tvn"), bytes) << name;
    }
}

TEST_F(FileTest, CompletionMarkGoesToTheExchangeDirectoryByDefault) {
    // QUORVEX_EXCHANGE_DIR overrides the exchange directory; it is removed right after the write
    // so that the final check, and later tests, see the default, whose last path component is
    // fixed.
    setenv("QUORVEX_EXCHANGE_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(exchangeDir(), dir.path());
    dir.Write("param.tvn", "5\r\n2\r\n");
    writeCompletionMark();
    unsetenv("QUORVEX_EXCHANGE_DIR");
    EXPECT_EQ(dir.Contents("param.tvn"), "5\r\n3.000000");
    EXPECT_EQ(exchangeDir().filename(), "trelvane");
}

// In update mode the read stops after "1", and printing " 9" overwrites " 2" in place, so
// rereading from the start gives 1, 9, 3.
TEST_F(FileTest, UpdateModeReadsThenWritesInPlace) {
    const auto path = dir.Write("rw.txt", "1 2 3\n");
    const int fid = openFile(path, "r+");
    EXPECT_EQ(scanReals(fid, 1), Matrix(1.0));
    print(fid, "%s", " 9");
    EXPECT_EQ(seekFile(fid, 0, SeekOrigin::Begin), 0);
    EXPECT_EQ(scanReals(fid), Matrix::columnVector({1, 9, 3}));
    // seekFile returns 0 on success, and -1 for a target before the start of the file.
    EXPECT_EQ(seekFile(fid, -100, SeekOrigin::End), -1);
    closeFile(fid);
}

// The scan converts short decimals by a shortcut; every form must still give exactly the
// double that a full conversion gives, at the shortcut's edges too.
TEST_F(FileTest, ScanConvertsExactlyAsAFullConversion) {
    std::string bytes;
    std::vector<double> expected;
    auto add = [&](const std::string& text) {
        bytes += text;
        bytes += ' ';
        expected.push_back(std::strtod(text.c_str(), nullptr));
    };
    for (const char* text :
         {"0.1", "0.3", "1e22", "1e23", "9.99999999999999e22", "123456789012345e-22",
          "123456789012345e-23", "1234567890123456", "0.000000000000000000001", "-0",
          "0.1234567890123456789", "4.94065645841247E-0324", "1.7976931348623157E+0308",
          "00000000000000000000012.5", "5e-0001", "-7.25E+0000", "1.", ".5e1"})
        add(text);
    // Fixed-seed shift-and-xor generator, so the 20000 random numbers are the same on every run.
    unsigned long long state = 88172645463325252ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    char number[64];
    for (int k = 0; k < 20000; ++k) {
        // Magnitudes span 1e-30 to 1e29 with up to 16 significant digits; numbers alternate
        // between %.14E and %.17g, and every third one is negated.
        const double magnitude = std::pow(10.0, static_cast<int>(next() % 60) - 30);
        const double v = static_cast<double>(next() % 10000000000000000ull) * 1e-16 * magnitude;
        std::snprintf(number, sizeof number, k % 2 ? "%.14E" : "%.17g", k % 3 ? v : -v);
        add(number);
    }
    const int fid = openFile(dir.Write("exact.txt", bytes), "r");
    const Matrix got = scanReals(fid);
    closeFile(fid);
    ASSERT_EQ(got.numel(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got(i + 1), expected[i]) << "number " << i;
        // The sign bit is checked separately because == treats -0 and +0 as equal, so a "-0" read
        // as +0 would otherwise pass.
        EXPECT_EQ(std::signbit(got(i + 1)), std::signbit(expected[i])) << "number " << i;
    }
}
