#pragma once

#include "qvrt/Matrix.h"

namespace qvrt {

// The row start, start + step, start + 2*step, ... while the value does not pass end.
//
// Floating-point steps rarely divide the span exactly (0.3 / 0.1 is 2.9999999999999996), so
// the count is floor((end - start) / step + tolerance) + 1 with a tolerance of 1e-10 steps
// (relative to the quotient when it is large). A last value that overshoots end by that
// tolerance is set to end itself, so no value ever passes end: 0:0.1:0.3 has four values
// ending in exactly 0.3, 0:0.001:1 has 1001. A zero step, or a step pointing away from end,
// gives an empty matrix.
Matrix colon(double start, double step, double end);
inline Matrix colon(double start, double end) {
    return colon(start, 1.0, end);
}

// n values evenly spaced from first to last, both included; n = 1 gives last alone.
Matrix linspace(double first, double last, std::size_t n = 100);

} // namespace qvrt
