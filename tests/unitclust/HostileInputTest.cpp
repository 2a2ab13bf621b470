// Exchange files that another tool, a hand edit or a cut-short copy may leave: every count and
// setting is refused before it sizes or steers anything, with the file and the value named,
// exit status 1 and no completion mark.
#include "ProgramRun.h"

#include <gtest/gtest.h>

using namespace quorvex;
using quorvex::testing::ExchangeRun;
using quorvex::testing::SmallParam;
using quorvex::testing::TwoStimuli;

namespace {

const std::string kTime = " 1.01000000000000E+0000 ";

// param.tvn as the workbench writes it from SmallParam, with line `line` (1-based) replaced.
std::string ParamWithLine(int line, const std::string& text) {
    ExchangeRun x;
    x.writeParam(SmallParam());
    std::string bytes = x.read("param.tvn");
    std::size_t start = 0;
    for (int i = 1; i < line; ++i)
        start = bytes.find("\r\n", start) + 2;
    const std::size_t end = bytes.find("\r\n", start);
    return bytes.replace(start, end - start, text);
}

struct Hostile {
    const char* name;
    const char* file; // spikes.tvn or param.tvn
    std::string bytes;
    const char* words; // what the error names
    bool namesFile = true; // the curve size check names the bin and the units instead
};

void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

class UnitclustHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(UnitclustHostile, IsRefusedBeforeAnythingIsSizedOrMarked) {
    const Hostile& h = GetParam();
    ExchangeRun x;
    // Enough good units that a misread file could still be classified and reported a success.
    std::map<int, std::vector<double>> units;
    for (int u = 1; u <= 6; ++u)
        units[u] = {1.01 + u * 0.01, 1.02, 2.03, 2.04, 5.0};
    x.writeInputs(units, TwoStimuli(), SmallParam());
    x.writeRaw(h.file, h.bytes);
    const std::string paramBefore = x.read("param.tvn");

    const auto run = x.run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err.rfind("unitclust: error: ", 0), 0u) << run.err;
    if (h.namesFile) {
        EXPECT_NE(run.err.find(h.file), std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find(h.words), std::string::npos) << run.err;
    EXPECT_EQ(x.read("param.tvn"), paramBefore);
    EXPECT_FALSE(x.exists("psthm.data"));
    EXPECT_FALSE(x.exists("Classes/psthist.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, UnitclustHostile,
    ::testing::Values(
        Hostile{"UnitCountInf", "spikes.tvn", "inf\r\n1 1" + kTime, "the number of units is Inf"},
        Hostile{"UnitCountHuge", "spikes.tvn", "1e30\r\n1 1" + kTime, "the number of units"},
        Hostile{"UnitCount439E12", "spikes.tvn", "439E12\r\n1 1" + kTime, "the number of units"},
        Hostile{"UnitCountFraction", "spikes.tvn", "1.5\r\n1 1" + kTime, "the number of units"},
        Hostile{"SpikeCountInf", "spikes.tvn", "2\r\n1 inf" + kTime + "2 1" + kTime,
                "the spike count of unit 1 is Inf"},
        Hostile{"SpikeCountNaN", "spikes.tvn", "2\r\n1 nan" + kTime + "2 1" + kTime,
                "the spike count of unit 1"},
        Hostile{"SpikeCountNegative", "spikes.tvn", "2\r\n1 -3" + kTime + "2 1" + kTime,
                "the spike count of unit 1 is -3"},
        Hostile{"SpikeCountBeyondTheFile", "spikes.tvn", "1\r\n1 439E12" + kTime,
                "the spike count of unit 1"},
        Hostile{"UnitCodeZero", "spikes.tvn", "1\r\n0 1" + kTime, "the code of unit 1"},
        Hostile{"SpikeTimeNaN", "spikes.tvn", "1\r\n1 2" + kTime + "nan ",
                "value 2 of the spike times of unit 1"},
        Hostile{"SpikeTimeInf", "spikes.tvn", "1\r\n1 1 -inf ", "the spike times of unit 1"},
        Hostile{"StimulusTimeNaN", "stim.tvn", "nan 1000\r\n", "the stimulus times"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Settings, UnitclustHostile,
    ::testing::Values(Hostile{"ElecxHuge", "param.tvn", ParamWithLine(3, "10000000000"), "elecx"},
                      Hostile{"ClasesInf", "param.tvn", ParamWithLine(5, "inf"), "clases"},
                      Hostile{"ClasesZero", "param.tvn", ParamWithLine(5, "0"), "clases"},
                      Hostile{"GrafxFraction", "param.tvn", ParamWithLine(1, "2.5"), "grafx"},
                      Hostile{"BinZero", "param.tvn", ParamWithLine(7, " 0.00000000000000E+0000"),
                              "bin"},
                      Hostile{"BinNaN", "param.tvn", ParamWithLine(7, "NAN"), "bin"},
                      Hostile{"BinNegative", "param.tvn", ParamWithLine(7, "-0.1"), "bin"},
                      Hostile{"StopTimeInf", "param.tvn", ParamWithLine(9, "INF"), "toff"},
                      Hostile{"BinTooSmallForTheWindow", "param.tvn", ParamWithLine(7, "1e-12"),
                              "choose a larger bin", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Without the workbench's final "2" line the mark would overwrite the end of the cols line;
// the run's results stay written but the run does not pass for finished.
TEST(UnitclustRun, AParameterFileWithoutItsMarkLineIsNotMarked) {
    ExchangeRun x;
    std::map<int, std::vector<double>> units;
    for (int u = 1; u <= 4; ++u)
        units[u] = {1.01 + u * 0.01, 1.02, 2.03, 2.04, 5.0};
    x.writeInputs(units, TwoStimuli(), SmallParam());
    std::string param = x.read("param.tvn");
    param.resize(param.size() - 3); // "2" CR LF gone: the cols line is the last one
    x.writeRaw("param.tvn", param);

    const auto run = x.run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("param.tvn\" does not end with the line \"2\""), std::string::npos)
        << run.err;
    EXPECT_EQ(x.read("param.tvn"), param);
}
