#pragma once

#include "GridMatrix.h"

#include <span>
#include <vector>

namespace quorvex::unitclust {

struct GridLocation {
    // Grid row x grid column, grown to fit the placed units (0 = no unit there).
    GridMatrix map;
    // Units (0-based positions in the unit list) whose code falls before the first column of
    // its grid row: a multiple of 5 x elecx in pairs mode, code 0 in multicolumn mode. They
    // are left off the map so the program can name them instead of failing on them.
    std::vector<int> columnZero;
};

// Pairs mode: code e = 5 x electrode + sub-unit sits in row floor(e / (5 elecx)) + 1, column
// e mod (5 elecx); five columns per electrode. values and codes run in unit order. A code of
// 5 x elecx x elecy or above is not placed; a later unit on a taken cell overwrites it.
GridLocation locesp(std::span<const double> values, std::span<const double> codes, int elecx,
                    int elecy);

// Multicolumn mode: electrode e (1 .. elecx x elecy, numbered row by row from the top left)
// sits in row ceil(e / elecx), column e - elecx (row - 1). Codes above elecx x elecy are not
// placed.
GridLocation locespcols(std::span<const double> values, std::span<const double> codes, int elecx,
                        int elecy);

} // namespace quorvex::unitclust
