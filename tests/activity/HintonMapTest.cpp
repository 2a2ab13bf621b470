/*
 * Checks hintonmap by reading back what it drew on the current axes. ReadMap turns each filled
 * polygon and the two lines after it into a Square and gathers every other line apart. The fixture
 * closes all figures before and after each test, so gca starts fresh. The tests cover square
 * placement and size, fill and bevel colours, axes set-up, the frame, ticks, replacement of an
 * earlier map, and the empty-matrix error.
 */
#include "HintonMap.h"

#include "qvrt/Graphics.h"
#include "qvrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

using quorvex::activity::hintonmap;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const qvrt::Rgb kWhite{1, 1, 1};
const qvrt::Rgb kBlack{0, 0, 0};

// One drawn element: its square and the two bevel lines that follow it.
struct Square {
    double x, y, side;
    qvrt::Rgb fill, firstEdge, secondEdge;
};

struct Map {
    std::vector<Square> squares;
    std::vector<qvrt::Polyline> otherLines;
};

Map ReadMap(const qvrt::Axes& ax) {
    Map map;
    const auto& d = ax.drawings();
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (const auto* f = std::get_if<qvrt::FilledPolygon>(&d[i])) {
            // Each filled polygon must be followed by two polylines, its bevels; at and get throw
            // if they are missing or of another kind.
            const auto& a = std::get<qvrt::Polyline>(d.at(i + 1));
            const auto& b = std::get<qvrt::Polyline>(d.at(i + 2));
            // Vertices 0 and 2 differ in x and vertices 0 and 1 in y; matching the two differences
            // checks the shape is square.
            const double side = f->x.at(2) - f->x.at(0);
            EXPECT_NEAR(f->y.at(1) - f->y.at(0), side, 1e-12);
            // The bevels run along the square's own sides.
            EXPECT_EQ(a.x.front(), f->x.at(0));
            EXPECT_EQ(b.x.front(), f->x.at(2));
            map.squares.push_back({(f->x.at(0) + f->x.at(2)) / 2, (f->y.at(0) + f->y.at(1)) / 2,
                                   side, f->colour, a.colour, b.colour});
            // Skips the two bevel lines already read.
            i += 2;
        } else {
            map.otherLines.push_back(std::get<qvrt::Polyline>(d[i]));
        }
    }
    return map;
}

class HintonMap : public ::testing::Test {
protected:
    // Closing before and after keeps one test's drawings out of the next.
    void SetUp() override { qvrt::Graphics::shared().closeAll(); }
    void TearDown() override { qvrt::Graphics::shared().closeAll(); }

    Map draw(const qvrt::Matrix& w) {
        hintonmap(w);
        return ReadMap(qvrt::gca());
    }
};

} // namespace

TEST_F(HintonMap, SmallestMagnitudeIsEmptyAndSidesFollowTheRootOfTheExcess) {
    const Map map = draw(qvrt::Matrix{{1, 2}, {3, 5}});
    ASSERT_EQ(map.squares.size(), 3u);
    // Row by row from the top: (1,2), (2,1), (2,2); element (i, j) at x = j, y = i.
    EXPECT_EQ(map.squares[0].x, 2);
    EXPECT_EQ(map.squares[0].y, 1);
    EXPECT_EQ(map.squares[1].x, 1);
    EXPECT_EQ(map.squares[1].y, 2);
    // The smallest magnitude 1 draws nothing, so for element 2 the side is sqrt(1 / 5) * 0.95,
    // about 0.425.
    EXPECT_NEAR(map.squares[0].side, std::sqrt((2.0 - 1) / 5) * 0.95, 1e-12);
    EXPECT_NEAR(map.squares[1].side, std::sqrt((3.0 - 1) / 5) * 0.95, 1e-12);
    EXPECT_NEAR(map.squares[2].side, std::sqrt((5.0 - 1) / 5) * 0.95, 1e-12);
    for (const Square& s : map.squares) {
        // The fill shade equals the side, in yellow: red and green equal, blue zero.
        EXPECT_NEAR(s.fill.red, s.side, 1e-12);
        EXPECT_EQ(s.fill.green, s.fill.red);
        EXPECT_EQ(s.fill.blue, 0);
        EXPECT_EQ(s.firstEdge, kWhite);
        EXPECT_EQ(s.secondEdge, kBlack);
    }
}

struct SideCase {
    const char* name;
    qvrt::Matrix w;
    std::vector<double> sides; // of the drawn squares, row by row
};

void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the figure-closing fixture with a parameter table.
class HintonMapSides : public HintonMap, public ::testing::WithParamInterface<SideCase> {};

