#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

// A large pairs file is read in stretches at once. Whatever the number of stretches, the
// outcome must be the one reading from start to end gives, to the bit.
void ExpectSameOutcome(const ImportOutcome& whole, const ImportOutcome& parts,
                       const std::string& label) {
    SCOPED_TRACE(label);
    ASSERT_EQ(whole.ok(), parts.ok());
    if (!whole.ok()) {
        EXPECT_EQ(whole.error->describe(), parts.error->describe());
        return;
    }
    for (int u = 0; u <= kMaxUnits; ++u)
        ASSERT_EQ(whole.data.SpikeTimes[u], parts.data.SpikeTimes[u]) << "unit " << u;
    ASSERT_EQ(whole.data.StimTable.size(), parts.data.StimTable.size());
    for (std::size_t i = 0; i < whole.data.StimTable.size(); ++i) {
        EXPECT_EQ(whole.data.StimTable[i].Time, parts.data.StimTable[i].Time) << i;
        EXPECT_EQ(whole.data.StimTable[i].Code, parts.data.StimTable[i].Code) << i;
    }
    EXPECT_EQ(whole.data.UnitCount, parts.data.UnitCount);
    EXPECT_EQ(whole.data.RecordingTime, parts.data.RecordingTime);
    EXPECT_EQ(whole.data.PopBinCount, parts.data.PopBinCount);
    EXPECT_EQ(whole.notes, parts.notes);
    ASSERT_EQ(whole.timeOrderBreak.has_value(), parts.timeOrderBreak.has_value());
    if (whole.timeOrderBreak) {
        EXPECT_EQ(whole.timeOrderBreak->line, parts.timeOrderBreak->line);
        EXPECT_EQ(whole.timeOrderBreak->before, parts.timeOrderBreak->before);
        EXPECT_EQ(whole.timeOrderBreak->time, parts.timeOrderBreak->time);
    }
}

struct Recording {
    std::string text;
};

// Records as acquisition systems write them, with what makes joining stretches hard
// sprinkled in: runs of zero times (they take the time before, which may lie in the stretch
// before), stimulus marks and identifiers, codes outside 1..500, a time going back, CR LF or
// LF, blank lines.
Recording Generate(unsigned seed, bool timeFirst, int records) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> electrode(0, 104);
    std::uniform_int_distribution<int> subUnit(0, 5);
    std::uniform_int_distribution<int> pick(0, 99);
    std::ostringstream out;
    out.precision(10);
    const char* eol = seed % 2 ? "\r\n" : "\n";
    double t = 0.0;
    for (int i = 0; i < records; ++i) {
        t += 0.0001 * (1 + pick(rng));
        double time = t;
        std::string code = std::to_string(electrode(rng)) + "." + std::to_string(subUnit(rng));
        const int what = pick(rng);
        if (what < 8) time = 0.0; // a run of zero times follows below too
        else if (what < 10) code = "1000";
        else if (what < 11) code = "2000";
        else if (what < 13) code = "950";
        else if (what < 15) code = "777.1"; // unit 3886: dropped and summarised
        else if (what == 15 && i == records / 2) time = t / 2; // the order goes back once
        if (what == 16) out << eol;                             // a blank line
        std::ostringstream timeText;
        timeText.precision(10);
        timeText << time;
        out << (timeFirst ? timeText.str() : code) << '\t' << (timeFirst ? code : timeText.str())
            << eol;
        if (what < 3)
            for (int z = 0; z < 30; ++z)
                out << (timeFirst ? "0\t5.1" : "5.1\t0") << eol;
    }
    return {out.str()};
}

TEST(PairsStretches, GiveWhatReadingFromStartToEndGives) {
    ScratchDirectory dir;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (bool timeFirst : {true, false}) {
            const Recording r = Generate(seed, timeFirst, 3000);
            const std::string path = dir.Write("pairs.txt", r.text);
            ImportOptions options;
            options.timeFirst = timeFirst;
            const ImportOutcome whole = ReadPairsFile(path, options, 1);
            ASSERT_TRUE(whole.ok()) << whole.error->describe();
            ASSERT_GT(whole.data.TotalSpikes(), 1000u);
            for (unsigned parts : {2u, 3u, 7u, 64u})
                ExpectSameOutcome(whole, ReadPairsFile(path, options, parts),
                                  "seed " + std::to_string(seed) + ", " +
                                      (timeFirst ? "time first" : "electrode first") + ", " +
                                      std::to_string(parts) + " stretches");
        }
    }
}

