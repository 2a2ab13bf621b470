/*
 * Stores spike counts column by column as (bin, count) entries in one vector, with start_ marking
 * where each column's entries begin. addSpike builds it in order, columns ascending and bins
 * ascending within a column, growing rows_ and cols_ as spikes arrive. operator() and column read
 * the entries back, and toMatrix expands them to a dense matrix.
 */
#include "CountMatrix.h"

#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <string>

namespace quorvex::activity {

namespace {

[[noreturn]] void OutsideError(std::size_t k, std::size_t n, std::size_t rows, std::size_t cols) {
    throw qvrt::RuntimeError("Index (" + std::to_string(k) + ", " + std::to_string(n) +
                             ") lies outside the " + std::to_string(rows) + " x " +
                             std::to_string(cols) + " count matrix.");
}

} // namespace

CountMatrix::CountMatrix(std::size_t rows, std::size_t cols) : rows_(rows), cols_(cols) {}

qvrt::Matrix CountMatrix::size() const {
    return qvrt::Matrix{{static_cast<double>(rows_), static_cast<double>(cols_)}};
}

double CountMatrix::operator()(std::size_t k, std::size_t n) const {
    // Checked against the matrix size, so an unoccupied cell inside it reads 0 rather than
    // failing.
    if (k < 1 || n < 1 || k > rows_ || n > cols_) OutsideError(k, n, rows_, cols_);
    const auto entries = column(n);
    // Binary search over the ascending bins: with entries for bins 3, 5 and 9, bin 5 is found, bin
    // 4 stops at 5 and reads 0.
    const auto it = std::lower_bound(entries.begin(), entries.end(), k,
                                     [](const Entry& e, std::size_t bin) { return e.bin < bin; });
    return it != entries.end() && it->bin == k ? it->count : 0.0;
}

std::span<const CountMatrix::Entry> CountMatrix::column(std::size_t n) const {
    if (n < 1 || n > cols_) OutsideError(1, n, rows_, cols_);
    // A column within cols_ that addSpike never reached has no end offset and reads empty; a
    // 10-column matrix built only up to column 2 has three offsets.
    if (n >= start_.size()) return {};
    return {entries_.data() + start_[n - 1], entries_.data() + start_[n]};
}

void CountMatrix::finishColumnsBefore(std::size_t n) {
    // Columns between the last one built and n hold nothing.
    while (start_.size() < n)
        start_.push_back(entries_.size());
}

void CountMatrix::addSpike(std::size_t k, std::size_t n) {
    if (k < 1 || n < 1) OutsideError(k, n, rows_, cols_);
    // Returning to an earlier column is refused: after column 4 is built start_ holds five
    // offsets, and a spike for column 3 throws.
    if (n + 1 < start_.size())
        throw qvrt::RuntimeError("Count matrix columns are built in ascending order.");
    finishColumnsBefore(n);
    // The first spike of column n opens it at the current end of entries_.
    if (start_.size() == n) start_.push_back(entries_.size());
    rows_ = std::max(rows_, k);
    cols_ = std::max(cols_, n);
    // A repeated bin in the same column only raises the last entry's count, keeping one entry per
    // occupied bin.
    if (entries_.size() > start_[n - 1] && entries_.back().bin == k) {
        ++entries_.back().count;
    } else {
        if (entries_.size() > start_[n - 1] && entries_.back().bin > k)
            throw qvrt::RuntimeError("Count matrix bins are built in ascending order.");
        entries_.push_back({k, 1});
    }
    // Column n's end offset is brought up to date after every spike, so column(n) reads correctly
    // at any point of building.
    start_[n] = entries_.size();
}

qvrt::Matrix CountMatrix::toMatrix() const {
    qvrt::Matrix m(rows_, cols_);
    for (std::size_t n = 1; n <= cols_; ++n)
        for (const Entry& e : column(n))
            m.at(e.bin, n) = e.count;
    return m;
}

} // namespace quorvex::activity
