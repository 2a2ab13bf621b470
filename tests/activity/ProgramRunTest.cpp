/*
 * Runs the column, row and frame activity programs over exchange files written by ActivityRun,
 * then checks their console echo, the figures they leave and the completion mark in param.tvn.
 * EchoedNames recovers the order of every "name =" echo, and EchoedValues recovers the value line
 * printed under each echo of one name. Each test writes the inputs, snapshots param.tvn, runs the
 * program and compares param.tvn again, so writeInputs must come before read and run. The failing
 * windows form one parameterised suite that checks the error text and that the mark is left at
 * "2".
 */
#include "ActivityRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using quorvex::ParamRecord;
using quorvex::testing::ActivityOutcome;
using quorvex::testing::ActivityRun;

namespace {

// The size test comes first so that the offset passed to compare never wraps below zero when tail
// is longer than s.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The names echoed on the console, in order ("name =" lines).
std::vector<std::string> EchoedNames(const std::string& out) {
    std::vector<std::string> names;
    // With the multiline flag, ^ and $ match at every line break, so only lines made of a single
    // word followed by " =" count, not value lines or messages; the regex is built once for all
    // calls.
    static const std::regex line(R"(^(\w+) =$)", std::regex::multiline);
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it)
        names.push_back((*it)[1]);
    return names;
}

std::vector<std::string> EchoedValues(const std::string& out, const std::string& name) {
    std::vector<std::string> values;
    // The (^|\n) anchor keeps a short name from matching the tail of a longer one. After " ="
    // comes an empty line, then \s* drops the indent and group 2 takes the rest of the line: "ans
    // =\n\n   100   480\n" yields "100   480". The name goes into the pattern unescaped, so it
    // must hold no regex metacharacters.
    const std::regex echo("(^|\\n)" + name + R"( =\n\n\s*([^\n]*)\n)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), echo); it != std::sregex_iterator();
         ++it)
        values.push_back((*it)[2]);
    return values;
}

ParamRecord Param(int elecx, int elecy, double bin, double ton, double toff) {
    // Starts from the shared window record and fixes grafx and grafy at 3 and 4 for every run
    // here.
    ParamRecord p = quorvex::testing::WindowParam(elecx, elecy, bin, ton, toff);
    p.grafx = 3;
    p.grafy = 4;
    return p;
}

// A few units over a 10 x 8 array: electrode (1,1) busy in bin 10, electrodes (1,2) and (2,2)
// in bins 7 and 12, the last spike at 1 s on electrode (8,10).
std::map<int, std::vector<double>> SmallUnits() {
    // Keys are unit codes and values are spike times in seconds; at a 0.01 s bin, 0.091 to 0.094
    // fall in bin 10, and the last spike at 1.0 s makes the recording 100 bins long.
    return {{1, {0.091, 0.092, 0.093, 0.094}},
            {7, {0.115}},
            {67, {0.061, 0.062, 0.063}},
            {480, {0.5, 1.0}}};
}

// The completion mark replaces the final "2" CR LF and nothing else.
void ExpectMarked(const std::string& before, const std::string& after) {
    ASSERT_TRUE(EndsWith(before, "\r\n2\r\n"));
    // Dropping the last three characters removes "2\r\n" but keeps the preceding CR LF, so the
    // mark is "3.000000" with no line end after it.
    EXPECT_EQ(after, before.substr(0, before.size() - 3) + "3.000000");
}

// Paths to the built programs, supplied as build definitions.
const char* const kColumns = COLACTIVITY_PATH;
const char* const kRows = ROWACTIVITY_PATH;
const char* const kFrames = FRAMEACTIVITY_PATH;

} // namespace

