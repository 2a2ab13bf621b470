#include "RasterRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvex;

namespace {

// One unit per electrode, electrodes spread out: the recording the compact raster is for.
DataSet sparseRecording() {
    DataSet d;
    for (const int unit : {6, 63, 64, 251})
        d.SpikeTimes[unit] = {0.5, 1.5};
    d.UnitCount = 251;
    return d;
}

} // namespace

TEST(RasterRows, CompactRowsAreTheUnitsWithSpikesInCodeOrder) {
    const RasterRowMap map = RasterRowMap::Compact(sparseRecording());
    EXPECT_TRUE(map.compact());
    EXPECT_EQ(map.rowCount(), 4);
    const int expected[][2] = {{1, 6}, {2, 63}, {3, 64}, {4, 251}}; // row, unit
    for (const auto& [row, unit] : expected) {
        EXPECT_EQ(map.unitAt(row), unit) << "row " << row;
        EXPECT_EQ(map.rowOf(unit), row) << "unit " << unit;
    }
    // Silent units, codes beyond the recording and no code at all have no row.
    for (const int unit : {0, 1, 5, 7, 62, 65, 250, 252, 500, -3})
        EXPECT_EQ(map.rowOf(unit), 0) << "unit " << unit;
}

TEST(RasterRows, ExactRowsAreTheUnitCodesSilentOnesIncluded) {
    const RasterRowMap map = RasterRowMap::Exact(sparseRecording().UnitCount);
    EXPECT_FALSE(map.compact());
    EXPECT_EQ(map.rowCount(), 251);
    for (const int unit : {1, 6, 7, 63, 250, 251}) {
        EXPECT_EQ(map.rowOf(unit), unit);
        EXPECT_EQ(map.unitAt(unit), unit);
    }
    EXPECT_EQ(map.rowOf(252), 0);
    // A data set never holds more than kMaxUnits rows, whatever its count says.
    EXPECT_EQ(RasterRowMap::Exact(kMaxUnits + 40).rowCount(), kMaxUnits);
    EXPECT_EQ(RasterRowMap::Exact(-1).rowCount(), 0);
}

// The status bar asks for the unit under the mouse at any height: the nearest row within
// half a row, nothing between rows, below the first or above the top.
TEST(RasterRows, AHeightNamesTheUnitOfTheNearestRowOnly) {
    const RasterRowMap map = RasterRowMap::Compact(sparseRecording());
    const struct {
        double row;
        int unit;
    } cases[] = {
        {1.0, 6},   {1.49, 6},  {0.51, 6}, {1.51, 63}, {2.2, 63}, {3.8, 251}, {4.49, 251},
        {1.5, 0},   {2.5, 0},   {0.5, 0},  {4.5, 0},   {0.2, 0},  {0.0, 0},   {-1.0, 0},
        {4.6, 0},   {63.0, 0},  {1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.unitAt(c.row), c.unit) << "row " << c.row;
}

TEST(RasterRows, ARecordingOfNoSpikesOrNothingDrawnHasNoRows) {
    DataSet silent;
    silent.UnitCount = 40;
    for (const RasterRowMap& map : {RasterRowMap::Compact(silent), RasterRowMap()}) {
        EXPECT_EQ(map.rowCount(), 0);
        EXPECT_EQ(map.unitAt(1.0), 0);
        EXPECT_EQ(map.rowOf(1), 0);
    }
    // Spikes of a unit beyond the count are not part of the recording's rows.
    DataSet d = sparseRecording();
    d.UnitCount = 63;
    EXPECT_EQ(RasterRowMap::Compact(d).rowCount(), 2);
    EXPECT_EQ(RasterRowMap::Compact(d).rowOf(64), 0);
}
