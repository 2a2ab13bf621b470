#include "ClassMapFigure.h"
#include "ClassMapLevels.h"
#include "HistogramPages.h"
#include "RunSeed.h"

#include "qvrt/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

using namespace quorvex::unitclust;

namespace {

class ProgramFigures : public ::testing::Test {
protected:
    void SetUp() override { qvrt::Graphics::shared().closeAll(); }
    void TearDown() override { qvrt::Graphics::shared().closeAll(); }
};

template <typename T> std::vector<T> DrawingsOf(const qvrt::Axes& ax) {
    std::vector<T> out;
    for (const auto& d : ax.drawings())
        if (const auto* p = std::get_if<T>(&d)) out.push_back(*p);
    return out;
}

// Centre of a filled unit square.
std::pair<double, double> Centre(const qvrt::FilledPolygon& f) {
    return {(f.x[0] + f.x[2]) / 2, (f.y[0] + f.y[2]) / 2};
}

// Colour of the tile centred on (x, y).
qvrt::Rgb TileColour(const std::vector<qvrt::FilledPolygon>& fills, double x, double y) {
    for (const auto& f : fills)
        if (Centre(f) == std::make_pair(x, y)) return f.colour;
    ADD_FAILURE() << "no tile at " << x << ", " << y;
    return qvrt::Rgb{};
}

} // namespace

// Classes 1..4 with empty cells: grey for the empty ones, then green, cyan, light red and the
// top class in its own colour, not the empty cells' grey.
TEST_F(ProgramFigures, ClassMapDrawsOneRaisedTilePerCellOnAReversedGrid) {
    GridMatrix w;
    w.set(1, 1, 1);
    w.set(1, 2, 2);
    w.set(1, 3, 0);
    w.set(2, 1, 3);
    w.set(2, 2, 4);
    w.set(2, 3, 0);
    qvrt::figure();
    qvrt::gca().plot(qvrt::Matrix{{0, 9}}, qvrt::Matrix{{0, 9}}, 'r'); // must go with the reset
    hintdifcols(w);

    const qvrt::Axes& ax = qvrt::gca();
    EXPECT_EQ(ax.xlim(), std::make_pair(0.5, 3.5));
    EXPECT_EQ(ax.ylim(), std::make_pair(0.5, 2.5));
    EXPECT_TRUE(ax.yReversed());
    EXPECT_TRUE(ax.grid());
    for (const double t : ax.xtick())
        EXPECT_EQ(t, std::floor(t));
    EXPECT_FALSE(ax.xtick().empty());
    EXPECT_EQ(ax.color(), (qvrt::Rgb{0.8, 0.8, 0.8}));
    EXPECT_EQ(qvrt::gcf().color(), (qvrt::Rgb{0.8, 0.8, 0.8}));
    EXPECT_EQ(ax.xlabel().text, "ElectrodesX.Units");
    EXPECT_EQ(ax.ylabel().text, "Electrodes Y");
    EXPECT_EQ(ax.xlabel().fontSize, 10);
    EXPECT_EQ(ax.ylabel().fontSize, 10);

    const auto fills = DrawingsOf<qvrt::FilledPolygon>(ax);
    ASSERT_EQ(fills.size(), 6u);
    auto colourAt = [&](double x, double y) { return TileColour(fills, x, y); };
    const qvrt::Rgb grey{0.8, 0.8, 0.8};
    EXPECT_EQ(colourAt(1, 1), (qvrt::Rgb{0, 1, 0}));     // class 1, level 2
    EXPECT_EQ(colourAt(2, 1), (qvrt::Rgb{0, 1, 1}));     // class 2, level 4
    EXPECT_EQ(colourAt(1, 2), (qvrt::Rgb{1, 0.6, 0.6})); // class 3, level 7
    EXPECT_NE(colourAt(2, 2), grey);                     // class 4, level 9
    EXPECT_EQ(colourAt(3, 1), grey);
    EXPECT_EQ(colourAt(3, 2), grey);

    // Per tile a white edge on the left and at the small-y side (the top, y being reversed)
    // and a black one opposite; then the white frame along the limits.
    const auto lines = DrawingsOf<qvrt::Polyline>(ax);
    ASSERT_EQ(lines.size(), 6u * 2 + 1);
    EXPECT_EQ(lines[0].colour, (qvrt::Rgb{1, 1, 1}));
    EXPECT_EQ(lines[0].x, (std::vector<double>{0.5, 0.5, 1.5}));
    EXPECT_EQ(lines[0].y, (std::vector<double>{1.5, 0.5, 0.5}));
    EXPECT_EQ(lines[1].colour, (qvrt::Rgb{0, 0, 0}));
    EXPECT_EQ(lines[1].x, (std::vector<double>{1.5, 1.5, 0.5}));
    EXPECT_EQ(lines[1].y, (std::vector<double>{0.5, 1.5, 1.5}));
    const auto& frame = lines.back();
    EXPECT_EQ(frame.colour, (qvrt::Rgb{1, 1, 1}));
    EXPECT_EQ(frame.x, (std::vector<double>{0.5, 3.5, 3.5, 0.5, 0.5}));
    EXPECT_EQ(frame.y, (std::vector<double>{0.5, 0.5, 2.5, 2.5, 0.5}));
}

