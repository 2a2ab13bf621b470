// Where the renderer puts boxes, tick labels and texts, read from the layout it paints from.

#include "LayoutChecks.h"
#include "QtSupport.h"

#include "qvrt/FigureLayout.h"
#include "qvrt/Graphics.h"
#include "qvrt/Ranges.h"
#include "qvrt/TickLayout.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <cmath>
#include <string>

using namespace qvrt;
using quorvex::testing::ExpectNoPanelRunsIntoAnother;

namespace {

class FigureLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        Graphics::shared().closeAll();
        Graphics::shared().setDefaultAxesFontSize(7);
    }
    void TearDown() override {
        Graphics::shared().closeAll();
        Graphics::shared().setDefaultAxesFontSize(10);
    }
};

// A page of bar charts whose heights span very different magnitudes from panel to panel, so
// that the y labels range from "0.02" to "150k" and their widths differ.
Figure& pageOf(int rows, int cols, int width, int height) {
    Figure& f = figure();
    f.setSize(width, height);
    const Matrix t = colon(0, 0.01, 0.99);
    const double scales[] = {0.07, 1.3, 17, 137.5, 2400, 153000};
    for (int p = 1; p <= rows * cols; ++p) {
        Axes& axes = subplot(rows, cols, p);
        const double top = scales[p % 6];
        axes.bar(t, Matrix(1, t.numel()) + top, 'r');
        axes.axisTight();
        axes.setTitle(std::to_string(p), 7, {0, 0, 1});
    }
    f.setTitle("Peristimulus Time Histogram \xe2\x80\x94 recording.txt");
    f.setXLabel("Seconds");
    f.setYLabel("Counts/sec");
    f.setLegend({{"class 1", {0, 0, 1}}, {"class 2", {0, 1, 0}}});
    return f;
}

} // namespace

// Grids at sizes from roomy to cramped (a hundred panels in the default 800 x 600): no tick
// label touches another panel or the page's own texts. Where there is room, every panel keeps
// labels on both axes: a layout could keep clear of its neighbours by leaving them all out.
// (The pages the classification programs draw are checked at their own sizes with them.)
TEST_F(FigureLayoutTest, TickLabelsStayInsideTheirOwnPanelAtEveryGrid) {
    struct Case {
        int rows, cols, width, height;
        bool roomy;
    };
    const Case cases[] = {{1, 1, 800, 600, true},
                          {2, 3, 800, 600, true},
                          {5, 8, 800, 600, false},
                          {10, 10, 800, 600, false},
                          {1, 10, 1130, 600, true},
                          {10, 1, 800, 970, true},
                          {4, 4, 400, 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.rows << " x " << c.cols << " at " << c.width << " x " << c.height);
        Graphics::shared().closeAll();
        const Figure& f = pageOf(c.rows, c.cols, c.width, c.height);
        const FigureLayout layout = FigureLayout::of(f);
        ASSERT_EQ(layout.axes.size(), static_cast<std::size_t>(c.rows * c.cols));
        ExpectNoPanelRunsIntoAnother(layout);
        for (const AxesLayout& a : layout.axes) {
            EXPECT_GE(a.xTickLabels.size(), c.roomy ? 2u : 1u);
            EXPECT_GE(a.yTickLabels.size(), c.roomy ? 2u : 1u);
            EXPECT_GT(a.box.width(), 0.3 * a.cell.width());
            EXPECT_GT(a.box.height(), 0.3 * a.cell.height());
        }
    }
}

// The figure's texts stand where a reader looks for them: the title on top with the legend
// under it, the x label below the panels centred under them, the y label left of them, turned.
TEST_F(FigureLayoutTest, TheFiguresOwnTextsFrameThePanels) {
    const Figure& f = pageOf(5, 8, 910, 600);
    const FigureLayout layout = FigureLayout::of(f);
    double panelsLeft = 1e9, panelsRight = -1e9, panelsTop = 1e9, panelsBottom = -1e9;
    for (const AxesLayout& a : layout.axes) {
        panelsLeft = std::min(panelsLeft, a.cell.left());
        panelsRight = std::max(panelsRight, a.cell.right());
        panelsTop = std::min(panelsTop, a.cell.top());
        panelsBottom = std::max(panelsBottom, a.cell.bottom());
    }
    EXPECT_EQ(layout.title.text,
              QString::fromUtf8("Peristimulus Time Histogram \u2014 recording.txt"));
    EXPECT_LT(layout.title.box.bottom(), layout.legend.top() + 1e-9);
    EXPECT_LE(layout.legend.bottom(), panelsTop);
    EXPECT_GE(layout.xLabel.box.top(), panelsBottom);
    EXPECT_NEAR(layout.xLabel.box.center().x(), (panelsLeft + panelsRight) / 2, 1.0);
    EXPECT_TRUE(layout.yLabel.rotated);
    EXPECT_LE(layout.yLabel.box.right(), panelsLeft);
    EXPECT_GT(layout.yLabel.box.height(), layout.yLabel.box.width());
    ASSERT_EQ(layout.legendEntries.size(), 2u);
    EXPECT_EQ(layout.legendEntries[1].label.text, "class 2");
    EXPECT_EQ(layout.legendEntries[1].colour, (Rgb{0, 1, 0}));
    EXPECT_LT(layout.legendEntries[0].label.box.right(), layout.legendEntries[1].swatch.left());

    // Without its texts the figure gives the panels the room they took.
    Figure& bare = figure();
    bare.setSize(910, 600);
    subplot(5, 8, 1).plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
    const FigureLayout plain = FigureLayout::of(bare);
    EXPECT_LT(plain.axes[0].cell.top(), panelsTop);
    EXPECT_LT(plain.axes[0].cell.left(), panelsLeft);
}

