// A run marked as finished has done what it says: every output whole on disk before the
// mark, every byte of its inputs read. Anything less ends with an error, exit status 1 and
// param.tvn as the workbench wrote it.
#include "ProgramRun.h"

#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <map>
#include <string>

using namespace quorvex;
using quorvex::testing::ExchangeRun;
using quorvex::testing::SmallParam;
using quorvex::testing::TwoStimuli;

namespace {

std::map<int, std::vector<double>> SmallUnits() {
    std::map<int, std::vector<double>> units;
    for (int code = 5; code <= 9; ++code)
        for (int k = 0; k < 6; ++k)
            units[code].push_back(1.0 + 0.01 * code + 0.013 * k);
    for (auto& [code, times] : units)
        for (int k = 0; k < 6; ++k)
            times.push_back(2.0 + 0.01 * code + 0.011 * k);
    return units;
}

void ExpectUnmarked(const ExchangeRun& x, const std::string& before) {
    EXPECT_EQ(x.read("param.tvn"), before) << "param.tvn holds a completion mark";
}

// A page image that cannot be made: before, the mark was written first and the run passed
// for finished with its figures missing.
TEST(RunIntegrity, AFigureThatCannotBeSavedLeavesTheRunUnmarked) {
    ExchangeRun x;
    ParamRecord p = SmallParam();
    p.grafx = 1000;
    p.grafy = 1000;
    x.writeInputs(SmallUnits(), TwoStimuli(), p);
    const std::string before = x.read("param.tvn");
    const auto run = x.run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("Cannot save figure 1"), std::string::npos) << run.err;
    ExpectUnmarked(x, before);
}

// A disk that fills while the figures are written: each file may be 16 KB at most, which the
// result files fit in and a page of histograms does not. Whatever the program then does, no
// figure is left cut short and the run is not marked.
TEST(RunIntegrity, ADiskThatFillsDuringTheFiguresLeavesNoFigureCutShortAndNoMark) {
    ExchangeRun x;
    x.writeInputs(SmallUnits(), TwoStimuli(), SmallParam());
    const std::string before = x.read("param.tvn");
    const std::string exchange = x.directory().toStdString();
    const std::string figures = x.figureDirectory().toStdString();
    const auto run = quorvex::testing::RunProcess(
        "prlimit", {"--fsize=16384", QString(CLASSIFICATION_PROGRAM_DIR "/unitclust")},
        quorvex::testing::EnvironmentWith({{"QUORVEX_EXCHANGE_DIR", exchange.c_str()},
                                           {"QUORVEX_FIGURE_DIR", figures.c_str()},
                                           {"QT_QPA_PLATFORM", "offscreen"},
                                           {"QUORVEX_SEED", "1"}}),
        x.directory(), 120000);
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.status, 0) << run.out << run.err;
    ExpectUnmarked(x, before);
    for (const QString& f : x.savedFiles("figure-*")) {
        const QFileInfo info(x.figurePath(f));
        EXPECT_GT(info.size(), 0) << f.toStdString();
        EXPECT_LE(info.size(), 16384) << f.toStdString();
    }
    // Nothing but whole figures: no new file beside one was left behind.
    for (const QString& f : QDir(x.figureDirectory()).entryList(QDir::Files))
        EXPECT_TRUE(f.endsWith(".png") || f.endsWith(".svg")) << f.toStdString();
}

// One stray character in stim.tvn, or units the count does not declare in spikes.tvn: the
// program used to classify on what it had read so far and finish.
TEST(RunIntegrity, DamagedInputsAreErrorsNamingTheirPlace) {
    const struct {
        const char* program;
        const char* file;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"stimclust", "stim.tvn",
         " 1.00000000000000E+0000  1.00000000000000E+0003\r\n"
         " 1.05000000000000E+0000  2.0000000000000x0E+0003\r\n"
         " 2.00000000000000E+0000  1.00000000000000E+0003\r\n",
         "line 2: '2.0000000000000x0E+0003' is not a number (record 2)"},
        {"unitclust", "stim.tvn",
         " 1.00000000000000E+0000  1.00000000000000E+0003\r\nx\r\n",
         "line 2: 'x' is not a number (record 2)"},
        {"unitclust", "spikes.tvn", "1\r\n5 1  1.01000000000000E+0000 6 1  1.02000000000000E+0000 ",
         "'6' follows the last of the 1 units the file declares"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.file);
        ExchangeRun x;
        x.program = c.program;
        x.writeInputs(SmallUnits(), TwoStimuli(), SmallParam());
        x.writeRaw(c.file, c.bytes);
        const std::string before = x.read("param.tvn");
        const auto run = x.run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        ExpectUnmarked(x, before);
    }
}

} // namespace
