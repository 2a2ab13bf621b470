#pragma once

#include "CountMatrix.h"

#include "qvrt/Matrix.h"

#include <cstddef>

namespace quorvex::activity {

// Number of bins the count starts with: ceil(binFinal), none for a binFinal of 0 or below.
std::size_t CountRows(double binFinal);

// Counts the spikes of every unit column of matOrig in consecutive bins of width bin.
// Bin k runs from (k - 1) * bin (exclusive) to k * bin (inclusive), tested against the
// product k * bin. Within a column the bin index starts at 1 and only moves forward: every
// non-zero time goes into the smallest bin not below the current one whose upper edge reaches
// it, so a time smaller than the current bin (unsorted or negative times) counts in the current
// bin. Zeros are empty cells and never counted; a column whose elements sum to zero is skipped
// whole. The result has ceil(binFinal) rows, more when a time lies beyond that.
//
// A bin of 0 or less and a time that is not a number or +Inf cannot be placed in any bin;
// both are errors (RuntimeError).
CountMatrix cuenta(const qvrt::Matrix& matOrig, double bin, double binFinal);

} // namespace quorvex::activity