TEST(ActivityRun, ColumnsEchoInOrderDrawOneMapAndMarkTheRun) {
    ActivityRun x;
    // ton 0.05 and toff 0.2 at 0.01 s give the window of bins 5 to 20.
    x.writeInputs(SmallUnits(), Param(10, 8, 0.01, 0.05, 0.2));
    const std::string before = x.read("param.tvn");
    const ActivityOutcome run = x.run(kColumns);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        EchoedNames(run.out),
        (std::vector<std::string>{"tiempo_max", "grafx", "grafy", "elecx", "elecy", "clases",
                                  "spikad", "bin", "ton", "toff", "bin_final", "ans", "r", "c"}));
    // 1.0 s over 0.01 s bins is 100 bins; the 480 in ans equals the highest unit code in
    // SmallUnits.
    EXPECT_EQ(EchoedValues(run.out, "bin_final"), std::vector<std::string>{"100"});
    EXPECT_EQ(EchoedValues(run.out, "ans"), std::vector<std::string>{"100   480"});
    // r follows the window's last bin (20 here, 100 in the whole-recording rows run below), and c
    // is elecx (10) here but elecy (8) for rows.
    EXPECT_EQ(EchoedValues(run.out, "r"), std::vector<std::string>{"20"});
    EXPECT_EQ(EchoedValues(run.out, "c"), std::vector<std::string>{"10"});
    ExpectMarked(before, x.read("param.tvn"));
    ASSERT_EQ(x.savedFigures(), QStringList{"figure-1.png"});
    EXPECT_GT(x.figureBytes("figure-1.png"), 1000);
}

TEST(ActivityRun, RowsEchoFinAfterBinFinalAndBothWindowEnds) {
    ActivityRun x;
    // A zero ton and toff are filled in, which is why muestraon and muestraoff appear in this
    // program's echo.
    x.writeInputs(SmallUnits(), Param(10, 8, 0.01, 0, 0));
    const std::string before = x.read("param.tvn");
    const ActivityOutcome run = x.run(kRows);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(EchoedNames(run.out),
              (std::vector<std::string>{"tiempo_max", "grafx", "grafy", "elecx", "elecy", "clases",
                                        "spikad", "bin", "ton", "toff", "muestraon", "muestraoff",
                                        "bin_final", "fin", "ans", "r", "c"}));
    EXPECT_EQ(EchoedValues(run.out, "fin"), std::vector<std::string>{"100"});
    EXPECT_EQ(EchoedValues(run.out, "r"), std::vector<std::string>{"100"});
    EXPECT_EQ(EchoedValues(run.out, "c"), std::vector<std::string>{"8"});
    ExpectMarked(before, x.read("param.tvn"));
    EXPECT_EQ(x.savedFigures(), QStringList{"figure-1.png"});
}

TEST(ActivityRun, FramesShowOneFramePerBinAndMarkAfterTheLast) {
    ActivityRun x;
    x.writeInputs(SmallUnits(), Param(10, 8, 0.01, 0.05, 0.2));
    const std::string before = x.read("param.tvn");
    // One k echo and one frame file per bin 5 to 20, which is 16 in all, while figure-1.png stays
    // the only figure saved.
    const ActivityOutcome run = x.run(kFrames, true);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> bins;
    for (int k = 5; k <= 20; ++k)
        bins.push_back(std::to_string(k));
    EXPECT_EQ(EchoedValues(run.out, "k"), bins);
    const std::vector<std::string> names = EchoedNames(run.out);
    ASSERT_GE(names.size(), 11u);
    EXPECT_EQ(names[10], "ans"); // right after toff: no bin_final, r or c here
    EXPECT_EQ(x.savedFiles("figure-1-frame-*.png").size(), 16);
    EXPECT_EQ(x.savedFigures(), QStringList{"figure-1.png"});
    ExpectMarked(before, x.read("param.tvn"));
}

// Closing the frames window is how a user stops the sequence: the frames stop where it was
// closed and the run ends as finished, marked, with no error. The windows are real here (on
// the offscreen platform), closed at the chosen wait as the user's Close would close them.
TEST(ActivityRun, ClosingTheFramesWindowEndsTheRunFinishedAtThatFrame) {
    // The frame shown is bin 4 plus the wait at which the window closes: wait 1 gives bin 5, wait
    // 3 gives bin 7, and wait 16 gives bin 20, the last frame.
    const struct {
        const char* closeAtWait;
        int lastBin; // the frame on screen when the window was closed
    } cases[] = {{"1", 5}, {"3", 7}, {"16", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeAtWait);
        ActivityRun x;
        x.writeInputs(SmallUnits(), Param(10, 8, 0.01, 0.05, 0.2));
        const std::string before = x.read("param.tvn");
        // Passing nullptr for QUORVEX_FIGURE_DIR goes with the closing check that no figure file
        // is written.
        const ActivityOutcome run =
            x.runProgram(kFrames, {{"QUORVEX_FIGURE_DIR", nullptr},
                                   {"QUORVEX_CLOSE_FIGURES_AT_WAIT", c.closeAtWait}});
        ASSERT_TRUE(run.finished) << run.out;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find(": error: "), std::string::npos) << run.err;
        std::vector<std::string> bins;
        for (int k = 5; k <= c.lastBin; ++k)
            bins.push_back(std::to_string(k));
        EXPECT_EQ(EchoedValues(run.out, "k"), bins);
        EXPECT_NE(run.out.find("The frames window was closed at bin " + std::to_string(c.lastBin) +
                               " (bins 5 to 20): the frames stop here.\n"),
                  std::string::npos)
            << run.out;
        ExpectMarked(before, x.read("param.tvn"));
        EXPECT_TRUE(x.savedFiles("figure-*").isEmpty()); // windows, not files
    }
}

