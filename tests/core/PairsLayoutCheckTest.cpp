/*
 * Tests the check that decides whether text, or the start of a file, holds one time and one code
 * per line. A table of short strings, each paired with import options, is judged against its
 * expected verdict. Real sample files and rewritten copies of them are checked next. Last, files
 * written to a scratch directory shift the text so that the end of the checked sample falls at
 * every position inside a record.
 */
#include "PairsLayoutCheck.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

// QUORVEX_SOURCE_DIR is pasted onto the literal at compile time, so the name is read from the
// source tree's samples folder.
std::string Sample(const char* name) {
    return ScratchDirectory::Read(std::string(QUORVEX_SOURCE_DIR "/data/samples/") + name);
}

// Each line's two white-space separated fields, swapped and joined by sep, ended by end.
std::string Rewritten(const std::string& text, bool swap, const std::string& sep,
                      const std::string& end) {
    // The stream splits on any white space, so line ends are not kept; the rebuilt lines come only
    // from sep and end.
    std::istringstream in(text);
    std::string out;
    // Each round takes two tokens, and an odd last token is dropped when b cannot be read; with
    // swap, "\t" and "\r\n", "0.5 12.3\n" becomes "12.3\t0.5\r\n".
    for (std::string a, b; in >> a >> b;)
        out += (swap ? b : a) + sep + (swap ? a : b) + end;
    return out;
}

TEST(LooksLikePairsText, TellsTwoColumnsOfTimesAndCodesFromEveryOtherText) {
    ImportOptions decimalIdentifier; // a German panel's "7,25"
    // The table expects "7.25" in the text to pass with these options but not with the defaults.
    decimalIdentifier.identifier1 = "7,25";
    decimalIdentifier.decimalPoint = ",";
    const ImportOptions defaults;
    struct Case {
        const char* why;
        std::string text;
        // Held by reference: both option objects are locals that outlive the cases vector.
        const ImportOptions& options;
        bool pairs;
    };
    const std::vector<Case> cases = {
        {"TAB separated, CR LF", "0.5\t12.3\r\n0.75\t12.3\r\n1.0\t1000\r\n", defaults, true},
        {"spaces, LF, no last line end", "0.5 12.3\n0.75   4.0\n1.25 2000", defaults, true},
        {"a TAB after each number", "0.5\t12.3\t\r\n0.75\t12.3\t\r\n", defaults, true},
        {"blank lines and a byte order mark", "\xEF\xBB\xBF\r\n0.5 12.3\r\n\r\n  \t\r\n0.6 7\n",
         defaults, true},
        {"exponent times, negative code", "5e-1 12.3\n6E-1 -3.1\n", defaults, true},
        {"an identifier with decimals", "0.5 12.3\n0.6 7.25\n", decimalIdentifier, true},
        {"the same without that identifier", "0.5 12.3\n0.6 7.25\n", defaults, false},
        {"a sub-unit beyond 4", "0.5 12.3\n0.6 12.5\n", defaults, false},
        {"two decimals: a time, not a code", "0.5 12.3\n0.6 12.34\n", defaults, false},
        {"a header line", "time\tcode\r\n0.5\t12.3\r\n", defaults, false},
        {"decimal comma", "0,5\t12.3\r\n0,75\t12.3\r\n", defaults, false},
        {"three numbers on a line", "0.5 12.3\n0.6 12.3 1.0\n", defaults, false},
        {"one number on a line", "0.5 12.3\n0.6\n12.3\n", defaults, false},
        {"a word for a time", "inf 12.3\n", defaults, false},
        {"a code with a trailing mark", "0.5 12.\n", defaults, false},
        {"empty", "", defaults, false},
        {"blanks and NUL bytes only", std::string("\r\n\t \0\0\n", 7), defaults, false},
        {"multicolumn, two columns", "u1\tu2\t\r\n0,0123\t0,0205\t\r\n0,3500\t\t\r\n", defaults,
         false},
        {"multicolumn, two columns, numbered header, \".\" times",
         "1\t2\t\r\n0.0123\t0.0205\t\r\n0.3500\t0.9\t\r\n", defaults, false},
        {"multicolumn, two columns of equal length, header of names",
         "u1\tu2\t\n0.5\t1.0\t\n0.7\t1.2\t\n", defaults, false},
        {"multicolumn, one column", "u1\t\r\n0.5\t\r\n0.7\t\r\n", defaults, false},
    };
    for (const Case& c : cases) {
        // Names the failing case in the test output, since all cases share one expectation line.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LooksLikePairsText(c.text, c.options), c.pairs);
    }
}

TEST(LooksLikePairsText, TheSampleFilesAreTakenForWhatTheyAre) {
    const ImportOptions options;
    const std::string culture = Sample("culture_pairs.txt");
    // Makes sure the culture sample is longer than kPairsCheckSampleBytes, so the check sees more
    // text than that size.
    ASSERT_GT(culture.size(), kPairsCheckSampleBytes);
    EXPECT_TRUE(LooksLikePairsText(culture, options));
    EXPECT_TRUE(LooksLikePairsText(Sample("planted_responses_pairs.txt"), options));
    // The same records with single spaces and bare LF line ends must still pass.
    EXPECT_TRUE(LooksLikePairsText(Rewritten(culture, false, " ", "\n"), options));
    EXPECT_FALSE(LooksLikePairsText(Sample("culture_multicolumn.txt"), options));
    // The question is about "Time,Electrode": written electrode first, the times are the
    // second column.
    EXPECT_FALSE(LooksLikePairsText(Rewritten(culture, true, "\t", "\r\n"), options));
}

// Wherever the sample's end cuts a record, the cut piece is not judged: "0.5 1" would pass,
// but "0.5" alone would not.
TEST(LooksLikePairsFile, ARecordCutByTheSampleEndIsNotJudged) {
    ScratchDirectory dir;
    const ImportOptions options;
    const std::string line = "0.0125\t12.3\r\n";
    std::string body;
    // At least four lines more than the sample size, so the sample always ends inside the body.
    while (body.size() < kPairsCheckSampleBytes + 4 * line.size())
        body += line;
    // The line is 13 characters long, so shifts 0 to 12 move the sample's end through every
    // character of a record.
    for (std::size_t shift = 0; shift < line.size(); ++shift) {
        SCOPED_TRACE(shift);
        const std::string path = dir.Write("pairs.txt", std::string(shift, '\n') + body);
        EXPECT_TRUE(LooksLikePairsFile(path, options));
        // A byte order mark followed by spaces must not change the verdict.
        const std::string bom = "\xEF\xBB\xBF" + std::string(shift, ' ');
        EXPECT_TRUE(LooksLikePairsFile(dir.Write("bom.txt", bom + body), options));
    }
    // A multicolumn file with the header, read from disk.
    EXPECT_FALSE(LooksLikePairsFile(
        dir.Write("cells.txt", "u1\tu2\t\r\n" + Rewritten(body, false, "\t", "\t\r\n")), options));
    // A path that does not exist gives false rather than an error.
    EXPECT_FALSE(LooksLikePairsFile(dir.File("missing.txt"), options));
}

} // namespace
} // namespace quorvex
