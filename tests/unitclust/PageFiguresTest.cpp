// The pages of curves and the class map as a reader of a paper sees them: the layout the
// renderer paints the pages from, and the colours a whole run gives the curves and the map.

#include "Analyses.h"
#include "ClassMapFigure.h"
#include "ClassificationRun.h"
#include "HistogramPages.h"
#include "LayoutChecks.h"
#include "MilestoneTimer.h"
#include "ProgramRun.h"
#include "SpikeFileImport.h"

#include "exchange/ResultFiles.h"

#include "qvrt/Application.h"
#include "qvrt/FigureLayout.h"
#include "qvrt/Graphics.h"
#include "qvrt/PrintFormat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

using namespace quorvex::unitclust;

namespace {

class PageFigures : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qvrt::Application::ensure();
        qvrt::Graphics::shared().closeAll();
        qvrt::Graphics::shared().setDefaultAxesFontSize(7);
    }
    void TearDown() override {
        qvrt::Graphics::shared().closeAll();
        qvrt::Graphics::shared().setDefaultAxesFontSize(10);
    }
};

qvrt::Rgb BarColour(const qvrt::Axes& ax) {
    for (const auto& d : ax.drawings())
        if (const auto* bars = std::get_if<qvrt::BarSeries>(&d)) return bars->colour;
    ADD_FAILURE() << "a chart without bars";
    return {};
}

} // namespace

// A full page at each layout from one chart to a hundred, at the size the page opens with, of
// curves whose heights differ by orders of magnitude from chart to chart (y labels from "0.02"
// to "150k"): no tick label runs into a neighbouring chart or the page's texts, and every
// chart keeps at least two labels on each axis.
TEST_F(PageFigures, TickLabelsNeverRunIntoANeighbouringChart) {
    struct Layout {
        int grafx, grafy;
    };
    for (const Layout l : {Layout{1, 1}, Layout{5, 8}, Layout{10, 10}}) {
        SCOPED_TRACE(::testing::Message() << l.grafx << " x " << l.grafy);
        qvrt::Graphics::shared().closeAll();
        const int units = l.grafx * l.grafy;
        UnitCurves curves;
        curves.r = 50;
        curves.col = units;
        for (int b = 0; b < curves.r; ++b)
            curves.x.push_back(0.01 * b + 0.005);
        const double peaks[] = {0.07, 1.3, 17, 137.5, 2400, 153000};
        std::vector<double> codes;
        std::vector<int> classes;
        for (int u = 0; u < units; ++u) {
            for (int b = 0; b < curves.r; ++b)
                curves.values.push_back(peaks[u % 6] * (0.5 + 0.5 * std::sin(b + u)));
            codes.push_back(5 * u + u % 5);
            classes.push_back(u % 4 + 1);
        }
        const PageTexts texts =
            PageTextsOf(quorvex::RoutineAt(quorvex::Routine::Psth), "planted_responses_pairs.txt");
        ASSERT_EQ(DrawHistogramPages(curves, codes, classes, false, l.grafx, l.grafy, texts), 1);

        const qvrt::Figure& page = *qvrt::Graphics::shared().figures().front();
        const qvrt::FigureLayout layout = qvrt::FigureLayout::of(page);
        ASSERT_EQ(layout.axes.size(), static_cast<std::size_t>(units));
        quorvex::testing::ExpectNoPanelRunsIntoAnother(layout);
        for (const qvrt::AxesLayout& chart : layout.axes) {
            EXPECT_GE(chart.xTickLabels.size(), 2u);
            EXPECT_GE(chart.yTickLabels.size(), 2u);
        }
        EXPECT_FALSE(layout.title.text.isEmpty());
        EXPECT_EQ(layout.xLabel.text, "Seconds");
        EXPECT_EQ(layout.yLabel.text, "Counts/sec");
    }
}

