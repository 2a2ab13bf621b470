// Exchange files that would make the activity programs allocate gigabytes or count without
// end are refused first: exit status 1, an error naming the file and the value, no mark.
#include "ActivityRun.h"

#include <gtest/gtest.h>

using quorvex::ParamRecord;
using quorvex::testing::ActivityRun;

namespace {

// Parameter record in which only the bin width varies.
ParamRecord SmallParam(double bin) {
    return quorvex::testing::WindowParam(2, 2, bin, 0, 0);
}

struct Hostile {
    const char* name;
    std::string spikes; // spikes.tvn; empty keeps the good one
    double bin;
    const char* file;
    // Text that the error output must contain.
    const char* words;
};

void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

class ActivityHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(ActivityHostile, EveryProgramRefusesIt) {
    const Hostile& h = GetParam();
    for (const char* program : {COLACTIVITY_PATH, ROWACTIVITY_PATH, FRAMEACTIVITY_PATH}) {
        SCOPED_TRACE(program);
        ActivityRun x;
        // Good inputs are written first, for units 1 and 7; a case with its own spikes text then
        // overwrites spikes.tvn.
        x.writeInputs({{1, {0.5, 1.5}}, {7, {0.25, 2.0}}}, SmallParam(h.bin));
        if (!h.spikes.empty()) x.writeRaw("spikes.tvn", h.spikes);
        // Snapshot of param.tvn, used to show that a refused run wrote nothing back.
        const std::string before = x.read("param.tvn");
        const auto run = x.run(program);
        // finished must hold, so a run that does not end fails here instead of passing.
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.err.find(h.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(h.words), std::string::npos) << run.err;
        EXPECT_EQ(x.read("param.tvn"), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ActivityHostile,
    ::testing::Values(
        Hostile{"UnitColumnOfAThousandMillion", "1\r\n1000000000 2  1.0E-0001  2.0E-0001 ", 0.01,
                "spikes.tvn", "would need a matrix of 2 x 1000000000 values"},
        Hostile{"UnitCountOfAThousandMillion", "1000000000\r\n1 1 0.5 ", 0.01, "spikes.tvn",
                "the number of units is 1000000000"},
        Hostile{"SpikeCountBeyondTheFile", "1\r\n1 5000000 0.5 ", 0.01, "spikes.tvn",
                "the spike count of unit 1 is 5000000"},
        Hostile{"SpikeTimeNaN", "1\r\n1 2 0.5 nan ", 0.01, "spikes.tvn", "the spike times of unit 1"},
        Hostile{"NanosecondBins", "", 1e-9, "param.tvn", "would need a matrix"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