TEST_P(HintonMapSides, DrawsTheExpectedSquares) {
    const Map map = draw(GetParam().w);
    std::vector<double> sides;
    for (const Square& s : map.squares)
        sides.push_back(s.side);
    ASSERT_EQ(sides.size(), GetParam().sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i)
        EXPECT_NEAR(sides[i], GetParam().sides[i], 1e-12) << "square " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Scale, HintonMapSides,
    ::testing::Values(
        SideCase{"AllZero", qvrt::Matrix(3, 4), {}},
        SideCase{"AllEqualBelowOne", qvrt::Matrix{{0.25, 0.25}}, {0.475, 0.475}},
        SideCase{"AllEqualAboveOne", qvrt::Matrix{{4, 4}, {4, 4}}, {0.95, 0.95, 0.95, 0.95}},
        SideCase{"AllEqualNegative", qvrt::Matrix{{-4, -4}}, {0.95, 0.95}},
        SideCase{"LargestBelowOne", qvrt::Matrix{{0, 0.25}}, {0.2375}},
        SideCase{"Normalised", qvrt::Matrix{{0, 0.25, 1}}, {0.475, 0.95}},
        SideCase{"OneByOne", qvrt::Matrix{{2}}, {0.95}},
        SideCase{"OneByOneBelowOne", qvrt::Matrix{{0.25}}, {0.475}},
        SideCase{
            "NotANumberLeftEmpty", qvrt::Matrix{{kNaN, 1, 0}, {0.25, kNaN, 0}}, {0.95, 0.475}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HintonMap, NegativeValuesSwapOnlyTheBevel) {
    // -1 and 1 share a magnitude, so they get the same side and fill.
    const Map map = draw(qvrt::Matrix{{-1, 1, 0}});
    ASSERT_EQ(map.squares.size(), 2u);
    const Square& negative = map.squares[0];
    const Square& positive = map.squares[1];
    EXPECT_NEAR(negative.side, positive.side, 1e-12);
    EXPECT_EQ(negative.fill, positive.fill);
    EXPECT_EQ(negative.firstEdge, kBlack);
    EXPECT_EQ(negative.secondEdge, kWhite);
    EXPECT_EQ(positive.firstEdge, kWhite);
    EXPECT_EQ(positive.secondEdge, kBlack);
}

TEST_F(HintonMap, PreparesTheAxesAndFramesTheMap) {
    const Map map = draw(qvrt::Matrix(3, 7));
    const qvrt::Axes& ax = qvrt::gca();
    // Limits reach half a cell beyond columns 1 to 7 and rows 1 to 3.
    EXPECT_EQ(ax.xlim(), std::make_pair(0.5, 7.5));
    EXPECT_EQ(ax.ylim(), std::make_pair(0.5, 3.5));
    EXPECT_EQ(ax.xlimMode(), qvrt::LimitMode::Manual);
    EXPECT_EQ(ax.ylimMode(), qvrt::LimitMode::Manual);
    EXPECT_TRUE(ax.yReversed());
    EXPECT_TRUE(ax.hold());
    EXPECT_TRUE(ax.grid());
    EXPECT_EQ(ax.color(), (qvrt::Rgb{0.6, 0.6, 0.6}));
    EXPECT_EQ(qvrt::gcf().color(), (qvrt::Rgb{0.8, 0.8, 0.8}));
    ASSERT_EQ(map.otherLines.size(), 1u);
    const qvrt::Polyline& frame = map.otherLines[0];
    EXPECT_EQ(frame.colour, kWhite);
    // The frame runs round the limits and closes back at its start.
    EXPECT_EQ(frame.x, (std::vector<double>{0.5, 7.5, 7.5, 0.5, 0.5}));
    EXPECT_EQ(frame.y, (std::vector<double>{0.5, 0.5, 3.5, 3.5, 0.5}));
}

TEST_F(HintonMap, KeepsOnlyWholeNumberTicks) {
    for (const qvrt::Matrix& w :
         {qvrt::Matrix{{1}}, qvrt::Matrix(2, 3), qvrt::Matrix(16, 10), qvrt::Matrix(1, 400)}) {
        hintonmap(w);
        const qvrt::Axes& ax = qvrt::gca();
        for (const auto& ticks : {ax.xtick(), ax.ytick()})
            for (const double t : ticks)
                EXPECT_EQ(t, std::floor(t)) << w.rows() << " x " << w.cols();
        EXPECT_TRUE(ax.xtickManual());
        EXPECT_TRUE(ax.ytickManual());
    }
    // Over 0.5 ... 1.5 the automatic ticks hold halves and tenths; only 1 remains.
    hintonmap(qvrt::Matrix{{1}});
    EXPECT_EQ(qvrt::gca().xtick(), std::vector<double>{1});
    EXPECT_EQ(qvrt::gca().ytick(), std::vector<double>{1});
}

TEST_F(HintonMap, SecondMapReplacesTheFirst) {
    hintonmap(qvrt::Matrix{{0, 1, 2, 3}});
    qvrt::gca().setXLabel("old");
    // The 0 is the smallest magnitude, so only the 1 draws. Limits and the label are reset, and
    // the figure count stays 1.
    const Map map = draw(qvrt::Matrix{{0}, {1}});
    EXPECT_EQ(map.squares.size(), 1u);
    EXPECT_EQ(qvrt::gca().xlim(), std::make_pair(0.5, 1.5));
    EXPECT_EQ(qvrt::gca().ylim(), std::make_pair(0.5, 2.5));
    EXPECT_EQ(qvrt::gca().xlabel().text, "");
    EXPECT_EQ(qvrt::Graphics::shared().figures().size(), 1u);
}

TEST_F(HintonMap, EmptyMatrixIsAnError) {
    EXPECT_THROW(hintonmap(qvrt::Matrix()), qvrt::RuntimeError);
}
