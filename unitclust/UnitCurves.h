#pragma once

#include <string>
#include <vector>

namespace quorvex::unitclust {

// One curve per unit, all of the same length: what a classification program sorts into
// classes, writes to its result matrix file and draws on its pages.
struct UnitCurves {
    int r = 0;             // points per curve (rows of the result matrix file)
    int col = 0;           // units
    std::vector<double> x; // the r positions the pages draw the points at
    // Column-major r x col: unit k's curve is values[k*r .. k*r + r). Read row-major, the same
    // array is the col x r matrix with one row per unit that som_kmeans takes.
    std::vector<double> values;
    // A row written and drawn but left out of what k-means compares (-1: none).
    int hiddenRow = -1;

    double at(int row, int unit) const { return values[static_cast<std::size_t>(unit) * r + row]; }
};

} // namespace quorvex::unitclust