// A file of several MB: the columns are sized from a forecast, the file's pages are let go
// behind each stretch and the stretches' columns are freed as they are joined. The outcome
// is still the one from start to end, and a fault near the end, found once the pages before
// it have gone, is still named by its line and its text.
TEST(PairsStretches, ALargeFileReadWhileItsPagesAreLetGoGivesTheSame) {
    ScratchDirectory dir;
    const Recording r = Generate(9, true, 150000);
    ASSERT_GT(r.text.size(), std::size_t(2) << 20);
    const std::string path = dir.Write("large.txt", r.text);
    const ImportOutcome whole = ReadPairsFile(path, {}, 1);
    ASSERT_TRUE(whole.ok()) << whole.error->describe();
    ASSERT_GT(whole.data.TotalSpikes(), 100000u);
    for (unsigned parts : {2u, 3u})
        ExpectSameOutcome(whole, ReadPairsFile(path, {}, parts),
                          std::to_string(parts) + " stretches");

    const std::string faulty = dir.Write("faulty.txt", r.text + "12.5\t3.1x\n");
    const auto lines = std::count(r.text.begin(), r.text.end(), '\n');
    for (unsigned parts : {1u, 2u}) {
        const ImportOutcome out = ReadPairsFile(faulty, {}, parts);
        ASSERT_FALSE(out.ok());
        EXPECT_EQ(out.error->line, lines + 1) << parts;
        EXPECT_EQ(out.error->text, "3.1x") << parts;
    }
}

// Cases built so that a stretch boundary falls where the joining has work to do; every
// line is its own candidate for a boundary once there are as many stretches as lines.
TEST(PairsStretches, JoinTheCasesThatCrossAStretchBoundary) {
    ScratchDirectory dir;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"zero times at the start of a stretch take the time before",
         "0.5 1.1\n0.6 2.1\n0 3.1\n0 3.1\n0.9 1.1\n"},
        {"zero times before any time take the first recording time", "0 1.1\n0 2.1\n0.3 1.1\n"},
        {"a time going back across a boundary", "0.5 1.1\n0.6 2.1\n0.2 1.1\n0.3 2.1\n"},
        {"a time going back after zero times", "0.5 1.1\n0 2.1\n0 2.1\n0.4 1.1\n"},
        {"records spread over two lines each", "0.5\n1.1\n0.6\n2.1\n0.7\n3.1\n"},
        {"a bad token late in the file names its line", "0.5 1.1\n0.6 2.1\n0.7 x\n0.8 1.1\n"},
        {"a record cut short at the end", "0.5 1.1\n0.6 2.1\n0.7\n"},
        {"dropped codes in several stretches", "0.5 777\n0.6 1.1\n0.7 778\n0.8 777\n"},
        {"stimulus marks only", "0.5 1000\n0.6 2000\n0.7 950\n"},
        {"blank lines and CR LF", "\r\n0.5 1.1\r\n\r\n\r\n0.6 2.1\r\n  \r\n0 2.1\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write("case.txt", c.text);
        for (bool timeFirst : {true, false}) {
            ImportOptions options;
            options.timeFirst = timeFirst;
            const ImportOutcome whole = ReadPairsFile(path, options, 1);
            for (unsigned parts = 2; parts <= 12; ++parts)
                ExpectSameOutcome(whole, ReadPairsFile(path, options, parts),
                                  std::string(c.name) + ", " + std::to_string(parts) +
                                      " stretches, " + (timeFirst ? "time first" : "code first"));
        }
    }
}

// The joining is checked against known values too, not only against the whole read: a
// shared fault in both would otherwise pass.
TEST(PairsStretches, ZeroTimesAfterABoundaryTakeTheLastTimeBeforeIt) {
    ScratchDirectory dir;
    const std::string path = dir.Write("pairs.txt", "0.5 1.1\n0.6 2.1\n0 3.1\n0 3.1\n0.9 1.1\n");
    const ImportOutcome read = ReadPairsFile(path, {}, 5);
    ASSERT_TRUE(read.ok()) << read.error->describe();
    EXPECT_EQ(read.data.SpikeTimes[16], (std::vector<double>{0.6, 0.6}));
    EXPECT_EQ(read.data.SpikeTimes[6], (std::vector<double>{0.5, 0.9}));
    EXPECT_EQ(read.data.RecordingTime, 0.9);

    const std::string back = dir.Write("back.txt", "0.5 1.1\n0.6 2.1\n0 2.1\n0.2 1.1\n");
    const ImportOutcome reversed = ReadPairsFile(back, {}, 4);
    ASSERT_TRUE(reversed.timeOrderBreak.has_value());
    EXPECT_EQ(reversed.timeOrderBreak->line, 4);
    EXPECT_EQ(reversed.timeOrderBreak->before, 0.6);
    EXPECT_EQ(reversed.timeOrderBreak->time, 0.2);

    const std::string bad = dir.Write("bad.txt", "0.5 1.1\n0.6 2.1\n0.7 x\n0.8 1.1\n");
    const ImportOutcome failed = ReadPairsFile(bad, {}, 4);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error->line, 3);
    EXPECT_EQ(failed.error->text, "x");
}

} // namespace
} // namespace quorvex
