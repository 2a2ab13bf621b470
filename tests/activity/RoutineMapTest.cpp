// The maps the column and row programs draw, looked at in the figure model after running their
// routines in process over exchange files written by the workbench's writers.

#include "ActivityRoutines.h"
#include "ActivityRun.h"

#include "qvrt/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <variant>

using quorvex::ParamRecord;
using quorvex::testing::ActivityRun;

namespace {

struct Square {
    double x, y, side;
};

std::vector<Square> Squares(const qvrt::Axes& ax) {
    std::vector<Square> out;
    for (const auto& d : ax.drawings())
        if (const auto* f = std::get_if<qvrt::FilledPolygon>(&d))
            out.push_back({(f->x[0] + f->x[2]) / 2, (f->y[0] + f->y[1]) / 2, f->x[2] - f->x[0]});
    return out;
}

class RoutineMap : public ::testing::Test {
protected:
    void SetUp() override {
        qvrt::Graphics::shared().closeAll();
        setenv("QUORVEX_EXCHANGE_DIR", x.directory().toLocal8Bit().constData(), 1);
        // Electrode (1,1) fires 300 times in bin 10, electrode (2,2) 3 times in bin 7 and
        // electrode (1,2) once in bin 12; electrode (8,10) only after the window, at 0.5 s and
        // 1 s. Bin 0.01 s, window 0.05 ... 0.2 s: bins 5 to 20.
        std::vector<double> busy;
        for (int i = 0; i < 300; ++i)
            busy.push_back(0.0903 + i * 0.00003);
        const ParamRecord p = quorvex::testing::WindowParam(10, 8, 0.01, 0.05, 0.2);
        x.writeInputs({{1, busy}, {7, {0.115}}, {67, {0.061, 0.062, 0.063}}, {480, {0.5, 1.0}}}, p);
    }
    void TearDown() override {
        unsetenv("QUORVEX_EXCHANGE_DIR");
        qvrt::Graphics::shared().closeAll();
    }

    void run(void (*routine)()) {
        ::testing::internal::CaptureStdout();
        routine();
        ::testing::internal::GetCapturedStdout();
    }

    ActivityRun x;
};

// The time axis of the window's bins 5 to 20 (0.04 to 0.2 s at 0.01 s): ticks every 0.05 s at
// the place that time has on the map. Position p - 0.5 is where the bin at p starts, so 0.05 s,
// the end of bin 5 (position 1), lies at 1.5 and 0.2 s, the end of bin 20, at 16.5.
void expectTimeAxisOfBins5To20(const qvrt::AxesText& title, const std::vector<double>& ticks,
                               const std::vector<std::string>& labels) {
    EXPECT_EQ(title.text, "Time (s)");
    ASSERT_EQ(ticks.size(), 4u);
    const double positions[] = {1.5, 6.5, 11.5, 16.5};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(ticks[k], positions[k], 1e-9) << k;
    EXPECT_EQ(labels, (std::vector<std::string>{"0.05", "0.1", "0.15", "0.2"}));
}

} // namespace

// Bins 5..20 are rows 1..16. Each array column is scaled to its own busiest bin: column 1
// (300 spikes in bin 10) and column 2 (3 spikes in bin 7) both reach full size; column 2's
// single spike in bin 12 is a third of its peak; column 10 has nothing in the window.
TEST_F(RoutineMap, ColumnsMapBinsDownAndArrayColumnsAcross) {
    run(quorvex::activity::RunColumnActivity);
    ASSERT_EQ(qvrt::Graphics::shared().figures().size(), 1u);
    const qvrt::Axes& ax = qvrt::gca();
    EXPECT_EQ(ax.xlim(), std::make_pair(0.5, 10.5));
    EXPECT_EQ(ax.ylim(), std::make_pair(0.5, 16.5));
    EXPECT_EQ(ax.xlabel().text, "Array columns");
    expectTimeAxisOfBins5To20(ax.ylabel(), ax.ytick(), ax.yticklabels());
    const std::vector<Square> s = Squares(ax);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].x, 2);
    EXPECT_EQ(s[0].y, 3);
    EXPECT_NEAR(s[0].side, 0.95, 1e-12);
    EXPECT_EQ(s[1].x, 1);
    EXPECT_EQ(s[1].y, 6);
    EXPECT_NEAR(s[1].side, 0.95, 1e-12);
    EXPECT_EQ(s[2].x, 2);
    EXPECT_EQ(s[2].y, 8);
    EXPECT_NEAR(s[2].side, std::sqrt(1.0 / 3) * 0.95, 1e-12);
}

// Array row 1 holds electrodes (1,1) and (1,2): 300 spikes in bin 10, 1 in bin 12. Array row 2
// holds (2,2): 3 spikes in bin 7. Rows down, bins 5..20 across as columns 1..16.
TEST_F(RoutineMap, RowsMapArrayRowsDownAndBinsAcross) {
    run(quorvex::activity::RunRowActivity);
    const qvrt::Axes& ax = qvrt::gca();
    EXPECT_EQ(ax.xlim(), std::make_pair(0.5, 16.5));
    EXPECT_EQ(ax.ylim(), std::make_pair(0.5, 8.5));
    expectTimeAxisOfBins5To20(ax.xlabel(), ax.xtick(), ax.xticklabels());
    EXPECT_EQ(ax.ylabel().text, "Array rows");
    const std::vector<Square> s = Squares(ax);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].x, 6);
    EXPECT_EQ(s[0].y, 1);
    EXPECT_NEAR(s[0].side, 0.95, 1e-12);
    EXPECT_EQ(s[1].x, 8);
    EXPECT_EQ(s[1].y, 1);
    EXPECT_NEAR(s[1].side, std::sqrt(1.0 / 300) * 0.95, 1e-12);
    EXPECT_EQ(s[2].x, 3);
    EXPECT_EQ(s[2].y, 2);
    EXPECT_NEAR(s[2].side, 0.95, 1e-12);
}

// Headless, each frame replaces the one before; the last one left says which bin it is and the
// time it covers.
TEST_F(RoutineMap, EachFrameSaysItsNumberAndTimeSpan) {
    setenv("QUORVEX_FIGURE_DIR", x.figures.path().c_str(), 1);
    run(quorvex::activity::RunFrameActivity);
    unsetenv("QUORVEX_FIGURE_DIR");
    const qvrt::Axes& ax = qvrt::gca();
    EXPECT_EQ(ax.title().text, "Frame 20: 0.19\xe2\x80\x93"
                               "0.20 s");
    // The caption has always carried its trailing blank.
    EXPECT_EQ(ax.xlabel().text, "Electrodes X ");
    EXPECT_EQ(ax.ylabel().text, "Electrodes Y");
}
