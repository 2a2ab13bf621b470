/*
 * Tests the figure model held by the shared Graphics object: figure numbering and the current
 * figure and axes, subplot cells, clearing and hold, and how axis limits and automatic ticks
 * follow the data. The fixture closes every figure before and after each test and sets the default
 * axes font size to 10, so each test starts with no figure and its first figure gets number 1.
 * Functions such as gca, gcf, figure and subplot act on this shared state, so the order of calls
 * within a test matters.
 */
#include "qvrt/Graphics.h"
#include "qvrt/Ranges.h"
#include "qvrt/RuntimeError.h"
#include "qvrt/TickLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qvrt;

namespace {

// Resetting the shared state in SetUp is what lets the numbering test expect figure 1, and the
// root-properties test expect the size 10 on axes it makes before changing the default.
class FigureModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::shared().closeAll();
        Graphics::shared().setDefaultAxesFontSize(10);
    }
    void TearDown() override { Graphics::shared().closeAll(); }
};

// The whole-numbered ticks, as a matrix map keeps them.
std::vector<double> wholeOnly(const std::vector<double>& ticks) {
    std::vector<double> out;
    for (double t : ticks)
        if (t == std::floor(t)) out.push_back(t);
    return out;
}

} // namespace

// gca on an empty model makes figure 1 with one axes; each figure() call takes a new number, and a
// fresh figure has no axes until one is asked for.
TEST_F(FigureModelTest, FiguresAreNumberedInOpeningOrderAndMadeWhenMissing) {
    Axes& axes = gca(); // no figure yet: one is made, with one axes
    EXPECT_EQ(gcf().number(), 1);
    EXPECT_EQ(&gca(), &axes);
    EXPECT_EQ(figure().number(), 2);
    EXPECT_EQ(figure().number(), 3);
    EXPECT_EQ(gcf().number(), 3);
    EXPECT_FALSE(gcf().hasAxes());
    // Closing figure 2 leaves 1 and 3, so the next figure() fills the gap with 2 rather than
    // taking 4, and three figures are open again.
    Graphics::shared().close(2);
    EXPECT_EQ(figure().number(), 2); // the lowest free number
    EXPECT_EQ(Graphics::shared().figures().size(), 3u);
}

// A reference taken before close stays valid: drawing through it neither throws nor reopens the
// figure, and the next gca makes a new figure 1 with different axes.
TEST_F(FigureModelTest, ClosingAFigureLeavesHeldReferencesUsableAndFreesItsNumber) {
    Axes& held = gca();
    Graphics::shared().close(1);
    EXPECT_FALSE(Graphics::shared().hasFigures());
    held.plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k'); // drawing into a closed figure is harmless
    EXPECT_FALSE(Graphics::shared().hasFigures());
    EXPECT_EQ(gcf().number(), 1);
    EXPECT_NE(&gca(), &held);
}

// Subplot cells are counted along each row first: cell 3 of a 2 x 3 grid shares cell 1's row, and
// cell 4 starts the second row below it.
TEST_F(FigureModelTest, SubplotsAreNumberedRowByRowFromTheTopLeft) {
    Figure& f = figure();
    const AxesPosition first = f.subplot(2, 3, 1).position();
    const AxesPosition third = f.subplot(2, 3, 3).position();
    const AxesPosition fourth = f.subplot(2, 3, 4).position();
    EXPECT_EQ(third.bottom, first.bottom); // same row
    EXPECT_GT(third.left, first.left);
    EXPECT_DOUBLE_EQ(fourth.left, first.left); // next row, first column
    EXPECT_LT(fourth.bottom, first.bottom);    // below
    EXPECT_EQ(f.axes().size(), 3u);

    // Selecting a cell again reuses its axes and makes it current.
    Axes& again = f.subplot(2, 3, 3);
    EXPECT_EQ(again.subplotCell(), (SubplotCell{2, 3, 3}));
    EXPECT_EQ(&gca(), &again);
    EXPECT_EQ(f.axes().size(), 3u);

    // Every cell of a page lies inside the figure and no two overlap.
    for (int p = 1; p <= 100; ++p) {
        // Positions are fractions of the figure, so every cell of a 10 x 10 page must lie strictly
        // inside (0, 1) on both axes.
        const AxesPosition a = Figure::subplotPosition(10, 10, p);
        EXPECT_GT(a.left, 0);
        EXPECT_GT(a.bottom, 0);
        EXPECT_LT(a.left + a.width, 1);
        EXPECT_LT(a.bottom + a.height, 1);
        // The last cell of each row (p = 10, 20, ...) has no right neighbour in its row, so only
        // the others are checked against the next cell's left edge.
        if (p % 10 != 0) {
            EXPECT_LT(a.left + a.width, Figure::subplotPosition(10, 10, p + 1).left);
        }
    }
    // A 2 x 3 grid has cells 1 to 6, so index 7 is rejected.
    EXPECT_THROW(f.subplot(2, 3, 7), RuntimeError);
}

