/*
 * Builds row vectors of evenly spaced values: colon from a start, step and end, linspace from
 * endpoints and a count.
 */
#include "qvrt/Ranges.h"

#include <algorithm>
#include <cmath>

namespace qvrt {

Matrix colon(double start, double step, double end) {
    if (step == 0.0 || std::isnan(start) || std::isnan(step) || std::isnan(end)) return {};
    const double quotient = (end - start) / step;
    // A relative tolerance lets a quotient such as 2.9999999999 count as 3 steps, giving 4
    // elements.
    const double tolerance = 1e-10 * std::max(1.0, std::fabs(quotient));
    if (quotient < -tolerance || std::isinf(quotient)) return {};
    const auto count = static_cast<std::size_t>(std::floor(quotient + tolerance)) + 1;
    Matrix out(1, count);
    for (std::size_t k = 0; k < count; ++k)
        out.at(1, k + 1) = start + double(k) * step;
    double& last = out.at(1, count);
    // Rounding may carry the last element past end; it is clamped back to end.
    if ((step > 0 && last > end) || (step < 0 && last < end)) last = end;
    return out;
}

Matrix linspace(double first, double last, std::size_t n) {
    if (n == 0) return {};
    Matrix out(1, n);
    if (n == 1) {
        out.at(1, 1) = last;
        return out;
    }
    const double step = (last - first) / double(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k)
        out.at(1, k + 1) = first + double(k) * step;
    // Set directly so the final element equals last exactly, whatever rounding step carries.
    out.at(1, n) = last;
    return out;
}

} // namespace qvrt
