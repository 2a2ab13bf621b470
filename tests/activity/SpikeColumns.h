#pragma once

#include "qvrt/Matrix.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace quorvex::testing {

// A spike matrix from its columns, the shorter ones zero-filled below, as the programs hold it.
inline qvrt::Matrix SpikeColumns(const std::vector<std::vector<double>>& columns) {
    std::size_t rows = 1;
    for (const auto& c : columns)
        rows = std::max(rows, c.size());
    qvrt::Matrix m(rows, columns.size());
    for (std::size_t n = 0; n < columns.size(); ++n)
        for (std::size_t r = 0; r < columns[n].size(); ++r)
            m.at(r + 1, n + 1) = columns[n][r];
    return m;
}

} // namespace quorvex::testing
