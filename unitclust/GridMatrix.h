#pragma once

#include <vector>

namespace quorvex::unitclust {

// A matrix that starts empty and grows, zero-filled, to fit whatever is stored in it. The
// class map is never padded out to the full electrode grid, so its size tells how far the
// placed units reach. Positions are 1-based (grid row, grid column); storage is column-major.
class GridMatrix {
public:
    GridMatrix() = default;
    GridMatrix(int rows, int cols);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool empty() const { return rows_ == 0 || cols_ == 0; }

    // 0 for a position outside the matrix.
    double at(int row, int col) const;
    // Grows the matrix when (row, col) lies beyond it. row and col must be at least 1.
    void set(int row, int col, double value);

    // Column-major: (row, col) is values()[(col - 1) * rows() + (row - 1)].
    const std::vector<double>& values() const { return values_; }

private:
    int rows_ = 0;
    int cols_ = 0;
    std::vector<double> values_;
};

} // namespace quorvex::unitclust
