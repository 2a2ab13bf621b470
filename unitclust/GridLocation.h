#pragma once

#include "GridMatrix.h"

#include <span>
#include <vector>

namespace quorvex::unitclust {

struct GridLocation {
    // Grid row x grid column, grown to fit the placed units (0 = no unit there).
    GridMatrix map;
    // Units (0-based positions in the unit list) that have no cell on the elecx x elecy grid:
    // in pairs mode an electrode past its last row, in multicolumn mode a code below 1 or
    // above elecx x elecy. They are kept off the map so that the program can count and name
    // them instead of failing on them.
    std::vector<int> outside;
};

// Pairs mode: code c = 5 x electrode + sub-unit. Grid row r holds electrodes elecx (r - 1) ..
// elecx r - 1, from electrode 0 on, each on five consecutive columns, one per sub-unit:
// electrode e, sub-unit s sits in row floor(e / elecx) + 1, column 5 (e mod elecx) + s + 1.
// A code is placed by its whole part, as its label shows it. values and codes run in unit
// order; a later unit on a taken cell overwrites it.
GridLocation locesp(std::span<const double> values, std::span<const double> codes, int elecx,
                    int elecy);

// Multicolumn mode: code k (1 .. elecx x elecy, its whole part, numbered row by row from the
// top left) sits in row floor((k - 1) / elecx) + 1, column (k - 1) mod elecx + 1.
GridLocation locespcols(std::span<const double> values, std::span<const double> codes, int elecx,
                        int elecy);

} // namespace quorvex::unitclust
