#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QDir>

#include <set>

#include <csignal>
#include <sys/resource.h>

using namespace quorvex;
using quorvex::testing::ExchangeRun;
using quorvex::testing::SmallParam;
using quorvex::testing::TwoStimuli;

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// n units of `spikes` spikes each, codes from 1 (pairs: electrode 0 .. ) onwards: spikes at
// a different phase after each of the two stimuli per unit, so the histograms differ.
std::map<int, std::vector<double>> Units(int count, int firstCode = 1) {
    std::map<int, std::vector<double>> units;
    for (int u = 0; u < count; ++u) {
        const double phase = 0.005 + 0.09 * ((u * 7) % count) / count;
        units[firstCode + u] = {1.0 + phase, 1.0 + phase / 2, 2.0 + phase, 2.0 + 0.095, 6.0};
        std::sort(units[firstCode + u].begin(), units[firstCode + u].end());
    }
    return units;
}

} // namespace

// Three kept units in two bins of 0.1 s after stimuli at 1 s and 2 s; every unit's last spike
// is at 5 s, so n = 5 / 0.1 = 50 and the histograms are counts / 5. Unit 12 has one spike too
// few and goes; unit 7 has exactly spikad and stays. {23, 31} and {7} are the only partition
// k-means can end in from any start; which of the two gets class 1 is up to the seed.
TEST(UnitclustRun, ResultFilesOfASmallRunAreWrittenByteForByte) {
    ExchangeRun x;
    x.writeInputs({{7, {1.06, 2.07, 5.0}},
                   {12, {1.01, 5.0}},
                   {23, {1.01, 1.02, 2.07, 5.0}},
                   {31, {1.01, 1.02, 1.03, 2.06, 5.0}}},
                  TwoStimuli(), SmallParam());
    const std::string paramBefore = x.read("param.tvn");

    const auto run = x.run("12345");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(x.read("psthm.data"), " 0.0000  0.4000  0.6000\n"
                                    " 0.4000  0.2000  0.2000\n");
    EXPECT_EQ(x.read("param.data"), "3 3\n7\n23\n31\n");
    const std::set<std::string> classFiles{
        "PSTH classes\n1\t2\n\n 1.2\t 4.3\n 0.0\t 6.1\n",
        "PSTH classes\n1\t2\n\n 4.3\t 1.2\n 6.1\t 0.0\n",
    };
    EXPECT_TRUE(classFiles.count(x.read("Classes/psthist.txt"))) << x.read("Classes/psthist.txt");

    // The completion mark replaces the final "2" CR LF and nothing else.
    ASSERT_TRUE(EndsWith(paramBefore, "\r\n2\r\n"));
    EXPECT_EQ(x.read("param.tvn"), paramBefore.substr(0, paramBefore.size() - 3) + "3.000000");

    // Console: the unit removed, the seed that was used, the class file's real path.
    EXPECT_NE(run.out.find("rn =\n\n     1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("col =\n\n     3\n"), std::string::npos);
    EXPECT_NE(run.out.find("seed =\n\n12345\n"), std::string::npos) << run.out;
    const std::string classPath =
        QDir::toNativeSeparators(x.filePath("Classes/psthist.txt")).toStdString();
    EXPECT_NE(run.out.find("File " + classPath + " written\n"), std::string::npos) << run.out;
    // Fewer units than one 3 x 3 page: that page partly filled, then the class map.
    EXPECT_EQ(x.savedFigures(), 2);
}

TEST(UnitclustRun, EveryUnitGetsAHistogramPageBeforeTheClassMap) {
    struct Case {
        int units, grafx, grafy, figures;
    };
    const Case cases[] = {
        {10, 3, 3, 3}, // a page of nine, a page holding the tenth unit, the class map
        {5, 3, 3, 2},  // fewer units than one page: that page partly filled, the class map
        {9, 3, 3, 2},  // exactly one full page
        {9, 2, 2, 4},  // two pages of four and one of one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.units << " units, " << c.grafx << " x " << c.grafy);
        ExchangeRun x;
        ParamRecord p = SmallParam();
        p.grafx = c.grafx;
        p.grafy = c.grafy;
        x.writeInputs(Units(c.units), TwoStimuli(), p);
        const auto run = x.run();
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(x.savedFigures(), c.figures);
        EXPECT_TRUE(EndsWith(x.read("param.tvn"), "3.000000"));
    }
}

TEST(UnitclustRun, FailedRunsLeaveTheCompletionMarkAndWriteNoResults) {
    struct Case {
        const char* name;
        int clases, spikad, units;
        double ton, toff;
        std::vector<std::string> onStderr;
        std::vector<std::string> onStdout;
    };
    const std::vector<Case> cases = {
        {"more classes than units",
         5,
         3,
         3,
         0.0,
         0.1,
         {"5 classes", "3 units"},
         {"col =\n\n     3\n"}},
        // The message has no line end of its own, so the next echo follows on its line.
        {"every unit below spikad",
         2,
         50,
         4,
         0.0,
         0.1,
         {"nothing to classify"},
         {"rn =\n\n     4\n", "Error, neither column has more than 50 spikescol =\n\n     0\n"}},
        {"stop time before start time",
         2,
         3,
         4,
         0.3,
         0.1,
         {"Stop Time 0.1 is less than Start Time 0.3"},
         {"ventana =\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeRun x;
        ParamRecord p = SmallParam();
        p.clases = c.clases;
        p.spikad = c.spikad;
        p.ton = c.ton;
        p.toff = c.toff;
        x.writeInputs(Units(c.units), TwoStimuli(), p);
        const auto run = x.run();
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err.rfind("unitclust: error: ", 0), 0u) << run.err;
        for (const auto& text : c.onStderr)
            EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        for (const auto& text : c.onStdout)
            EXPECT_NE(run.out.find(text), std::string::npos) << run.out;
        EXPECT_TRUE(EndsWith(x.read("param.tvn"), "\r\n2\r\n"));
        EXPECT_FALSE(x.exists("psthm.data"));
        EXPECT_FALSE(x.exists("param.data"));
        EXPECT_FALSE(x.exists("Classes/psthist.txt"));
    }
}

TEST(UnitclustRun, ASpikeFileCutShortIsAnErrorNamingTheUnit) {
    ExchangeRun x;
    x.writeInputs(Units(3), TwoStimuli(), SmallParam());
    std::string spikes = x.read("spikes.tvn");
    spikes.resize(spikes.size() - 24); // drop the last spike time of the last unit
    QFile f(x.filePath("spikes.tvn"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(spikes.data(), static_cast<qint64>(spikes.size()));
    f.close();
    const auto run = x.run();
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("ends within the spike times of unit 3"), std::string::npos) << run.err;
    EXPECT_TRUE(EndsWith(x.read("param.tvn"), "\r\n2\r\n"));
    EXPECT_FALSE(x.exists("psthm.data"));
}

// Twelve units of nearly alike noise: the classes hang on the random start, so the seed shows.
TEST(UnitclustRun, TheSeedRepeatsAClassificationAndTheClockSeedIsEchoed) {
    ExchangeRun x;
    ParamRecord p = SmallParam();
    p.clases = 4;
    p.spikad = 1;
    p.toff = 1.0;
    std::map<int, std::vector<double>> units;
    std::uint32_t state = 99;
    for (int u = 1; u <= 12; ++u) {
        std::vector<double> t;
        for (int k = 0; k < 40; ++k) {
            state = state * 1664525u + 1013904223u;
            t.push_back(1.0 + 1.2 * (state >> 8) / double(1u << 24));
        }
        std::sort(t.begin(), t.end());
        units[u] = t;
    }
    x.writeInputs(units, TwoStimuli(), p);

    auto classesWith = [&](std::optional<std::string> seed) {
        std::string error;
        EXPECT_TRUE(x.writeParam(p, &error)) << error;
        const auto run = x.run(seed);
        EXPECT_EQ(run.status, 0) << run.err;
        return std::make_pair(x.read("Classes/psthist.txt"), run.out);
    };
    std::set<std::string> outcomes;
    for (const char* seed : {"1", "2", "3", "4", "5", "6"}) {
        const auto [classes, out] = classesWith(seed);
        EXPECT_EQ(classesWith(seed).first, classes) << "seed " << seed;
        EXPECT_NE(out.find(std::string("seed =\n\n") + seed + "\n"), std::string::npos);
        outcomes.insert(classes);
    }
    EXPECT_GT(outcomes.size(), 1u) << "every seed gave the same classes";

    // Without QUORVEX_SEED the clock seeds the run, and the echo gives it back in full: run
    // again with the echoed value and the classes repeat.
    const auto [clockClasses, clockOut] = classesWith(std::nullopt);
    const auto at = clockOut.find("seed =\n\n");
    ASSERT_NE(at, std::string::npos);
    const auto begin = at + 8;
    const std::string echoed = clockOut.substr(begin, clockOut.find('\n', begin) - begin);
    EXPECT_GT(std::stod(echoed), 100.0 * 2000) << echoed; // 100 x year alone
    EXPECT_EQ(classesWith(echoed).first, clockClasses);

    std::string error;
    ASSERT_TRUE(x.writeParam(p, &error));
    const auto bad = x.run("twelve");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("QUORVEX_SEED"), std::string::npos) << bad.err;
}

// On a 2 x 2 grid of electrodes 0 to 3 (codes 0 .. 19 in pairs mode, 1 .. 4 in multicolumn
// mode) the units past it stay in every result file; the class map counts them in a line of
// its own and the console names them, all on one line. Electrode 2.0, the first of grid row 2,
// is on the map like any other.
TEST(UnitclustRun, UnitsOutsideTheGridAreCountedOnTheClassMapAndNamedOnTheConsole) {
    struct Case {
        bool multicolumn;
        std::vector<int> codes;
        const char* console; // empty: no unit lies outside
        const char* figure;
    };
    const Case cases[] = {
        {false, {9, 10, 19}, "", ""},
        {false,
         {9, 10, 20, 27},
         "Units 20 (4.0), 27 (5.2) lie outside the 2 x 2 grid and are not on the class map.\n",
         "2 units lie outside the 2 \xc3\x97 2 grid"},
        {false,
         {1, 2, 20},
         "Unit 20 (4.0) lies outside the 2 x 2 grid and is not on the class map.\n",
         "1 unit lies outside the 2 \xc3\x97 2 grid"},
        {true,
         {1, 4, 5},
         "Unit 5 lies outside the 2 x 2 grid and is not on the class map.\n",
         "1 unit lies outside the 2 \xc3\x97 2 grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.multicolumn ? "multicolumn " : "pairs ") << c.codes.back());
        ExchangeRun x;
        ParamRecord p = SmallParam();
        p.elecx = 2;
        p.elecy = 2;
        p.multicolumnFlag = c.multicolumn ? 1 : 0;
        const auto all = Units(30);
        std::map<int, std::vector<double>> units;
        std::string codes;
        for (const int code : c.codes) {
            units[code] = all.at(1 + code % 30);
            codes += std::to_string(code) + "\n";
        }
        x.writeInputs(units, TwoStimuli(), p);
        const auto run = x.run();
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(x.read("param.data"), "3 " + std::to_string(c.codes.size()) + "\n" + codes);
        EXPECT_TRUE(EndsWith(x.read("param.tvn"), "3.000000"));
        EXPECT_EQ(run.out.find("column 0"), std::string::npos) << run.out;

        // The class map is the last figure; its SVG keeps the texts as text.
        const std::string map =
            x.figures.Contents("figure-" + std::to_string(x.savedFigures()) + ".svg");
        ASSERT_NE(map.find("PSTH classes"), std::string::npos);
        if (*c.console == '\0') {
            EXPECT_EQ(run.out.find("outside the"), std::string::npos) << run.out;
            EXPECT_EQ(map.find("outside the"), std::string::npos);
            continue;
        }
        EXPECT_NE(run.out.find(c.console), std::string::npos) << run.out;
        // One line names them all.
        EXPECT_EQ(run.out.find("outside the"), run.out.rfind("outside the")) << run.out;
        EXPECT_NE(map.find(c.figure), std::string::npos) << c.figure;
    }
}

// With a window of 0.2 .. 0.4 s, a spike 0.22 s after the stimulus is 0.02 s into the window
// and belongs to the first bin, whose centre stands for the window's start.
TEST(UnitclustRun, AWindowNotStartingAtTheStimulusIsMeasuredFromItsStart) {
    ExchangeRun x;
    ParamRecord p = SmallParam();
    p.ton = 0.2;
    p.toff = 0.4;
    p.clases = 1;
    // Last spikes at 4 s: n = 4 / 0.2 = 20, one spike per bin reads 1 / (0.1 x 20) = 0.5.
    x.writeInputs({{5, {1.22, 2.39, 4.0}}, {6, {1.33, 2.33, 4.0}}}, TwoStimuli(), p);
    const auto run = x.run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(x.read("psthm.data"), " 0.5000  0.0000\n"
                                    " 0.0000  1.0000\n"
                                    " 0.5000  0.0000\n");
    EXPECT_EQ(x.read("Classes/psthist.txt"), "PSTH classes\n\n\n 1.0\n 1.1\n");
}

// An empty window is reported and the run goes on: one bin, every histogram 0.
TEST(UnitclustRun, AnEmptyWindowIsReportedAndTheRunGoesOn) {
    ExchangeRun x;
    ParamRecord p = SmallParam();
    p.ton = 0.1;
    p.toff = 0.1;
    x.writeInputs(Units(3), TwoStimuli(), p);
    const auto run = x.run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("ventana =\n\n     0\n\nError, choose a finite window\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(x.read("psthm.data"), " 0.0000  0.0000  0.0000\n");
    EXPECT_EQ(x.read("param.data"), "2 3\n1\n2\n3\n");
    EXPECT_TRUE(EndsWith(x.read("param.tvn"), "3.000000"));
}

// A result file that cannot be written whole (here the disk takes no more than 8 bytes from
// the program) fails the run and leaves the file of the run before as it was: the program
// opens it only to append while it finds its file id, never to empty it.
TEST(UnitclustRun, AResultFileThatCannotBeWrittenKeepsTheOneBefore) {
    ExchangeRun x;
    x.writeInputs(Units(4), TwoStimuli(), SmallParam());
    x.writeRaw("psthm.data", "earlier results\n");
    x.childSetup = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const auto run = x.run();
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("psthm.data"), std::string::npos) << run.err;
    EXPECT_EQ(x.read("psthm.data"), "earlier results\n");
    EXPECT_TRUE(EndsWith(x.read("param.tvn"), "\r\n2\r\n"));
}
