#pragma once

#include "GridMatrix.h"

#include <optional>
#include <vector>

namespace quorvex::unitclust {

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Colour of a class map level 0 .. 10, nothing for any other level. Level 9 is orange: it is
// the level of the highest class on a map with empty cells, and must not look like the grey of
// the empty cells (level 0).
std::optional<Rgb> PaletteColour(double level);

// Colour of class c (from 1) on a class map drawn by class rather than by level: the palette's
// levels 1 to 10 for the first ten classes, then evenly spread hues, so that no class takes
// the grey of empty cells or the colour of another class.
Rgb ClassColour(int c);
inline constexpr Rgb kEmptyCellColour{0.8, 0.8, 0.8};

struct ClassMapCell {
    double level = 0.0;        // floor(10 x scaled size); may lie outside 0 .. 10 or be NaN
    std::optional<Rgb> colour; // set exactly when the cell is drawn
};

struct ClassMapLevels {
    int rows = 0;
    int cols = 0;
    double maxM = 1.0; // the scale actually used, after defaults and the equal-limits fallback
    double minM = 0.0;
    std::vector<ClassMapCell> cells; // column-major, like GridMatrix

    // 1-based (row, column).
    const ClassMapCell& at(int row, int col) const {
        return cells[static_cast<std::size_t>(col - 1) * rows + (row - 1)];
    }
};

// Level and colour of every entry of w, by its absolute value: m = (|w| - minM) / maxM,
// level = floor(10 x 0.95 x min(m, maxM)). Missing limits default to the largest and smallest
// absolute entry; equal limits fall back to maxM = 1, minM = 0.
ClassMapLevels ComputeClassMapLevels(const GridMatrix& w, std::optional<double> maxM = {},
                                     std::optional<double> minM = {});

} // namespace quorvex::unitclust