// A map on which no unit landed (every code beyond the grid) still gets its axes.
TEST_F(ProgramFigures, AnEmptyClassMapDrawsAFrameWithoutTiles) {
    qvrt::figure();
    hintdifcols(GridMatrix{});
    const qvrt::Axes& ax = qvrt::gca();
    EXPECT_TRUE(DrawingsOf<qvrt::FilledPolygon>(ax).empty());
    EXPECT_EQ(DrawingsOf<qvrt::Polyline>(ax).size(), 1u);
    EXPECT_TRUE(ax.yReversed());
}

TEST_F(ProgramFigures, HistogramTitlesAreLabelsInShortestForm) {
    struct Case {
        double code;
        bool multicolumn;
        const char* title;
    };
    const Case cases[] = {{23, false, "4.3"},   {20, false, "4"}, {5, false, "1"},
                          {499, false, "99.4"}, {17, true, "17"}, {17.9, true, "17"}};
    for (const Case& c : cases)
        EXPECT_EQ(HistogramTitle(c.code, c.multicolumn), c.title) << c.code;
    // No pairs code may show a binary rounding tail such as 12.299999999999999.
    for (int code = 0; code < 5000; ++code) {
        const std::string t = HistogramTitle(code, false);
        const auto dot = t.find('.');
        EXPECT_TRUE(dot == std::string::npos || t.size() - dot == 2) << code << " -> " << t;
    }
}

