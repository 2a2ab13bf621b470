/*
 * Implements a dense double matrix stored column-major with 1-based indices, in which any shape
 * with a zero dimension becomes 0x0. Reads through operator() are bounds-checked and never change
 * the matrix. Writes through at, setRow, setColumn and append grow it as needed, and resize fills
 * the new elements with zeros. The elementwise operators go through combine, which applies a
 * scalar to every element of a matrix, and the free functions return new matrices rather than
 * changing their arguments.
 */
#include "qvrt/Matrix.h"

#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>

namespace qvrt {

namespace {

std::string sizeText(std::size_t rows, std::size_t cols) {
    return std::to_string(rows) + "x" + std::to_string(cols);
}

[[noreturn]] void indexError(std::size_t row, std::size_t col, std::size_t rows, std::size_t cols) {
    throw RuntimeError("Index (" + std::to_string(row) + "," + std::to_string(col) +
                       ") exceeds matrix dimensions " + sizeText(rows, cols) + ".");
}

// When exactly one side is 1x1, it is applied to every element of the other, and the result takes
// that side's shape. Two scalars, or two same-shaped matrices, pair element by element; what names
// the operator in the shape error.
Matrix combine(const Matrix& a, const Matrix& b, double (*op)(double, double), const char* what) {
    if (a.isScalar() && !b.isScalar()) {
        Matrix out(b.rows(), b.cols());
        for (std::size_t k = 1; k <= b.numel(); ++k)
            out.at(k) = op(a.value(), b(k));
        return out;
    }
    if (b.isScalar() && !a.isScalar()) {
        Matrix out(a.rows(), a.cols());
        for (std::size_t k = 1; k <= a.numel(); ++k)
            out.at(k) = op(a(k), b.value());
        return out;
    }
    if (a.rows() != b.rows() || a.cols() != b.cols())
        throw RuntimeError(std::string("Matrix dimensions must agree for ") + what + ": " +
                           sizeText(a.rows(), a.cols()) + " and " + sizeText(b.rows(), b.cols()) +
                           ".");
    Matrix out(a.rows(), a.cols());
    for (std::size_t k = 1; k <= a.numel(); ++k)
        out.at(k) = op(a(k), b(k));
    return out;
}

} // namespace

Matrix::Matrix(std::size_t rows, std::size_t cols, double fill)
    : rows_(rows), cols_(cols), data_(rows * cols, fill) {
    // Normalises every empty shape, so Matrix(3, 0) ends up with rows() and cols() both 0.
    if (rows == 0 || cols == 0) rows_ = cols_ = 0, data_.clear();
}

Matrix::Matrix(double value) : rows_(1), cols_(1), data_{value} {}

// Fills element by element through at, so short rows are padded with zeros: {{1, 2}, {3}} gives a
// 2x2 matrix whose (2,2) element is 0.
Matrix::Matrix(std::initializer_list<std::initializer_list<double>> rows) {
    std::size_t r = 0;
    for (const auto& line : rows) {
        ++r;
        std::size_t c = 0;
        for (double v : line)
            at(r, ++c) = v;
    }
}

Matrix Matrix::rowVector(std::vector<double> values) {
    // Takes the values as they are: a zero-filled matrix overwritten by them would touch
    // every element twice, which shows on the largest spike files.
    Matrix m;
    // An empty vector yields 0x0, the same rule the constructor applies.
    m.rows_ = values.empty() ? 0 : 1;
    m.cols_ = values.size();
    m.data_ = std::move(values);
    return m;
}

Matrix Matrix::columnVector(std::vector<double> values) {
    Matrix m;
    m.rows_ = values.size();
    m.cols_ = values.empty() ? 0 : 1;
    m.data_ = std::move(values);
    return m;
}

Matrix Matrix::size() const {
    return Matrix::rowVector({double(rows_), double(cols_)});
}

double Matrix::operator()(std::size_t row, std::size_t col) const {
    if (row < 1 || col < 1 || row > rows_ || col > cols_) indexError(row, col, rows_, cols_);
    return data_[offset(row, col)];
}

double Matrix::operator()(std::size_t index) const {
    if (index < 1 || index > data_.size())
        throw RuntimeError("Index " + std::to_string(index) + " exceeds matrix dimensions " +
                           sizeText(rows_, cols_) + ".");
    return data_[index - 1];
}

// Writes past the edge grow the matrix instead of failing: at(3, 1) on a 2x2 matrix makes it 3x2,
// with the new elements zero.
double& Matrix::at(std::size_t row, std::size_t col) {
    if (row < 1 || col < 1)
        throw RuntimeError("Index (" + std::to_string(row) + "," + std::to_string(col) +
                           ") must be a positive integer.");
    growTo(row, col);
    return data_[offset(row, col)];
}

double& Matrix::at(std::size_t index) {
    if (index < 1) throw RuntimeError("Index 0 must be a positive integer.");
    if (index <= data_.size()) return data_[index - 1];
    // Only vector-like shapes can grow by a linear index. An empty or 1x1 matrix grows as a row,
    // so at(3) on a scalar gives a 1x3 matrix whose element 2 is 0.
    if (empty() || rows_ == 1) return at(1, index);
    if (cols_ == 1) return at(index, 1);
    throw RuntimeError("Linear index " + std::to_string(index) + " cannot grow a " +
                       sizeText(rows_, cols_) + " matrix.");
}

double Matrix::value() const {
    if (!isScalar())
        throw RuntimeError("Expected a scalar, got a " + sizeText(rows_, cols_) + " matrix.");
    return data_.front();
}

void Matrix::growTo(std::size_t rows, std::size_t cols) {
    // Never shrinks: each dimension rises only to the larger of the request and the current size.
    resize(std::max(rows, rows_), std::max(cols, cols_));
}

void Matrix::resize(std::size_t rows, std::size_t cols) {
    if (rows == rows_ && cols == cols_) return;
    // A zero dimension empties the whole matrix, as the constructor does, rather than leaving an
    // Nx0 shape.
    if (rows == 0 || cols == 0) {
        *this = Matrix();
        return;
    }
    if (rows == rows_) {
        // Column-major: adding or dropping whole columns keeps the existing layout.
        data_.resize(rows * cols, 0.0);
        cols_ = cols;
        return;
    }
    // A change of row count moves every column, so the overlapping top-left block is copied column
    // by column into a zero-filled buffer. Going from 2x2 to 3x2 puts column 2 at offsets 3 and 4.
    std::vector<double> grown(rows * cols, 0.0);
    const std::size_t keepRows = std::min(rows, rows_);
    const std::size_t keepCols = std::min(cols, cols_);
    for (std::size_t c = 0; c < keepCols; ++c)
        std::copy_n(data_.begin() + std::ptrdiff_t(c * rows_), keepRows,
                    grown.begin() + std::ptrdiff_t(c * rows));
    data_ = std::move(grown);
    rows_ = rows;
    cols_ = cols;
}

Matrix Matrix::column(std::size_t col) const {
    return columnRange(col, col);
}

Matrix Matrix::row(std::size_t row) const {
    return rowRange(row, row);
}

Matrix Matrix::rowRange(std::size_t first, std::size_t last) const {
    if (last < first) return {};
    // The error names the end that is out of range: first if it is below 1, last otherwise.
    if (first < 1 || last > rows_) indexError(first < 1 ? first : last, 1, rows_, cols_);
    Matrix out(last - first + 1, cols_);
    for (std::size_t c = 1; c <= cols_; ++c)
        for (std::size_t r = first; r <= last; ++r)
            out.data_[out.offset(r - first + 1, c)] = data_[offset(r, c)];
    return out;
}

Matrix Matrix::columnRange(std::size_t first, std::size_t last) const {
    if (last < first) return {};
    if (first < 1 || last > cols_) indexError(1, first < 1 ? first : last, rows_, cols_);
    Matrix out(rows_, last - first + 1);
    // A range of whole columns is one contiguous stretch in column-major storage, so a single copy
    // is enough.
    std::copy(data_.begin() + std::ptrdiff_t((first - 1) * rows_),
              data_.begin() + std::ptrdiff_t(last * rows_), out.data_.begin());
    return out;
}

void Matrix::setColumn(std::size_t col, const Matrix& values) {
    if (values.empty()) return;
    // values is read as a flat list whatever its shape. The matrix grows to fit it, and rows past
    // its length keep their old contents.
    growTo(values.numel(), col);
    std::copy(values.data_.begin(), values.data_.end(),
              data_.begin() + std::ptrdiff_t((col - 1) * rows_));
}

void Matrix::setRow(std::size_t row, const Matrix& values) {
    if (values.empty()) return;
    // As in setColumn, the matrix grows to fit, and columns past the length of values keep their
    // old contents.
    growTo(row, values.numel());
    for (std::size_t c = 1; c <= values.numel(); ++c)
        data_[offset(row, c)] = values.data_[c - 1];
}

void Matrix::removeColumn(std::size_t col) {
    if (col < 1 || col > cols_) indexError(1, col, rows_, cols_);
    data_.erase(data_.begin() + std::ptrdiff_t((col - 1) * rows_),
                data_.begin() + std::ptrdiff_t(col * rows_));
    // Dropping the only column leaves 0x0 rather than Nx0.
    if (--cols_ == 0) rows_ = 0;
}

void Matrix::removeElement(std::size_t index) {
    if (!isVector()) throw RuntimeError("Removing one element needs a vector.");
    if (index < 1 || index > data_.size())
        throw RuntimeError("Index " + std::to_string(index) + " exceeds vector length " +
                           std::to_string(data_.size()) + ".");
    data_.erase(data_.begin() + std::ptrdiff_t(index - 1));
    // Removing the last element leaves 0x0; otherwise a row vector loses a column and any other
    // vector loses a row.
    if (data_.empty())
        rows_ = cols_ = 0;
    else if (rows_ == 1)
        --cols_;
    else
        --rows_;
}

void Matrix::append(double value) {
    // Growth follows at(index): an empty matrix becomes 1x1, a row vector or scalar gains a
    // column, a column vector gains a row, and any other shape throws.
    at(numel() + 1) = value;
}

Matrix Matrix::transpose() const {
    Matrix out(cols_, rows_);
    for (std::size_t c = 1; c <= cols_; ++c)
        for (std::size_t r = 1; r <= rows_; ++r)
            out.data_[out.offset(c, r)] = data_[offset(r, c)];
    return out;
}

Matrix Matrix::map(const std::function<double(double)>& f) const {
    Matrix out = *this;
    for (double& v : out.data_)
        v = f(v);
    return out;
}

Matrix& Matrix::operator+=(const Matrix& other) {
    // Goes through combine, so a 1x1 left side takes the other operand's shape: a scalar += [1 2]
    // becomes a 1x2 matrix.
    return *this = *this + other;
}

Matrix& Matrix::operator-=(const Matrix& other) {
    return *this = *this - other;
}

Matrix& Matrix::operator*=(double factor) {
    for (double& v : data_)
        v *= factor;
    return *this;
}

Matrix& Matrix::operator/=(double divisor) {
    for (double& v : data_)
        v /= divisor;
    return *this;
}

Matrix operator+(const Matrix& a, const Matrix& b) {
    return combine(
        a, b, [](double x, double y) { return x + y; }, "+");
}

Matrix operator-(const Matrix& a, const Matrix& b) {
    return combine(
        a, b, [](double x, double y) { return x - y; }, "-");
}

Matrix operator-(const Matrix& a) {
    return a.map([](double x) { return -x; });
}

Matrix times(const Matrix& a, const Matrix& b) {
    return combine(
        a, b, [](double x, double y) { return x * y; }, ".*");
}

Matrix divide(const Matrix& a, const Matrix& b) {
    return combine(
        a, b, [](double x, double y) { return x / y; }, "./");
}

Matrix operator*(const Matrix& a, double factor) {
    Matrix out = a;
    return out *= factor;
}

Matrix operator*(double factor, const Matrix& a) {
    return a * factor;
}

Matrix operator/(const Matrix& a, double divisor) {
    Matrix out = a;
    return out /= divisor;
}

Matrix matmul(const Matrix& a, const Matrix& b) {
    // A 1x1 operand on either side scales the other, so a scalar times any matrix needs no
    // dimension match.
    if (a.isScalar()) return b * a.value();
    if (b.isScalar()) return a * b.value();
    if (a.cols() != b.rows())
        throw RuntimeError("Inner matrix dimensions must agree: " + sizeText(a.rows(), a.cols()) +
                           " * " + sizeText(b.rows(), b.cols()) + ".");
    Matrix out(a.rows(), b.cols());
    const auto& av = a.values();
    const auto& bv = b.values();
    // Loops j, k, i so that the innermost step walks one column of a and of out, which are
    // contiguous in column-major storage. out is sized up front, so at never grows it here.
    for (std::size_t j = 0; j < b.cols(); ++j)
        for (std::size_t k = 0; k < a.cols(); ++k) {
            const double bkj = bv[j * b.rows() + k];
            for (std::size_t i = 0; i < a.rows(); ++i)
                out.at(i + 1, j + 1) += av[k * a.rows() + i] * bkj;
        }
    return out;
}

Matrix abs(const Matrix& m) {
    return m.map([](double x) { return std::fabs(x); });
}

Matrix sqrt(const Matrix& m) {
    return m.map([](double x) { return std::sqrt(x); });
}

Matrix floor(const Matrix& m) {
    return m.map([](double x) { return std::floor(x); });
}

Matrix ceil(const Matrix& m) {
    return m.map([](double x) { return std::ceil(x); });
}

Matrix sum(const Matrix& m) {
    // An empty matrix sums to scalar 0, a row or column vector to its total, and anything else to
    // a row of column sums: [1 2; 3 4] gives [4 6].
    if (m.empty()) return Matrix(0.0);
    if (m.isVector()) return Matrix(sumAll(m));
    Matrix out(1, m.cols());
    for (std::size_t c = 1; c <= m.cols(); ++c) {
        double s = 0.0;
        for (std::size_t r = 1; r <= m.rows(); ++r)
            s += m(r, c);
        out.at(1, c) = s;
    }
    return out;
}

double sumAll(const Matrix& m) {
    double s = 0.0;
    for (double v : m)
        s += v;
    return s;
}

Matrix hcat(const Matrix& left, const Matrix& right) {
    // An empty side returns the other unchanged, so no row check applies to it.
    if (left.empty()) return right;
    if (right.empty()) return left;
    if (left.rows() != right.rows())
        throw RuntimeError("Horizontal concatenation needs equal row counts.");
    Matrix out = left;
    for (std::size_t c = 1; c <= right.cols(); ++c)
        out.setColumn(left.cols() + c, right.column(c));
    return out;
}

Matrix vcat(const Matrix& top, const Matrix& bottom) {
    if (top.empty()) return bottom;
    if (bottom.empty()) return top;
    if (top.cols() != bottom.cols())
        throw RuntimeError("Vertical concatenation needs equal column counts.");
    Matrix out = top;
    // Grows once to the final size, then fills the new rows element by element.
    out.growTo(top.rows() + bottom.rows(), top.cols());
    for (std::size_t c = 1; c <= bottom.cols(); ++c)
        for (std::size_t r = 1; r <= bottom.rows(); ++r)
            out.at(top.rows() + r, c) = bottom(r, c);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Matrix& m) {
    // Separates rows with "; " and elements with spaces, giving [1 2; 3 4]; an empty matrix prints
    // [].
    out << '[';
    for (std::size_t r = 1; r <= m.rows(); ++r) {
        if (r > 1) out << "; ";
        for (std::size_t c = 1; c <= m.cols(); ++c)
            out << (c > 1 ? " " : "") << m(r, c);
    }
    return out << ']';
}

Matrix find(const Matrix& m) {
    Matrix out;
    // Collects 1-based linear indices in column-major order and counts NaN as nonzero, since NaN
    // != 0 holds; [0 5; 7 0] gives [2 3].
    for (std::size_t k = 1; k <= m.numel(); ++k)
        if (m(k) != 0.0) out.append(double(k));
    // Only a column vector input gets a column result; every other shape, including a full matrix,
    // gets a row.
    if (m.cols() == 1 && m.rows() > 1) return out.transpose();
    return out;
}

} // namespace qvrt
