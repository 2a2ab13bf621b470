#include "GridLocation.h"

#include <cmath>
#include <stdexcept>

namespace quorvex::unitclust {

namespace {

// rowWidth is the code span of one grid row; strictBelow selects "code < width x row" (pairs,
// where the next row starts at the multiple) over "code <= width x row" (multicolumn, where
// the multiple is the last electrode of the row).
GridLocation Place(std::span<const double> values, std::span<const double> codes, double rowWidth,
                   int elecy, bool strictBelow) {
    if (values.size() != codes.size())
        throw std::invalid_argument("One value per unit code is needed");
    GridLocation out;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const double code = codes[i];
        for (int j = 1; j <= elecy; ++j) {
            const double limit = rowWidth * j;
            if (!(strictBelow ? code < limit : code <= limit)) continue;
            const double column = std::floor(code - rowWidth * (j - 1));
            if (column < 1.0)
                out.columnZero.push_back(static_cast<int>(i));
            else
                out.map.set(j, static_cast<int>(column), values[i]);
            break;
        }
    }
    return out;
}

} // namespace

GridLocation locesp(std::span<const double> values, std::span<const double> codes, int elecx,
                    int elecy) {
    return Place(values, codes, 5.0 * elecx, elecy, true);
}

GridLocation locespcols(std::span<const double> values, std::span<const double> codes, int elecx,
                        int elecy) {
    return Place(values, codes, static_cast<double>(elecx), elecy, false);
}

} // namespace quorvex::unitclust
