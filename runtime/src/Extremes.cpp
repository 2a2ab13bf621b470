/*
 * Finds the largest or smallest element of a matrix with its 1-based linear index, or the extreme
 * of each column as one row, passing over NaN.
 */
#include "qvrt/Extremes.h"

#include <cmath>
#include <limits>

namespace qvrt {

namespace {

// The strict comparison keeps the first of equal extremes: the max of [NaN 3 3] is 3 at index 2.
// An empty matrix gives NaN at index 0, and an all-NaN one gives NaN at index 1.
template <typename Better> IndexedValue pick(const Matrix& m, Better better) {
    if (m.empty()) return {std::numeric_limits<double>::quiet_NaN(), 0};
    IndexedValue best{std::numeric_limits<double>::quiet_NaN(), 1};
    bool found = false;
    for (std::size_t k = 1; k <= m.numel(); ++k) {
        const double v = m(k);
        if (std::isnan(v)) continue;
        if (!found || better(v, best.value)) {
            best = {v, k};
            found = true;
        }
    }
    return best;
}

template <typename Better> Matrix perColumn(const Matrix& m, Better better) {
    Matrix out(1, m.cols());
    for (std::size_t c = 1; c <= m.cols(); ++c)
        out.at(1, c) = pick(m.column(c), better).value;
    return out;
}

bool greater(double a, double b) {
    return a > b;
}
bool less(double a, double b) {
    return a < b;
}

} // namespace

IndexedValue maxOf(const Matrix& m) {
    return pick(m, greater);
}

IndexedValue minOf(const Matrix& m) {
    return pick(m, less);
}

Matrix columnMax(const Matrix& m) {
    return perColumn(m, greater);
}

Matrix columnMin(const Matrix& m) {
    return perColumn(m, less);
}

} // namespace qvrt