// The worked example run whole, in process, as the workbench starts it: every unit's curve on
// the page has the colour of its tile on the class map, which is the colour of the class the
// class file gives it; the page's legend and the map's agree; both name the recording.
TEST_F(PageFigures, EveryCurveHasTheColourOfItsClassOnTheMap) {
    quorvex::ImportOptions options;
    options.decimalPoint = '.';
    const quorvex::ImportOutcome imported = quorvex::ReadPairsFile(
        std::string(QUORVEX_SOURCE_DIR) + "/data/samples/planted_responses_pairs.txt", options);
    ASSERT_TRUE(imported.ok());
    const quorvex::ParamRecord p =
        quorvex::testing::ClassificationParam(5, 8, 10, 10, 4, 20, 0.01, 0.0, 0.5);
    quorvex::testing::ExchangeRun x;
    x.writeDataSet(imported.data, p);
    setenv("QUORVEX_EXCHANGE_DIR", x.path().c_str(), 1);
    setenv("QUORVEX_SEED", "1", 1);
    setenv("QUORVEX_RECORDING_NAME", "planted_responses_pairs.txt", 1);
    unsetenv("QUORVEX_FIGURE_DIR");
    unsetenv("QUORVEX_KMEANS_STARTS");
    unsetenv("QUORVEX_NORMALISATION");
    ::testing::internal::CaptureStdout();
    RunClassification(AnalysisNamed("unitclust"), MilestoneTimer(false));
    ::testing::internal::GetCapturedStdout();
    unsetenv("QUORVEX_RECORDING_NAME");
    unsetenv("QUORVEX_SEED");
    unsetenv("QUORVEX_EXCHANGE_DIR");

    const auto& figures = qvrt::Graphics::shared().figures();
    ASSERT_EQ(figures.size(), 2u); // 40 units on one 5 x 8 page, then the map
    const qvrt::Figure& page = *figures[0];
    const qvrt::Axes& map = *figures[1]->axes().front();
    EXPECT_NE(page.title().text.find("planted_responses_pairs.txt"), std::string::npos);
    EXPECT_NE(map.title().text.find("planted_responses_pairs.txt"), std::string::npos);

    // Each tile of the map by its cell (column, row).
    std::map<std::pair<double, double>, qvrt::Rgb> tiles;
    for (const auto& d : map.drawings())
        if (const auto* f = std::get_if<qvrt::FilledPolygon>(&d))
            tiles[{(f->x[0] + f->x[2]) / 2, (f->y[0] + f->y[1]) / 2}] = f->colour;
    // Each unit's class from the class file, by its label ("4.3").
    const quorvex::ClassTableRead table = quorvex::ReadClassFile(x.File("Classes/psthist.txt"), 4);
    ASSERT_TRUE(table.ok());
    std::map<std::string, int> classOf;
    for (const auto& line : table.data.lines)
        for (int k = 0; k < 4; ++k)
            if (line[k] != 0.0) classOf[qvrt::format("%.1f", line[k])] = k + 1;

    ASSERT_EQ(page.axes().size(), 40u);
    std::set<std::string> colours;
    for (const auto& chart : page.axes()) {
        const std::string label = chart->title().text; // electrode.sub-unit
        double value = 0;
        // Not stod: the decimal-comma locale the tests run in would read "4.3" as 4.
        ASSERT_EQ(std::from_chars(label.data(), label.data() + label.size(), value).ec,
                  std::errc());
        const int electrode = static_cast<int>(std::floor(value));
        const int subUnit = static_cast<int>(std::lround((value - electrode) * 10));
        const double row = electrode / 10 + 1;
        const double column = 5 * (electrode % 10) + subUnit + 1;
        SCOPED_TRACE(label);
        const qvrt::Rgb bars = BarColour(*chart);
        ASSERT_EQ(tiles.count({column, row}), 1u);
        EXPECT_EQ(bars, tiles.at({column, row}));
        const std::string key = qvrt::format("%.1f", value);
        ASSERT_EQ(classOf.count(key), 1u);
        EXPECT_EQ(bars, ClassFigureColour(classOf.at(key)));
        colours.insert(qvrt::format("%g %g %g", bars.red, bars.green, bars.blue));
    }
    EXPECT_EQ(colours.size(), 4u); // the four planted types, each in its own colour

    ASSERT_EQ(page.legend().size(), 4u);
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_EQ(page.legend()[c], map.legend()[c]);
}