// The axes made by gca covers the whole figure; asking for a subplot over it leaves one axes, and
// that one now carries a subplot cell.
TEST_F(FigureModelTest, AFullSizeAxesIsReplacedByTheSubplotsOverIt) {
    Figure& f = figure();
    f.gca().plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
    f.subplot(2, 2, 1);
    ASSERT_EQ(f.axes().size(), 1u);
    EXPECT_TRUE(f.axes().front()->subplotCell().has_value());
}

TEST_F(FigureModelTest, ClearWithResetRemovesDrawingsAndRestoresProperties) {
    Axes& axes = gca();
    axes.setHold(true);
    axes.fill(Matrix{{0, 1, 1}}, Matrix{{0, 0, 1}}, Rgb{0, 0, 1});
    axes.setXLim(0.5, 3.5);
    axes.setYLim(0.5, 2.5);
    axes.setXTick({1, 2, 3});
    axes.setYReversed(true);
    axes.setColor({0.6, 0.6, 0.6});
    axes.setGrid(true);
    axes.setTitle("old", 7, {0, 0, 1});
    axes.setNote("2 units lie outside the grid", 9);

    // clear(false) removes drawings, title and note but keeps the properties set above;
    // clear(true) then returns every checked property to its default, including limits back to 0
    // to 1 in automatic mode.
    axes.clear(false); // cla: drawings and texts go, properties stay
    EXPECT_TRUE(axes.drawings().empty());
    EXPECT_TRUE(axes.title().text.empty());
    EXPECT_TRUE(axes.note().text.empty());
    EXPECT_TRUE(axes.yReversed());
    EXPECT_EQ(axes.xlim(), std::make_pair(0.5, 3.5));

    axes.plot(Matrix{{0, 5}}, Matrix{{0, 5}}, 'w');
    axes.clear(true); // cla reset
    EXPECT_TRUE(axes.drawings().empty());
    EXPECT_FALSE(axes.hold());
    EXPECT_FALSE(axes.grid());
    EXPECT_FALSE(axes.yReversed());
    EXPECT_FALSE(axes.xtickManual());
    EXPECT_EQ(axes.xlimMode(), LimitMode::Auto);
    EXPECT_EQ(axes.ylimMode(), LimitMode::Auto);
    EXPECT_EQ(axes.xlim(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(axes.color(), (Rgb{1, 1, 1}));
}

// Without hold, the bar call replaces the polyline and also resets properties such as the reversed
// y axis.
TEST_F(FigureModelTest, WithoutHoldANewDrawingReplacesTheOldOne) {
    Axes& axes = gca();
    axes.plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
    axes.setYReversed(true);
    axes.bar(Matrix{{1, 2}}, Matrix{{3, 4}}, 'r');
    ASSERT_EQ(axes.drawings().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<BarSeries>(axes.drawings().front()));
    EXPECT_FALSE(axes.yReversed());

    // With hold on, drawings pile up in order and the manual x limits survive; 'w' and 'k' give
    // white and black.
    axes.setHold(true);
    axes.setXLim(0, 10);
    axes.plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'w');
    axes.plot(Matrix{{0, 1}}, Matrix{{1, 0}}, 'k');
    ASSERT_EQ(axes.drawings().size(), 3u);
    EXPECT_EQ(std::get<Polyline>(axes.drawings()[1]).colour, (Rgb{1, 1, 1}));
    EXPECT_EQ(std::get<Polyline>(axes.drawings()[2]).colour, (Rgb{0, 0, 0}));
    EXPECT_EQ(axes.xlim(), std::make_pair(0.0, 10.0));
    // A y with fewer points than x, and an unknown colour letter, are both rejected.
    EXPECT_THROW(axes.plot(Matrix{{0, 1}}, Matrix{{1}}, 'k'), RuntimeError);
    EXPECT_THROW(axes.plot(Matrix{{0, 1}}, Matrix{{1, 2}}, 'q'), RuntimeError);
}

TEST_F(FigureModelTest, TightLimitsFollowTheDataIncludingBarEdgesAndBase) {
    Axes& axes = gca();
    const Matrix t = colon(0, 0.1, 1);
    Matrix h = Matrix::zeros(1, t.numel());
    h.at(4) = 7;
    h.at(9) = 2.5;
    axes.bar(t, h, 'r');
    EXPECT_EQ(axes.xlimMode(), LimitMode::Auto);
    axes.axisTight();
    EXPECT_EQ(axes.xlimMode(), LimitMode::Manual);
    const auto [x0, x1] = axes.xlim();
    // Bars at spacing 0.1 are 0.08 wide, so the outer edges lie 0.04 beyond the first and last
    // centres: -0.04 and 1.04. The y range runs from the bar base 0 up to the tallest bar, 7.
    EXPECT_NEAR(x0, -0.04, 1e-12); // bars are 0.8 of the spacing wide
    EXPECT_NEAR(x1, 1.04, 1e-12);
    EXPECT_EQ(axes.ylim(), std::make_pair(0.0, 7.0));

    Axes& other = subplot(1, 2, 2);
    other.setHold(true);
    other.fill(Matrix{{-0.5, -0.5, 0.5, 0.5}}, Matrix{{-0.5, 0.5, 0.5, -0.5}}, {1, 1, 0});
    // NaN points are left out of the tight range, while the fill's corners count: x spans -0.5
    // (fill) to 3 (line), y spans -1 to 4.
    other.plot(Matrix{{2, NAN, 3}}, Matrix{{4, 9, -1}}, 'k');
    other.axisTight();
    EXPECT_EQ(other.xlim(), std::make_pair(-0.5, 3.0));
    EXPECT_EQ(other.ylim(), std::make_pair(-1.0, 4.0));
}

// With every bar at 0 the data give no height; tight limits must still give a y range with y0
// below y1 and set the mode to manual.
TEST_F(FigureModelTest, TightOnAllZeroBarsKeepsAUsableYRange) {
    Axes& axes = gca();
    axes.bar(Matrix{{0, 1, 2}}, Matrix{{0, 0, 0}}, 'r');
    axes.axisTight();
    const auto [y0, y1] = axes.ylim();
    EXPECT_LT(y0, y1);
    EXPECT_EQ(axes.ylimMode(), LimitMode::Manual);
}

TEST_F(FigureModelTest, AutomaticTicksAreCleanDecimalsAndSurviveTheWholeNumberFilter) {
    Axes& axes = gca();
    axes.setXLim(0.5, 10.5);
    EXPECT_EQ(axes.xtick(), (std::vector<double>{2, 4, 6, 8, 10}));
    axes.setXLim(0.5, 1.5); // one column: only tick 1 is whole
    EXPECT_EQ(axes.xtick(), (std::vector<double>{0.6, 0.8, 1.0, 1.2, 1.4}));
    EXPECT_EQ(wholeOnly(axes.xtick()), (std::vector<double>{1}));
    axes.setYLim(0.5, 200.5);
    EXPECT_EQ(axes.ytick(), (std::vector<double>{50, 100, 150, 200}));
    axes.setYLim(0.5, 0.9); // no whole tick at all
    EXPECT_TRUE(wholeOnly(axes.ytick()).empty());
    axes.setXTick(wholeOnly(axes.xtick()));
    EXPECT_TRUE(axes.xtickManual());
    EXPECT_EQ(axes.xtick(), (std::vector<double>{1}));

    // niceLimits widens outward to whole steps, 0.2 to 7.1 becoming 0 to 8; an empty range at 3 is
    // widened to 2 to 4.
    EXPECT_EQ(TickLayout::niceLimits(0.2, 7.1), std::make_pair(0.0, 8.0));
    EXPECT_EQ(TickLayout::niceLimits(3, 3), std::make_pair(2.0, 4.0));
}

// Switching x to manual freezes the limits computed from the first line, so the held line reaching
// 100 leaves them unchanged while y keeps following the data.
TEST_F(FigureModelTest, ManualModeKeepsTheLimitsInEffect) {
    Axes& axes = gca();
    axes.plot(Matrix{{0, 7.1}}, Matrix{{0.2, 3.3}}, 'k');
    const auto automatic = axes.xlim();
    axes.setXLimMode(LimitMode::Manual);
    axes.setHold(true);
    axes.plot(Matrix{{0, 100}}, Matrix{{0, 1}}, 'k');
    EXPECT_EQ(axes.xlim(), automatic);
    EXPECT_NE(axes.ylim(), std::make_pair(0.0, 4.0)); // y still follows the data
}

TEST_F(FigureModelTest, RootPropertiesAndTexts) {
    EXPECT_EQ(Graphics::shared().screenDepth(), 24);
    Axes& before = gca();
    // The default font size is read when axes are made: axes made before the change keep 10, axes
    // made after get 7.
    Graphics::shared().setDefaultAxesFontSize(7);
    Axes& after = figure().gca();
    EXPECT_EQ(before.fontSize(), 10);
    EXPECT_EQ(after.fontSize(), 7);
    after.setTitle("4.3", 7, {0, 0, 1});
    after.setXLabel("Time (in seconds)", 10);
    after.setYLabel("Bins ");
    EXPECT_EQ(after.title().colour, (Rgb{0, 0, 1}));
    EXPECT_EQ(after.xlabel().fontSize, 10);
    // A label set without a size takes the axes' own size, here 7, and its text keeps the trailing
    // space.
    EXPECT_EQ(after.ylabel().fontSize, 7); // the axes' own
    EXPECT_EQ(after.ylabel().text, "Bins ");
    gcf().setColor({0.8, 0.8, 0.8});
    EXPECT_EQ(gcf().color(), (Rgb{0.8, 0.8, 0.8}));
}
