#include "Cuenta.h"

#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorvex::activity {

namespace {

// Bin numbers stay exact in a double up to here; beyond it k * bin no longer steps by bin.
constexpr double kLargestBin = 9007199254740992.0; // 2^53

// The smallest bin above k whose upper edge k' * bin reaches t (t > k * bin on entry).
// Stepping one bin at a time would cost a step per empty bin; the quotient jumps straight to
// the neighbourhood, and the product test then settles the exact bin, so a time equal to
// k' * bin still lands in k' whatever the rounding of t / bin.
double NextBin(double t, double bin, double k) {
    if (std::isnan(t) || t == INFINITY)
        throw qvrt::RuntimeError("The spike time " + qvrt::shortestText(t) +
                                 " cannot be placed in any bin.");
    double next = std::ceil(t / bin);
    if (!(next < kLargestBin))
        throw qvrt::RuntimeError("The spike time " + qvrt::shortestText(t) + " lies beyond " +
                                 "the last bin that can be counted with a bin of " +
                                 qvrt::shortestText(bin) + ".");
    if (next <= k) next = k + 1;
    while (next > k + 1 && t <= (next - 1) * bin)
        --next;
    while (t > next * bin)
        ++next;
    return next;
}

} // namespace

std::size_t CountRows(double binFinal) {
    const double fin = std::ceil(binFinal);
    if (!(fin > 0)) return 0;
    if (!(fin < kLargestBin))
        throw qvrt::RuntimeError("The last spike lies " + qvrt::shortestText(binFinal) +
                                 " bins away: too many bins to count.");
    return static_cast<std::size_t>(fin);
}

CountMatrix cuenta(const qvrt::Matrix& matOrig, double bin, double binFinal) {
    if (!(bin > 0))
        throw qvrt::RuntimeError("The bin width must be greater than 0, not " +
                                 qvrt::shortestText(bin) + ".");
    const std::size_t r = matOrig.rows();
    const std::size_t c = matOrig.cols();
    CountMatrix counts(CountRows(binFinal), c);
    const double* data = matOrig.values().data();
    // Every spike makes at most one entry.
    counts.reserve(static_cast<std::size_t>(
        std::count_if(data, data + r * c, [](double t) { return t != 0.0; })));
    for (std::size_t i = 1; i <= c; ++i) {
        const double* col = data + (i - 1) * r;
        double total = 0.0;
        for (std::size_t j = 0; j < r; ++j)
            total += col[j];
        if (total == 0.0) continue;
        double k = 1.0;
        for (std::size_t j = 0; j < r; ++j) {
            const double t = col[j];
            if (!(t <= k * bin)) k = NextBin(t, bin, k);
            if (t != 0.0) counts.addSpike(static_cast<std::size_t>(k), i);
        }
    }
    return counts;
}

} // namespace quorvex::activity
