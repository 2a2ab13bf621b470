#include "GridLocation.h"
#include "exchange/UnitCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quorvex::unitclust;
using quorvex::UnitLabel;

namespace {

// One unit on an elecx x elecy grid; row 0 stands for "outside the grid".
struct Placement {
    int elecx, elecy;
    double code;
    int row, column;
};

// A lone unit either takes its cell, and the map grows exactly that far, or is listed as
// outside and the map stays empty.
void ExpectPlacedAlone(const GridLocation& g, const Placement& c) {
    if (c.row == 0) {
        EXPECT_EQ(g.outside, (std::vector<int>{0}));
        EXPECT_TRUE(g.map.empty());
        return;
    }
    EXPECT_TRUE(g.outside.empty());
    EXPECT_EQ(g.map.rows(), c.row);
    EXPECT_EQ(g.map.cols(), c.column);
    EXPECT_EQ(g.map.at(c.row, c.column), 7);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Electrode e, sub-unit s: row floor(e / elecx) + 1, column 5 (e mod elecx) + s + 1.
TEST(GridLocation, PairsCodesTakeTheirElectrodeSlotAndSubunitColumn) {
    const Placement cases[] = {
        {10, 10, 0, 1, 1},     // electrode 0.0: the first slot of row 1
        {10, 10, 4, 1, 5},     // 0.4
        {10, 10, 5, 1, 6},     // 1.0
        {10, 10, 23, 1, 24},   // 4.3
        {10, 10, 49, 1, 50},   // 9.4: the last column of row 1
        {10, 10, 50, 2, 1},    // 10.0 begins row 2
        {10, 10, 57, 2, 8},    // 11.2
        {10, 10, 63, 2, 14},   // 12.3
        {10, 10, 499, 10, 50}, // 99.4: the last cell of the grid
        {10, 10, 500, 0, 0},   // 100.0: an eleventh row the grid does not have
        {10, 10, 2000, 0, 0},
        {3, 2, 14, 1, 15},     // 2.4, electrode elecx - 1
        {3, 2, 15, 2, 1},      // 3.0, electrode elecx
        {3, 2, 29, 2, 15},     // 5.4
        {3, 2, 30, 0, 0},      // 6.0: row 3 of 2
        {1, 3, 12, 3, 3},      // one electrode per row: 2.2
        {10, 10, 63.6, 2, 14}, // placed by its whole part, as its label 12.3 shows it
        {10, 10, -1, 0, 0},
        {10, 10, kNaN, 0, 0},
        {10, 10, std::numeric_limits<double>::infinity(), 0, 0},
        {10, 10, 1e300, 0, 0},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elecx << " x " << c.elecy << ", code " << c.code);
        ExpectPlacedAlone(
            locesp(std::vector<double>{7}, std::vector<double>{c.code}, c.elecx, c.elecy), c);
    }
}

// Code k from 1, row by row: row floor((k - 1) / elecx) + 1, column (k - 1) mod elecx + 1.
TEST(GridLocation, MulticolumnCodesAreElectrodesRowByRow) {
    const Placement cases[] = {
        {10, 10, 1, 1, 1},    {10, 10, 10, 1, 10},  {10, 10, 11, 2, 1}, {10, 10, 100, 10, 10},
        {10, 10, 17.9, 2, 7}, {4, 3, 4, 1, 4},      {4, 3, 5, 2, 1},    {4, 3, 12, 3, 4},
        {10, 10, 101, 0, 0},  {4, 3, 13, 0, 0},     {10, 10, 0, 0, 0},  {10, 10, 0.5, 0, 0},
        {10, 10, -3, 0, 0},   {10, 10, kNaN, 0, 0},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elecx << " x " << c.elecy << ", code " << c.code);
        ExpectPlacedAlone(
            locespcols(std::vector<double>{7}, std::vector<double>{c.code}, c.elecx, c.elecy), c);
    }
}

// Every code of a full pairs grid has a cell of its own, and read row by row the cells hold
// the codes in ascending order: no slot is skipped, shared or shifted.
TEST(GridLocation, AFullPairsGridHoldsEveryCodeOnceInReadingOrder) {
    for (const auto [elecx, elecy] : {std::pair{1, 1}, std::pair{3, 4}, std::pair{10, 10}}) {
        SCOPED_TRACE(::testing::Message() << elecx << " x " << elecy);
        const int n = quorvex::kSubunitsPerElectrode * elecx * elecy;
        std::vector<double> codes, values;
        for (int c = 0; c < n; ++c) {
            codes.push_back(c);
            values.push_back(c + 1);
        }
        const GridLocation g = locesp(values, codes, elecx, elecy);
        EXPECT_TRUE(g.outside.empty());
        ASSERT_EQ(g.map.rows(), elecy);
        ASSERT_EQ(g.map.cols(), quorvex::kSubunitsPerElectrode * elecx);
        double expected = 1;
        for (int r = 1; r <= g.map.rows(); ++r)
            for (int col = 1; col <= g.map.cols(); ++col)
                EXPECT_EQ(g.map.at(r, col), expected++) << "row " << r << ", column " << col;
    }
}

// The units off the grid are listed in unit order; the others are placed around them.
TEST(GridLocation, UnitsOutsideTheGridAreListedInUnitOrder) {
    const GridLocation pairs = locesp(std::vector<double>{1, 2, 3, 4, 5},
                                      std::vector<double>{0, 500, 50, 1000, 49}, 10, 10);
    EXPECT_EQ(pairs.outside, (std::vector<int>{1, 3}));
    EXPECT_EQ(pairs.map.at(1, 1), 1);
    EXPECT_EQ(pairs.map.at(2, 1), 3);
    EXPECT_EQ(pairs.map.at(1, 50), 5);

    const GridLocation cols =
        locespcols(std::vector<double>{1, 2, 3}, std::vector<double>{0, 3, 101}, 10, 10);
    EXPECT_EQ(cols.outside, (std::vector<int>{0, 2}));
    EXPECT_EQ(cols.map.values(), (std::vector<double>{0, 0, 2}));
}

TEST(GridLocation, LaterUnitOnTheSameCellWins) {
    const GridLocation g = locesp(std::vector<double>{1, 2}, std::vector<double>{23, 23}, 10, 10);
    EXPECT_EQ(g.map.at(1, 24), 2);
}

TEST(GridLocation, NoUnitsGiveAnEmptyMap) {
    const GridLocation g = locesp({}, {}, 10, 10);
    EXPECT_TRUE(g.map.empty());
    EXPECT_TRUE(g.outside.empty());
    EXPECT_THROW(locesp(std::vector<double>{1}, {}, 10, 10), std::invalid_argument);
}

TEST(UnitLabel, PairsCodesShowElectrodeDotSubunit) {
    EXPECT_DOUBLE_EQ(UnitLabel(23, false), 4.3);
    EXPECT_EQ(UnitLabel(20, false), 4.0);
    EXPECT_DOUBLE_EQ(UnitLabel(4, false), 0.4);
    EXPECT_EQ(UnitLabel(17, true), 17.0);
}
