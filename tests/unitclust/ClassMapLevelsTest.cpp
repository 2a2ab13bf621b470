/*
 * Tests that ComputeClassMapLevels turns a grid of class values into one level per cell, with the
 * scale limits minM and maxM, and that PaletteColour gives levels their colours. Each case builds
 * a 1-based GridMatrix from a row-major list, computes the levels with or without given limits,
 * and reads them back in the same order. Levels 0 to 10 have palette colours, and levels outside
 * that range have none.
 */
#include "ClassMapLevels.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quorvex::unitclust;

namespace {

// Fills cells (1,1) to (rows,cols) row by row, so rowMajor needs rows*cols values. For example,
// with 3 columns, cell (2,1) takes index 3.
GridMatrix Matrix(int rows, int cols, const std::vector<double>& rowMajor) {
    GridMatrix m;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.set(r + 1, c + 1, rowMajor[static_cast<std::size_t>(r) * cols + c]);
    return m;
}

// Reads the levels back in the order Matrix wrote them, so the expected vectors line up with the
// input lists.
std::vector<double> LevelsRowMajor(const ClassMapLevels& l) {
    std::vector<double> out;
    for (int r = 1; r <= l.rows; ++r)
        for (int c = 1; c <= l.cols; ++c)
            out.push_back(l.at(r, c).level);
    return out;
}

// The colour the default scale gives the level-0 cells of a map with empty cells.
const Rgb kGrey{0.8, 0.8, 0.8};

} // namespace

TEST(ClassMapLevels, DefaultScaleMapsClassesOfAMapWithEmptyCells) {
    const ClassMapLevels l = ComputeClassMapLevels(Matrix(2, 3, {0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(l.minM, 0.0);
    EXPECT_EQ(l.maxM, 4.0);
    // With minM 0 and maxM 4, the value 4 reaches level 9, while the zero cells stay at level 0.
    EXPECT_EQ(LevelsRowMajor(l), (std::vector<double>{0, 2, 4, 7, 9, 0}));
    EXPECT_EQ(l.at(1, 1).colour, kGrey);
    EXPECT_EQ(l.at(1, 2).colour, (Rgb{0, 1, 0}));
    EXPECT_EQ(l.at(1, 3).colour, (Rgb{0, 1, 1}));
    EXPECT_EQ(l.at(2, 1).colour, (Rgb{1, 0.6, 0.6}));
    // The highest class must not vanish into the grey of the empty cells.
    ASSERT_TRUE(l.at(2, 2).colour.has_value());
    EXPECT_NE(*l.at(2, 2).colour, kGrey);
}

TEST(ClassMapLevels, LevelNineHasAColourOfItsOwn) {
    const std::optional<Rgb> nine = PaletteColour(9);
    ASSERT_TRUE(nine.has_value());
    for (int level = 0; level <= 10; ++level) {
        ASSERT_TRUE(PaletteColour(level).has_value()) << level;
        if (level != 9) {
            EXPECT_NE(*PaletteColour(level), *nine) << level;
        }
    }
    // The palette covers levels 0 to 10 only.
    EXPECT_FALSE(PaletteColour(11).has_value());
    EXPECT_FALSE(PaletteColour(-1).has_value());
}

TEST(ClassMapLevels, LevelsAndScaleByCase) {
    struct Case {
        const char* what;
        int rows, cols;
        std::vector<double> w;
        std::optional<double> maxM, minM;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {"full map: the lowest class is the bottom", 2, 2, {1, 2, 2, 1}, {}, {}, {0, 4, 4, 0}},
        {"all equal non-zero: fallback scale", 2, 2, {3, 3, 3, 3}, {}, {}, {9, 9, 9, 9}},
        {"all zero", 1, 3, {0, 0, 0}, {}, {}, {0, 0, 0}},
        {"negatives by absolute value", 1, 4, {0, -1, -4, 2}, {}, {}, {0, 2, 9, 4}},
        {"given limits: above the top", 1, 3, {2.2, 3, 0}, 2.0, 0.0, {10, 14, 0}},
        {"given limits: below the bottom", 1, 2, {0.5, 2}, 2.0, 1.0, {-3, 4}},
    };
    for (const Case& c : cases) {
        const ClassMapLevels l = ComputeClassMapLevels(Matrix(c.rows, c.cols, c.w), c.maxM, c.minM);
        EXPECT_EQ(LevelsRowMajor(l), c.levels) << c.what;
        // A cell has a colour exactly when its level lies in 0 to 10, so the levels 14 and -3 from
        // given limits have none.
        for (const ClassMapCell& cell : l.cells)
            EXPECT_EQ(cell.colour.has_value(), cell.level >= 0 && cell.level <= 10) << c.what;
    }
}

TEST(ClassMapLevels, LevelTenIsGreenCyanAndBeyondIsNotDrawn) {
    const ClassMapLevels l = ComputeClassMapLevels(Matrix(1, 2, {2.2, 3}), 2.0, 0.0);
    EXPECT_EQ(l.at(1, 1).colour, (Rgb{0, 1, 0.7}));
    EXPECT_FALSE(l.at(1, 2).colour.has_value());
}
