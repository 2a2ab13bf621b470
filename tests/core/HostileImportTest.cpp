// Spike files as other acquisition systems, hand edits and half-copied exports leave them:
// each gives the data or a clear error, quickly and within bounded memory.
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

// A megabyte cell once made an error text of a megabyte that took the error box seconds to
// show: every reader quotes only the start of the text at fault.
TEST(HostileImport, ErrorsQuoteOnlyTheStartOfAHugeText) {
    ScratchDirectory dir;
    const std::string huge(1 << 20, 'x');
    struct Case {
        const char* name;
        std::string text;
        bool multicolumn;
    };
    const std::vector<Case> cases = {
        {"multicolumn cell", "a\t\r\n" + huge + "\t\r\n", true},
        {"multicolumn header of too many columns", huge + std::string(600, '\t') + "\r\n", true},
        {"pairs number", "0.5 " + huge + "\n", false},
        {"pairs record cut short", "0.5 12.3\n" + huge + "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("huge.txt", c.text);
        const auto start = std::chrono::steady_clock::now();
        const ImportOutcome outcome =
            c.multicolumn ? ReadMulticolumnFile(path, {}) : ReadPairsFile(path, {});
        ASSERT_FALSE(outcome.ok());
        const std::string shown = outcome.error->describe();
        EXPECT_LT(outcome.error->message.size(), 200u) << outcome.error->message.substr(0, 300);
        EXPECT_LT(shown.size(), 400u + path.size()) << shown.substr(0, 500);
        EXPECT_NE(shown.find("xxxxxxxxxx..."), std::string::npos) << shown.substr(0, 500);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // A cut on a UTF-8 character boundary: no half character at the end of the quote.
    const std::string accented = std::string(39, 'a') + "\xC3\xA9" + "zzz";
    EXPECT_EQ(QuotedPrefix(accented), std::string(39, 'a') + "...");
    EXPECT_EQ(QuotedPrefix("short"), "short");
}

// Written in the other order, the electrode codes read as times go back and forth; the
// reader says where the time column first went back so the workbench can ask.
TEST(HostileImport, PairsTimesGoingBackAreReportedWithTheirLine) {
    ScratchDirectory dir;
    struct Case {
        const char* name;
        std::string text;
        bool timeFirst;
        std::int64_t line; // 0: in order
        double before, time;
    };
    const std::vector<Case> cases = {
        {"in order", "0.5 12.3\n0.75 12.3\n1.0 1000\n", true, 0, 0, 0},
        {"equal times are in order", "0.5 12.3\n0.5 12.4\n", true, 0, 0, 0},
        {"zero times stand for the time before", "0.5 12.3\n0 12.3\n0.6 12.3\n", true, 0, 0, 0},
        {"electrode first read as time first", "12.3 0.5\n12.3 0.75\n1000 1.0\n2.1 1.2\n", true, 4,
         1000, 2.1},
        {"time first read as electrode first", "0.5 12.3\n0.2 12.1\n", false, 2, 12.3, 12.1},
        {"electrode first in its own order", "12.3 0.5\n12.1 0.75\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportOptions options;
        options.timeFirst = c.timeFirst;
        const ImportOutcome outcome = ReadPairsFile(dir.Write("order.txt", c.text), options);
        ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
        if (c.line == 0) {
            EXPECT_FALSE(outcome.timeOrderBreak.has_value());
            continue;
        }
        ASSERT_TRUE(outcome.timeOrderBreak.has_value());
        EXPECT_EQ(outcome.timeOrderBreak->line, c.line);
        EXPECT_EQ(outcome.timeOrderBreak->before, c.before);
        EXPECT_EQ(outcome.timeOrderBreak->time, c.time);
    }
}

// Locales whose decimal mark is no Latin-1 character (Arabic, Persian) were cut to a NUL.
TEST(HostileImport, DecimalMarksBeyondLatin1AreKeptWhole) {
    const std::string arabic = "\xD9\xAB"; // U+066B ARABIC DECIMAL SEPARATOR
    EXPECT_EQ(GeneralNumberText(1.25, arabic), "1" + arabic + "25");
    EXPECT_EQ(GeneralNumberText(1000, arabic), "1000");
    ScratchDirectory dir;
    ImportOptions options;
    options.decimalPoint = arabic;
    options.identifier1 = "4" + arabic + "25";
    const ImportOutcome outcome =
        ReadPairsFile(dir.Write("arabic.txt", "0.5 12.3\n0.6 4.25\n0.7 4\n"), options);
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    ASSERT_EQ(outcome.data.StimTable.size(), 1u);
    EXPECT_EQ(outcome.data.StimTable[0].Time, 0.6);
    // A code that the NUL-cut identifier text ("4") would have matched stays a spike.
    EXPECT_EQ(outcome.data.SpikeTimes[20], std::vector<double>{0.7});
}

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_UNDER_ASAN 1
#endif
#endif

// A file larger than the memory left fails like any bad file instead of ending the workbench.
// The address space is limited in a child process; a sparse file of NUL bytes costs no disk.
TEST(HostileImportDeathTest, RunningOutOfMemoryIsAnImportError) {
#ifdef QUORVEX_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    ScratchDirectory dir;
    const std::string path = dir.Write("sparse.txt", "");
    ASSERT_EQ(truncate(path.c_str(), 1LL << 30), 0);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = 512ULL << 20;
            setrlimit(RLIMIT_AS, &limit);
            for (bool multicolumn : {false, true}) {
                const ImportOutcome outcome =
                    multicolumn ? ReadMulticolumnFile(path, {}) : ReadPairsFile(path, {});
                if (outcome.ok() || outcome.error->message != "Not enough memory to read the file")
                    std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

} // namespace
} // namespace quorvex