// Eleven units on 3 x 3 pages: a full page of units 1 to 9 in order row by row, then a page
// holding units 10 and 11 in its first two cells. Each unit's bars take its class's colour;
// each page names the analysis and recording (and which page it is), carries the axis titles
// once and a legend of the classes on that page only.
TEST_F(ProgramFigures, HistogramPagesDrawEachUnitInItsClassColourUpToAPartlyFilledLastPage) {
    for (const bool multicolumn : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "multicolumn " << multicolumn);
        qvrt::Graphics::shared().closeAll();
        UnitCurves curves;
        curves.r = 3;
        curves.col = 11;
        curves.x = {0, 0.1, 0.2};
        for (int u = 0; u < curves.col; ++u)
            curves.values.insert(curves.values.end(), {1.0 * u, 2.0 * u, 0.5});
        std::vector<double> codes;
        for (int u = 0; u < curves.col; ++u)
            codes.push_back(multicolumn ? u + 1 : 5 + u);
        // Page 1 holds classes 3, 1 and a unit left without a class; page 2 only class 2.
        const std::vector<int> classes{3, 1, 1, 3, 0, 3, 1, 1, 3, 2, 2};
        const PageTexts texts{"Rate vs Time", "rec.txt", "Seconds", "Counts/sec"};

        EXPECT_EQ(DrawHistogramPages(curves, codes, classes, multicolumn, 3, 3, texts), 2);
        const auto& figures = qvrt::Graphics::shared().figures();
        ASSERT_EQ(figures.size(), 2u);
        ASSERT_EQ(figures[0]->axes().size(), 9u);
        ASSERT_EQ(figures[1]->axes().size(), 2u);
        for (int u = 0; u < curves.col; ++u) {
            const qvrt::Axes& ax = *figures[u / 9]->axes()[u % 9];
            ASSERT_TRUE(ax.subplotCell());
            EXPECT_EQ(ax.subplotCell()->index, u % 9 + 1);
            const auto bars = DrawingsOf<qvrt::BarSeries>(ax);
            ASSERT_EQ(bars.size(), 1u);
            EXPECT_EQ(bars[0].colour, ClassFigureColour(classes[u])) << u;
            EXPECT_EQ(bars[0].x, curves.x);
            EXPECT_EQ(bars[0].heights, (std::vector<double>{1.0 * u, 2.0 * u, 0.5}));
            EXPECT_EQ(ax.title().text, HistogramTitle(codes[u], multicolumn));
            EXPECT_EQ(ax.title().fontSize, 7);
            EXPECT_EQ(ax.title().colour, (qvrt::Rgb{0, 0, 1}));
            EXPECT_EQ(ax.xlimMode(), qvrt::LimitMode::Manual); // axis tight
            // The axis titles are the page's, not each chart's.
            EXPECT_EQ(ax.xlabel().text, "");
            EXPECT_EQ(ax.ylabel().text, "");
        }
        const std::string dash = " \xe2\x80\x94 ";
        EXPECT_EQ(figures[0]->title().text, "Rate vs Time" + dash + "rec.txt (page 1 of 2)");
        EXPECT_EQ(figures[1]->title().text, "Rate vs Time" + dash + "rec.txt (page 2 of 2)");
        for (const auto& page : figures) {
            EXPECT_EQ(page->xlabel().text, "Seconds");
            EXPECT_EQ(page->ylabel().text, "Counts/sec");
        }
        const std::vector<qvrt::LegendEntry> first{{"class 1", ClassFigureColour(1)},
                                                   {"class 3", ClassFigureColour(3)},
                                                   {"no class", ClassFigureColour(0)}};
        EXPECT_EQ(figures[0]->legend(), first);
        EXPECT_EQ(figures[1]->legend(),
                  (std::vector<qvrt::LegendEntry>{{"class 2", ClassFigureColour(2)}}));
    }
}