TEST(ActivityRun, FramesWithoutABinInTheWindowEndNormallyWithoutAFigure) {
    ActivityRun x;
    // toff 0.005 is below one bin, so the window is empty; unlike the column and row programs, the
    // frame program still ends with status 0 and writes the mark.
    x.writeInputs(SmallUnits(), Param(10, 8, 0.01, 0, 0.005));
    const std::string before = x.read("param.tvn");
    const ActivityOutcome run = x.run(kFrames, true);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(EchoedValues(run.out, "k").empty());
    EXPECT_EQ(EchoedNames(run.out).back(), "ans");
    EXPECT_TRUE(x.savedFiles("figure-*").isEmpty());
    ExpectMarked(before, x.read("param.tvn"));
}

// figureOpened is compared with the number of saved figures after the failed run.
struct FailingRun {
    const char* name;
    const char* program;
    double ton, toff;
    const char* words; // in the error message
    bool figureOpened; // the figure was opened before the failure
};

// Makes gtest print the case name rather than the raw bytes of the struct.
void PrintTo(const FailingRun& f, std::ostream* os) {
    *os << f.name;
}

class ActivityFailure : public ::testing::TestWithParam<FailingRun> {};

TEST_P(ActivityFailure, EndsWithAReadableErrorAndLeavesTheMark) {
    const FailingRun& f = GetParam();
    ActivityRun x;
    x.writeInputs(SmallUnits(), Param(10, 8, 0.01, f.ton, f.toff));
    const std::string before = x.read("param.tvn");
    const ActivityOutcome run = x.run(f.program);
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(": error: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(f.words), std::string::npos) << run.err;
    // A failed run must leave param.tvn byte for byte as it was, still ending in the "2" line.
    EXPECT_EQ(x.read("param.tvn"), before);
    EXPECT_TRUE(EndsWith(x.read("param.tvn"), "\r\n2\r\n"));
    EXPECT_EQ(x.savedFigures().size(), f.figureOpened ? 1 : 0);
}

// ton 0.005 at a 0.01 s bin starts in bin 0 and is rejected before any figure opens. Empty windows
// fail only for the column and row programs, after their figure is open, since the frame program
// ends normally on them. The last argument names each instance.
INSTANTIATE_TEST_SUITE_P(
    Window, ActivityFailure,
    ::testing::Values(
        FailingRun{"ColumnsStartInBinZero", COLACTIVITY_PATH, 0.005, 0, "ton = 0.005", false},
        FailingRun{"RowsStartInBinZero", ROWACTIVITY_PATH, 0.005, 0, "ton = 0.005", false},
        FailingRun{"FramesStartInBinZero", FRAMEACTIVITY_PATH, 0.005, 0, "ton = 0.005", false},
        FailingRun{"ColumnsWithoutABin", COLACTIVITY_PATH, 0, 0.005, "holds no bin", true},
        FailingRun{"RowsWithoutABin", ROWACTIVITY_PATH, 0.2, 0.1, "holds no bin", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ActivityRun, MissingSpikeFileIsAnErrorNamingIt) {
    ActivityRun x;
    x.writeInputs(SmallUnits(), Param(10, 8, 0.01, 0, 0));
    // Removing spikes.tvn after writeInputs leaves param.tvn in place, so the failure comes from
    // the spike file alone.
    QFile::remove(x.filePath("spikes.tvn"));
    const ActivityOutcome run = x.run(kColumns);
    // Exactly 1 is expected here, and the mark is still not written.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("spikes.tvn"), std::string::npos) << run.err;
    EXPECT_TRUE(EndsWith(x.read("param.tvn"), "\r\n2\r\n"));
}
