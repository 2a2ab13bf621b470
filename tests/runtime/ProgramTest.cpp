/*
 * Runs routines through runProgram against a scratch exchange directory, then checks the exit
 * status, stderr, the param.tvn file and any saved figures. The fixture points the exchange and
 * figure directories at the scratch directory through environment variables, and seeds param.tvn
 * with two lines. A finished run rewrites that file through writeCompletionMark, while a failing
 * one leaves it untouched. Figures are closed before and after each test because
 * Graphics::shared() outlives any single test.
 */
#include "QtSupport.h"
#include "ScratchDirectory.h"

#include "qvrt/ExchangeDirectory.h"
#include "qvrt/FigureDisplay.h"
#include "qvrt/Graphics.h"
#include "qvrt/Matrix.h"
#include "qvrt/Program.h"
#include "qvrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <stdexcept>

using namespace qvrt;
using quorvex::testing::ScratchDirectory;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::shared().closeAll();
        setenv("QUORVEX_EXCHANGE_DIR", dir.path().c_str(), 1);
        setenv("QUORVEX_FIGURE_DIR", (dir.path() / "figures").c_str(), 1);
        dir.Write("param.tvn", "1\r\n2\r\n");
    }
    void TearDown() override {
        unsetenv("QUORVEX_EXCHANGE_DIR");
        unsetenv("QUORVEX_FIGURE_DIR");
        Graphics::shared().closeAll();
    }

    int run(const std::function<void()>& routine) {
        // argv must be mutable and null-terminated, as for main.
        char name[] = "testprogram";
        char* argv[] = {name, nullptr};
        return runProgram("testprogram", 1, argv, routine);
    }

    ScratchDirectory dir;
};

} // namespace

TEST_F(ProgramTest, AnErrorEndsTheRunWithItsMessageAndWithoutTheCompletionMark) {
    struct Case {
        const char* name;
        std::function<void()> routine;
        const char* message;
    };
    // Both a RuntimeError from reading row 3 of a 2x2 matrix and any other std exception must give
    // a nonzero status, with the program name and the message on stderr.
    const std::vector<Case> cases = {
        {"run-time error", [] { Matrix(2, 2)(3, 1); }, "exceeds matrix dimensions"},
        {"any exception", [] { throw std::logic_error("no data for the classes"); },
         "no data for the classes"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const int status = run([&] {
            c.routine();
            writeCompletionMark();
        });
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(status, 0) << c.name;
        EXPECT_NE(errors.find("testprogram"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        // The routine throws before writeCompletionMark runs, so the file keeps its seeded
        // contents.
        EXPECT_EQ(dir.Contents("param.tvn"), "1\r\n2\r\n") << c.name;
    }
}

TEST_F(ProgramTest, ARoutineWithoutFiguresEndsAtOnceWithStatusZero) {
    // Without a figure directory nothing is saved, and the run returns straight away.
    unsetenv("QUORVEX_FIGURE_DIR");
    EXPECT_EQ(run([] { writeCompletionMark(); }), 0);
    // The second line becomes 3.000000, with no trailing line break.
    EXPECT_EQ(dir.Contents("param.tvn"), "1\r\n3.000000");
}

TEST_F(ProgramTest, HeadlessRunSavesFiguresInTheirFinalStateAndPausesReturn) {
    const int status = run([] {
        figure();
        for (int frame = 1; frame <= 3; ++frame) {
            Axes& axes = gca();
            // Clearing on each frame leaves only the latest bars in the axes.
            axes.clear(true);
            axes.bar(Matrix{{1, 2}}, Matrix{{1, double(frame)}}, frame == 3 ? 'r' : 'b');
            waitForKey(); // would wait for a key with a window open
        }
        // A second figure() call gives figure 2, so exactly two figures are saved.
        figure().gca().plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
        writeCompletionMark();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Contents("param.tvn"), "1\r\n3.000000");
    const auto figures = dir.path() / "figures";
    for (const char* name : {"figure-1.png", "figure-1.svg", "figure-2.png", "figure-2.svg"})
        EXPECT_TRUE(std::filesystem::exists(figures / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(figures / "figure-3.png"));
    const QImage first(QString::fromStdString((figures / "figure-1.png").string()));
    EXPECT_GT(countPixels(first, QColor(255, 0, 0)), 1000); // the last frame, not the first
    EXPECT_EQ(countPixels(first, QColor(0, 0, 255)), 0);
    EXPECT_FALSE(std::filesystem::exists(figures / "figure-1-frame-1.png"));
}

TEST_F(ProgramTest, HeadlessRunCanKeepEveryFrameBetweenWaits) {
    // With frames enabled, each waitForKey saves a figure-N-frame-K image, and the final figure-N
    // image is still written at the end.
    setenv("QUORVEX_FIGURE_FRAMES", "1", 1);
    const int status = run([] {
        for (char colour : {'b', 'r'}) {
            gca().bar(Matrix{{1, 2}}, Matrix{{1, 2}}, colour);
            waitForKey();
        }
    });
    // Unset right after the run so that later tests do not inherit frame saving.
    unsetenv("QUORVEX_FIGURE_FRAMES");
    EXPECT_EQ(status, 0);
    const auto figures = dir.path() / "figures";
    const QImage first(QString::fromStdString((figures / "figure-1-frame-1.png").string()));
    const QImage second(QString::fromStdString((figures / "figure-1-frame-2.png").string()));
    EXPECT_GT(countPixels(first, QColor(0, 0, 255)), 1000);
    EXPECT_EQ(countPixels(first, QColor(255, 0, 0)), 0);
    EXPECT_GT(countPixels(second, QColor(255, 0, 0)), 1000);
    EXPECT_TRUE(std::filesystem::exists(figures / "figure-1.png"));
}
