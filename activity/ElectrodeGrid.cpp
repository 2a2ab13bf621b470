/*
 * Reduces a CountMatrix to electrode totals over a range of bins. CheckBinRange guards both
 * ForEachBinGrid and LineTotals against bins below 1, bins past the counted rows and a grid wider
 * than the counted columns. ForEachBinGrid moves one cursor per unit column forward through the
 * bins and hands each bin's elecy x elecx grid to a visitor. ElectrodeGrid is that walk over a
 * single bin, while LineTotals adds every unit column's entries straight into a bins-by-lines
 * table.
 */
#include "ElectrodeGrid.h"

#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvex::activity {

qvrt::Matrix ElectrodeGrid(const CountMatrix& counts, const ElectrodeLayout& layout,
                           std::size_t k) {
    // CheckBinRange throws for a k outside the counts before the visitor can run, so on return the
    // grid always holds bin k.
    qvrt::Matrix grid;
    const auto k1 = static_cast<long long>(k);
    ForEachBinGrid(counts, layout, k1, k1,
                   [&grid](std::size_t, const qvrt::Matrix& c) { grid = c; });
    return grid;
}

namespace {

void CheckBinRange(const CountMatrix& counts, const ElectrodeLayout& layout, long long first,
                   long long last) {
    if (first < 1)
        throw qvrt::RuntimeError("Bin " + std::to_string(first) +
                                 " does not exist: bins are numbered from 1.");
    // Here last >= first >= 1, so the unsigned cast keeps the value.
    if (static_cast<unsigned long long>(last) > counts.rows())
        throw qvrt::RuntimeError("Bin " + std::to_string(last) + " lies beyond the " +
                                 std::to_string(counts.rows()) + " bins counted.");
    if (layout.columns() > counts.cols())
        throw qvrt::RuntimeError("The " + std::to_string(layout.elecx) + " x " +
                                 std::to_string(layout.elecy) + " electrode grid needs " +
                                 std::to_string(layout.columns()) + " unit columns; only " +
                                 std::to_string(counts.cols()) + " were counted.");
}

} // namespace

void ForEachBinGrid(const CountMatrix& counts, const ElectrodeLayout& layout, long long first,
                    long long last,
                    const std::function<void(std::size_t k, const qvrt::Matrix& grid)>& visit) {
    // Tested before the range check, so an empty window is never an error, even when its bins lie
    // outside the counts.
    if (last < first) return;
    CheckBinRange(counts, layout, first, last);

    // One cursor per unit column of the grid, at its first occupied bin not below `first`.
    using Entry = CountMatrix::Entry;
    struct Cursor {
        const Entry* at;
        const Entry* end;
    };
    std::vector<Cursor> cursors;
    cursors.reserve(layout.columns());
    for (std::size_t n = 1; n <= layout.columns(); ++n) {
        const auto entries = counts.column(n);
        const Entry* begin = entries.data();
        const Entry* end = begin + entries.size();
        const auto from = static_cast<std::size_t>(first);
        // Each cursor starts at its column's first occupied bin at or after first; earlier entries
        // are passed over once, by binary search.
        cursors.push_back(
            {std::lower_bound(begin, end, from,
                              [](const Entry& e, std::size_t bin) { return e.bin < bin; }),
             end});
    }

    // One matrix for all bins: every element is overwritten each bin, so it needs no clearing.
    qvrt::Matrix grid(layout.elecy, layout.elecx);
    // Bins in a column ascend and k rises by one, so a cursor moves only when its bin equals k;
    // with entries for bins 5 and 8 and first 4, bins 4, 6 and 7 take nothing, 5 and 8 take their
    // counts.
    for (auto k = static_cast<std::size_t>(first); k <= static_cast<std::size_t>(last); ++k) {
        for (std::size_t i = 1; i <= layout.elecy; ++i) {
            for (std::size_t j = 1; j <= layout.elecx; ++j) {
                const std::size_t firstColumn = layout.firstColumn(i, j);
                double sum = 0.0;
                for (std::size_t n = firstColumn; n < firstColumn + layout.UnitsPerElectrode; ++n) {
                    Cursor& cur = cursors[n - 1];
                    if (cur.at != cur.end && cur.at->bin == k) {
                        sum += cur.at->count;
                        ++cur.at;
                    }
                }
                grid.at(i, j) = sum;
            }
        }
        // visit receives the same matrix every time, refilled for the next bin; a visitor that
        // keeps a grid must copy it, as ElectrodeGrid does.
        visit(k, grid);
    }
}

qvrt::Matrix LineTotals(const CountMatrix& counts, const ElectrodeLayout& layout, long long first,
                        long long last, GridLines lines) {
    if (last < first) return {};
    CheckBinRange(counts, layout, first, last);
    const std::size_t width = lines == GridLines::Columns ? layout.elecx : layout.elecy;
    // Rows run from 1 to last, not from first, so bin k is row k and rows before first stay zero;
    // RunArrayActivity cuts the window out with rowRange.
    qvrt::Matrix totals(static_cast<std::size_t>(last), width);
    const auto from = static_cast<std::size_t>(first);
    const auto to = static_cast<std::size_t>(last);
    for (std::size_t i = 1; i <= layout.elecy; ++i)
        for (std::size_t j = 1; j <= layout.elecx; ++j) {
            // Column mode adds electrode (i, j) into line j, row mode into line i: on a 3 x 2 grid
            // electrode (2, 3) feeds column 3 or row 2.
            const std::size_t line = lines == GridLines::Columns ? j : i;
            const std::size_t firstColumn = layout.firstColumn(i, j);
            for (std::size_t n = firstColumn; n < firstColumn + layout.UnitsPerElectrode; ++n) {
                const auto entries = counts.column(n);
                auto at = std::lower_bound(
                    entries.begin(), entries.end(), from,
                    [](const CountMatrix::Entry& e, std::size_t bin) { return e.bin < bin; });
                // Stops at the first entry past last, since entries ascend; each entry in the
                // window is added exactly once.
                for (; at != entries.end() && at->bin <= to; ++at)
                    totals.at(at->bin, line) += at->count;
            }
        }
    return totals;
}

} // namespace quorvex::activity
