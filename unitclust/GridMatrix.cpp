/*
 * Holds a matrix of doubles with 1-based, column-major positions. set grows it, zero-filled, to
 * the largest row and column written. at reads any position beyond it as 0.
 */
#include "GridMatrix.h"

#include <stdexcept>

namespace quorvex::unitclust {

GridMatrix::GridMatrix(int rows, int cols) {
    if (rows < 0 || cols < 0) throw std::invalid_argument("GridMatrix: negative size");
    rows_ = rows;
    cols_ = cols;
    values_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0);
}

double GridMatrix::at(int row, int col) const {
    if (row < 1 || col < 1 || row > rows_ || col > cols_) return 0.0;
    return values_[static_cast<std::size_t>(col - 1) * rows_ + (row - 1)];
}

void GridMatrix::set(int row, int col, double value) {
    if (row < 1 || col < 1) throw std::out_of_range("GridMatrix: positions start at 1");
    if (row > rows_ || col > cols_) {
        const int newRows = row > rows_ ? row : rows_;
        const int newCols = col > cols_ ? col : cols_;
        std::vector<double> grown(static_cast<std::size_t>(newRows) * newCols, 0.0);
        // The row count is the column stride, so growing the rows moves every entry: when a 2 x 2
        // matrix grows to 3 x 2, entry (2, 2) moves from index 3 to index 4.
        for (int c = 0; c < cols_; ++c)
            for (int r = 0; r < rows_; ++r)
                grown[static_cast<std::size_t>(c) * newRows + r] =
                    values_[static_cast<std::size_t>(c) * rows_ + r];
        values_ = std::move(grown);
        rows_ = newRows;
        cols_ = newCols;
    }
    values_[static_cast<std::size_t>(col - 1) * rows_ + (row - 1)] = value;
}

} // namespace quorvex::unitclust
