// quorvex-batch reports a step finished only when its program exited 0 after its mark.
#include "BatchProcess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using quorvex::testing::Contains;
using quorvex::testing::RunBatch;
using quorvex::testing::SampleFile;

// The figure sizes grafx=1000 and grafy=1000 make unitclust fail to save figure 1. The run must
// then exit 1 and report that the step did not finish, giving the completion mark, the program's
// exit status and its error text. It must never print "unitclust: finished".
TEST(BatchVerdict, AProgramWhoseFiguresCannotBeSavedDidNotFinish) {
    QTemporaryDir scratch;
    const QString out = scratch.filePath("out");
    const auto run = RunBatch({"--pairs", SampleFile("planted_responses_pairs.txt"), "--set",
                               "toff=0.5", "--set", "grafx=1000", "--set", "grafy=1000", "--run",
                               "unitclust", "--out", out});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "unitclust: did not finish in ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "(completion mark 2, exit status 1): unitclust: error: Cannot "
                                  "save figure 1"))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "unitclust: finished")) << run.out;
}

} // namespace