TEST(PageTexts, TheRoutinesCaptionsWithoutTheirAxisLetter) {
    struct Case {
        const char* caption;
        const char* title;
    };
    const Case cases[] = {{"X: Seconds", "Seconds"},
                          {"Y: Counts/sec", "Counts/sec"},
                          {"Y: Correlation Values", "Correlation Values"},
                          {"Hz", "Hz"},
                          {"X:Seconds", "X:Seconds"},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(AxisTitle(c.caption), c.title) << c.caption;

    // Every classification's pages say what its Edit Plot Mode says.
    for (const quorvex::RoutineInfo& r : quorvex::Routines()) {
        if (!r.hasClassificationResults()) continue;
        const PageTexts t = PageTextsOf(r, "a.txt");
        EXPECT_EQ(t.analysis, r.browserTitle);
        EXPECT_EQ("X: " + t.xTitle, r.xCaption);
        EXPECT_EQ("Y: " + t.yTitle, r.yCaption);
        EXPECT_EQ(PageTitle(t, 1, 1), t.analysis + " \xe2\x80\x94 a.txt");
        EXPECT_EQ(PageTitle(PageTextsOf(r, ""), 2, 3), t.analysis + " (page 2 of 3)");
    }
}

TEST(RunSeed, TheClockSeedSumsAHundredTimesEachComponent) {
    const qvrt::Matrix clock{{2024, 6, 11, 14, 30, 12.5}};
    EXPECT_DOUBLE_EQ(ChooseSeed(std::nullopt, clock), 100 * (2024 + 6 + 11 + 14 + 30 + 12.5));
}

TEST(RunSeed, AGivenSeedWinsAndMustBeANumber) {
    const qvrt::Matrix clock{{2024, 6, 11, 14, 30, 12.5}};
    EXPECT_EQ(ChooseSeed(std::string("42"), clock), 42);
    EXPECT_EQ(ChooseSeed(std::string("211760.0913"), clock), 211760.0913);
    EXPECT_EQ(ChooseSeed(std::string("-3e2 "), clock), -300);
    for (const char* bad : {"", "x", "12abc", "1e999", "nan"})
        EXPECT_ANY_THROW(ChooseSeed(std::string(bad), clock)) << '"' << bad << '"';
    // The echo gives back exactly the value that was used.
    for (const double seed : {211760.09130000001, 0.1 + 0.2, 1e-300})
        EXPECT_EQ(ChooseSeed(SeedText(seed), clock), seed);
}

// A full grid (no empty cell), as on a recording of 490 units: the lowest class must not take
// the grey of empty cells. Every class keeps its own colour; the legend says which is which.
TEST_F(ProgramFigures, TheClassMapGivesEveryClassItsOwnColourAndALegend) {
    GridMatrix w;
    w.set(1, 1, 1);
    w.set(1, 2, 2);
    w.set(2, 1, 2);
    w.set(2, 2, 1);
    qvrt::figure();
    DrawClassMap(w, 3, "PSTH classes");
    const qvrt::Axes& ax = qvrt::gca();
    const qvrt::Rgb grey{0.8, 0.8, 0.8};
    const auto fills = DrawingsOf<qvrt::FilledPolygon>(ax);
    ASSERT_EQ(fills.size(), 4u);
    auto colourAt = [&](double x, double y) { return TileColour(fills, x, y); };
    EXPECT_NE(colourAt(1, 1), grey);
    EXPECT_NE(colourAt(2, 1), grey);
    EXPECT_NE(colourAt(1, 1), colourAt(2, 1));
    EXPECT_EQ(colourAt(1, 1), colourAt(2, 2));
    EXPECT_EQ(colourAt(2, 1), colourAt(1, 2));

    EXPECT_EQ(ax.title().text, "PSTH classes");
    const auto& legend = ax.legend();
    ASSERT_EQ(legend.size(), 4u); // every class, also one absent from the map, and "no unit"
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(legend[c - 1].text, "class " + std::to_string(c));
        const Rgb own = ClassColour(c);
        EXPECT_EQ(legend[c - 1].colour, (qvrt::Rgb{own.r, own.g, own.b}));
    }
    EXPECT_EQ(legend[0].colour, colourAt(1, 1));
    EXPECT_EQ(legend[1].colour, colourAt(2, 1));
    EXPECT_EQ(legend[3].text, "no unit");
    EXPECT_EQ(legend[3].colour, grey);
    // The box leaves the right of the figure to the legend.
    EXPECT_LT(ax.position().left + ax.position().width, 0.8);

    // Empty cells stay grey beside classes.
    qvrt::figure();
    GridMatrix sparse;
    sparse.set(1, 2, 1);
    DrawClassMap(sparse, 1, "ISI histogram classes");
    const auto tiles = DrawingsOf<qvrt::FilledPolygon>(qvrt::gca());
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].colour, grey);
    EXPECT_NE(tiles[1].colour, grey);
}

TEST(ClassColour, FortyClassesAllDifferAndNoneIsTheEmptyCellsGrey) {
    std::vector<Rgb> seen;
    for (int c = 1; c <= 40; ++c) {
        const Rgb colour = ClassColour(c);
        EXPECT_NE(colour, kEmptyCellColour) << c;
        for (const Rgb& other : seen)
            EXPECT_GT(std::abs(colour.r - other.r) + std::abs(colour.g - other.g) +
                          std::abs(colour.b - other.b),
                      0.05)
                << "class " << c;
        seen.push_back(colour);
    }
}
