#pragma once

#include "qvrt/Matrix.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvex::activity {

// Spike counts per bin (row) and unit column, stored column by column as the bins that hold
// at least one spike.
//
// At full scale (bin 0.01 s over some 500 s, 600 unit columns) the counts as a dense matrix of
// reals would take 50,000 x 600 x 8 bytes = 240 MB, almost all of it zeros: a unit fires in a
// few thousand bins at most. Kept sparse, the matrix costs one entry per occupied (bin, column)
// pair, never more than the number of spikes, and reads back the same counts as the dense one.
class CountMatrix {
public:
    struct Entry {
        std::size_t bin; // 1-based row
        std::uint32_t count;
    };

    CountMatrix() = default;
    CountMatrix(std::size_t rows, std::size_t cols);

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    // The 1 x 2 row [rows cols] the programs echo.
    qvrt::Matrix size() const;

    // Count of bin k in unit column n, both 1-based; an element outside the matrix is an
    // error (RuntimeError), as reading it from the dense matrix would be.
    double operator()(std::size_t k, std::size_t n) const;

    // The occupied bins of column n (1-based), ascending.
    std::span<const Entry> column(std::size_t n) const;

    // Building, column by column from 1 to cols() and within a column in ascending bins:
    // adds one spike to bin k of column n. A bin beyond rows() grows the matrix, as a
    // zero-filled matrix would grow.
    void addSpike(std::size_t k, std::size_t n);

    // Room for this many entries: a builder that knows how many spikes it will add grows the
    // store once, instead of through copies of itself that each touch fresh memory.
    void reserve(std::size_t entries) { entries_.reserve(entries); }

    // The dense matrix, for small cases and for checks.
    qvrt::Matrix toMatrix() const;

private:
    void finishColumnsBefore(std::size_t n);

    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<Entry> entries_;
    // Column n's entries are entries_[start_[n - 1], start_[n]); columns not yet built have
    // no start of their own and read as empty.
    std::vector<std::size_t> start_{0};
};

} // namespace quorvex::activity