// Automatic ticks that have no room go to coarser steps, still on the 1-2-5 ladder; ticks a
// program set stay where they are, only the labels that would collide are left out.
TEST_F(FigureLayoutTest, CrowdedTicksAreThinnedAutomaticOnesByCoarserSteps) {
    Figure& f = figure();
    f.setSize(300, 80);
    Axes& automatic = subplot(1, 2, 1);
    automatic.plot(Matrix{{0, 1}}, Matrix{{0, 137.5}}, 'k');
    automatic.axisTight();
    Axes& manual = subplot(1, 2, 2);
    manual.plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
    std::vector<double> every;
    for (int k = 0; k <= 20; ++k)
        every.push_back(k / 20.0);
    manual.setXTick(every);
    const FigureLayout layout = FigureLayout::of(f);

    const AxesLayout& a = layout.axes[0];
    EXPECT_LT(a.yTicks.size(), automatic.ytick().size());
    ASSERT_GE(a.yTicks.size(), 2u);
    const double step = a.yTicks[1] - a.yTicks[0];
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 5) < 1e-9)
        << step;
    EXPECT_EQ(a.yTickLabels.size() + 1, a.yTicks.size()); // "0" gives way to the x axis's "0"

    const AxesLayout& m = layout.axes[1];
    EXPECT_EQ(m.xTicks, every);
    EXPECT_LT(m.xTickLabels.size(), every.size());
    EXPECT_GE(m.xTickLabels.size(), 2u);
}

TEST_F(FigureLayoutTest, SetTickLabelsReplaceTheNumbersOnTheirTicks) {
    Axes& axes = figure().gca();
    axes.plot(Matrix{{0, 10}}, Matrix{{0, 1}}, 'k');
    axes.setXTick({2.5, 7.5});
    axes.setXTickLabels({"0.01", "0.02"});
    axes.setYTick({0, 0.5, 1});
    axes.setYTickLabels({"low"}); // fewer texts than ticks: the rest show their values
    const AxesLayout a = FigureLayout::of(gcf()).axes[0];
    ASSERT_EQ(a.xTickLabels.size(), 2u);
    EXPECT_EQ(a.xTickLabels[0].label.text, "0.01");
    EXPECT_EQ(a.xTickLabels[1].label.text, "0.02");
    QStringList y;
    for (const TickLabel& l : a.yTickLabels)
        y << l.label.text;
    EXPECT_TRUE(y.contains("low")) << y.join(' ').toStdString();
    EXPECT_TRUE(y.contains("0.5")) << y.join(' ').toStdString();
    EXPECT_TRUE(y.contains("1")) << y.join(' ').toStdString();
    EXPECT_FALSE(y.contains("0")) << y.join(' ').toStdString();

    axes.clear(true);
    EXPECT_TRUE(axes.xticklabels().empty());
    EXPECT_TRUE(axes.yticklabels().empty());
}

TEST(TickText, ShortForms) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},         {1e-13, "0"},      {-0.5, "-0.5"}, {0.3, "0.3"},
                          {137.5, "137.5"}, {9999, "9999"},    {10000, "10k"}, {12500, "12.5k"},
                          {-20000, "-20k"}, {150000, "150k"},  {1e7, "1e7"},   {2.5e8, "2.5e8"},
                          {1e-5, "1e-5"},   {0.0001, "0.0001"}};
    for (const Case& c : cases)
        EXPECT_EQ(tickText(c.value).toStdString(), c.text) << c.value;
}

TEST(TickChoices, GoCoarserAlongTheOneTwoFiveLadderDownToTwoTicks) {
    const auto choices = TickLayout::tickChoices(0, 137.5);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0], TickLayout::ticks(0, 137.5));
    EXPECT_EQ(choices[0], (std::vector<double>{0, 20, 40, 60, 80, 100, 120}));
    EXPECT_EQ(choices[1], (std::vector<double>{0, 50, 100}));
    EXPECT_EQ(choices[2], (std::vector<double>{0, 100}));
    // Two ticks end the ladder: 0.2, 0.5, then 1 over [0, 1].
    EXPECT_EQ(TickLayout::tickChoices(0, 1).back().size(), 2u);

    // Exact decimals on the way, as the automatic ticks have.
    const auto fine = TickLayout::tickChoices(0, 0.7);
    ASSERT_GE(fine.size(), 2u);
    EXPECT_EQ(fine[1], (std::vector<double>{0, 0.2, 0.4, 0.6}));
    EXPECT_TRUE(TickLayout::tickChoices(1, 1).empty());
}
