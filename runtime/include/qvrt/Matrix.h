#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <utility>
#include <vector>

namespace qvrt {

// A matrix of doubles as the analysis programs use it: 1-based (row, column) indices,
// column-major storage, and growth with zero fill when a write lands beyond the current size.
// Reads beyond the size are errors (RuntimeError), as they would hide a bug in a routine.
class Matrix {
public:
    Matrix() = default;
    Matrix(std::size_t rows, std::size_t cols, double fill = 0.0);
    // A 1 x 1 matrix, so scalars pass wherever a matrix is expected.
    Matrix(double value); // NOLINT(google-explicit-constructor)
    // Row by row, as a literal reads: {{1, 2}, {3, 4}}.
    Matrix(std::initializer_list<std::initializer_list<double>> rows);

    static Matrix zeros(std::size_t rows, std::size_t cols) { return Matrix(rows, cols); }
    static Matrix ones(std::size_t rows, std::size_t cols) { return Matrix(rows, cols, 1.0); }
    static Matrix rowVector(std::vector<double> values);
    static Matrix columnVector(std::vector<double> values);

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    std::size_t numel() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    bool isScalar() const { return rows_ == 1 && cols_ == 1; }
    bool isVector() const { return rows_ == 1 || cols_ == 1; }
    // Size as a 1 x 2 row [rows cols], the form the programs echo.
    Matrix size() const;

    // Checked reads.
    double operator()(std::size_t row, std::size_t col) const;
    double operator()(std::size_t index) const; // linear, column-major
    // Write access; grows the matrix with zero fill when (row, col) lies outside it.
    double& at(std::size_t row, std::size_t col);
    // Linear write access. An empty matrix or a row grows along the row, a column along the
    // column; a full matrix cannot grow by a linear index.
    double& at(std::size_t index);
    // The value of a 1 x 1 matrix.
    double value() const;

    // Grows (never shrinks) to at least rows x cols, zero-filling the new cells.
    void growTo(std::size_t rows, std::size_t cols);
    void resize(std::size_t rows, std::size_t cols);

    Matrix column(std::size_t col) const;
    Matrix row(std::size_t row) const;
    // Inclusive 1-based ranges; an empty range (last < first) gives an empty matrix.
    Matrix rowRange(std::size_t first, std::size_t last) const;
    Matrix columnRange(std::size_t first, std::size_t last) const;
    // Writes the elements of a vector into column col from row 1 down (growing as needed).
    void setColumn(std::size_t col, const Matrix& values);
    void setRow(std::size_t row, const Matrix& values);
    void removeColumn(std::size_t col);
    void removeElement(std::size_t index); // for vectors
    // Appends one value at the end of a vector (an empty matrix becomes a row).
    void append(double value);

    Matrix transpose() const;
    Matrix map(const std::function<double(double)>& f) const;

    const std::vector<double>& values() const { return data_; }
    // The values in column-major order, taken out of a matrix that is no longer needed.
    std::vector<double> takeValues() && { return std::move(data_); }
    std::vector<double>::const_iterator begin() const { return data_.begin(); }
    std::vector<double>::const_iterator end() const { return data_.end(); }

    Matrix& operator+=(const Matrix& other);
    Matrix& operator-=(const Matrix& other);
    Matrix& operator*=(double factor);
    Matrix& operator/=(double divisor);

    bool operator==(const Matrix& other) const = default;

private:
    std::size_t offset(std::size_t row, std::size_t col) const {
        return (col - 1) * rows_ + row - 1;
    }

    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<double> data_;
};

// Element-wise arithmetic. A 1 x 1 operand is applied to every element of the other one;
// otherwise the sizes must agree.
Matrix operator+(const Matrix& a, const Matrix& b);
Matrix operator-(const Matrix& a, const Matrix& b);
Matrix operator-(const Matrix& a);
Matrix times(const Matrix& a, const Matrix& b);  // element-wise
Matrix divide(const Matrix& a, const Matrix& b); // element-wise
Matrix operator*(const Matrix& a, double factor);
Matrix operator*(double factor, const Matrix& a);
Matrix operator/(const Matrix& a, double divisor);
// Matrix product.
Matrix matmul(const Matrix& a, const Matrix& b);

Matrix abs(const Matrix& m);
Matrix sqrt(const Matrix& m);
Matrix floor(const Matrix& m);
Matrix ceil(const Matrix& m);

// Sum of a vector's elements, or the row of column sums of a matrix.
Matrix sum(const Matrix& m);
double sumAll(const Matrix& m);

// Side by side / one on top of the other; an empty operand is skipped.
Matrix hcat(const Matrix& left, const Matrix& right);
Matrix vcat(const Matrix& top, const Matrix& bottom);

// Readable output for diagnostics and test failures: "[1 2; 3 4]".
std::ostream& operator<<(std::ostream& out, const Matrix& m);

// 1-based linear indices of the non-zero elements, as a row (a column for a column input).
Matrix find(const Matrix& m);

} // namespace qvrt
