#pragma once

// Spike columns as the workbench and the programs hold them: one column of times per unit,
// index 0 unused, so that a unit's code is its column.

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

#if __has_include("qvrt/Matrix.h")
#include "qvrt/Matrix.h"
#endif

namespace quorvex::testing {

using UnitTimes = std::map<int, std::vector<double>>; // unit code -> spike times

// minimumColumns keeps trailing empty units, as the import leaves one column per possible code.
inline std::vector<std::vector<double>> ColumnsByUnit(const UnitTimes& units,
                                                      std::size_t minimumColumns = 0) {
    int last = 0;
    for (const auto& [code, times] : units)
        last = std::max(last, code);
    std::vector<std::vector<double>> columns(
        std::max(static_cast<std::size_t>(last) + 1, minimumColumns));
    for (const auto& [code, times] : units)
        columns.at(static_cast<std::size_t>(code)) = times;
    return columns;
}

// Tests list units 1, 2, ... without the unused column the computations expect first.
inline std::vector<std::vector<double>> Columns(std::vector<std::vector<double>> columns) {
    columns.insert(columns.begin(), std::vector<double>{});
    return columns;
}

#if __has_include("qvrt/Matrix.h")
// Only the suites built against the programs' runtime see its matrix.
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
#endif

} // namespace quorvex::testing
