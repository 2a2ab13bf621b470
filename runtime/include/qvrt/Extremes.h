#pragma once

#include "qvrt/Matrix.h"

#include <cstddef>

namespace qvrt {

// A largest or smallest value with its 1-based position.
struct IndexedValue {
    double value;
    std::size_t index; // 0 only for an empty input
};

// Over all elements in column-major order (for a vector: its elements). Not-a-number values
// are ignored; ties give the first position; an all-NaN input gives NaN at position 1 and an
// empty input NaN at position 0.
IndexedValue maxOf(const Matrix& m);
IndexedValue minOf(const Matrix& m);

// Per column of a matrix: a row of the largest (smallest) values, same rules as above.
Matrix columnMax(const Matrix& m);
Matrix columnMin(const Matrix& m);

} // namespace qvrt
