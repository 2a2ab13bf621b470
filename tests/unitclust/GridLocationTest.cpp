#include "GridLocation.h"
#include "exchange/UnitCode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvex::unitclust;
using quorvex::UnitLabel;

TEST(GridLocation, MulticolumnCodesAreElectrodesRowByRow) {
    const std::vector<double> codes{1, 10, 11, 100, 101};
    const std::vector<double> values{1, 2, 3, 4, 5};
    const GridLocation g = locespcols(values, codes, 10, 10);
    EXPECT_EQ(g.map.rows(), 10);
    EXPECT_EQ(g.map.cols(), 10);
    EXPECT_EQ(g.map.at(1, 1), 1);
    EXPECT_EQ(g.map.at(1, 10), 2);
    EXPECT_EQ(g.map.at(2, 1), 3);
    EXPECT_EQ(g.map.at(10, 10), 4);
    // Code 101 is off the grid: its value appears nowhere.
    for (double v : g.map.values())
        EXPECT_NE(v, 5);
    EXPECT_TRUE(g.columnZero.empty());
}

TEST(GridLocation, PairsCodesTakeFiveColumnsPerElectrode) {
    const std::vector<double> codes{23, 57, 100};
    const std::vector<double> values{1, 2, 3};
    const GridLocation g = locesp(values, codes, 10, 2);
    EXPECT_EQ(g.map.rows(), 2);
    EXPECT_EQ(g.map.cols(), 23);
    EXPECT_EQ(g.map.at(1, 23), 1);
    EXPECT_EQ(g.map.at(2, 7), 2);
    int placed = 0;
    for (double v : g.map.values())
        placed += v != 0;
    EXPECT_EQ(placed, 2);
}

TEST(GridLocation, MapGrowsOnlyAsFarAsThePlacedUnits) {
    const GridLocation g = locespcols(std::vector<double>{4}, std::vector<double>{11}, 10, 10);
    ASSERT_EQ(g.map.rows(), 2);
    ASSERT_EQ(g.map.cols(), 1);
    EXPECT_EQ(g.map.values(), (std::vector<double>{0, 4}));
}

TEST(GridLocation, LaterUnitOnTheSameCellWins) {
    const GridLocation g = locesp(std::vector<double>{1, 2}, std::vector<double>{23, 23}, 10, 10);
    EXPECT_EQ(g.map.at(1, 23), 2);
}

TEST(GridLocation, CodesBeforeTheFirstColumnAreReportedNotPlaced) {
    // Pairs: 0 and 50 (= 5 x elecx) start a grid row at column 0. Multicolumn: code 0.
    const GridLocation pairs =
        locesp(std::vector<double>{1, 2, 3, 4}, std::vector<double>{0, 7, 50, 51}, 10, 10);
    EXPECT_EQ(pairs.columnZero, (std::vector<int>{0, 2}));
    EXPECT_EQ(pairs.map.rows(), 2);
    EXPECT_EQ(pairs.map.at(1, 7), 2);
    EXPECT_EQ(pairs.map.at(2, 1), 4);

    const GridLocation cols =
        locespcols(std::vector<double>{1, 2}, std::vector<double>{3, 0}, 10, 10);
    EXPECT_EQ(cols.columnZero, (std::vector<int>{1}));
    EXPECT_EQ(cols.map.values(), (std::vector<double>{0, 0, 1}));
}

TEST(GridLocation, NoUnitsGiveAnEmptyMap) {
    const GridLocation g = locesp({}, {}, 10, 10);
    EXPECT_TRUE(g.map.empty());
}

TEST(UnitLabel, PairsCodesShowElectrodeDotSubunit) {
    EXPECT_DOUBLE_EQ(UnitLabel(23, false), 4.3);
    EXPECT_EQ(UnitLabel(20, false), 4.0);
    EXPECT_DOUBLE_EQ(UnitLabel(4, false), 0.4);
    EXPECT_EQ(UnitLabel(17, true), 17.0);
}
