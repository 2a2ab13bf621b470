#include "CurveBins.h"

#include <cmath>
#include <limits>

namespace quorvex::unitclust {

double CentredBinCount(double origin, double step, double end) {
    if (!std::isfinite(origin) || !std::isfinite(step) || !std::isfinite(end) || step <= 0.0)
        return 0.0;
    const double quotient = (end - origin) / step;
    if (!(quotient > 0.0)) return 0.0;
    return std::floor(quotient + 1e-9);
}

CentredBins::CentredBins(double origin, double step, double end) {
    const double count = CentredBinCount(origin, step, end);
    if (!(count > 0.0) || count > std::numeric_limits<int>::max()) return;
    origin_ = origin;
    step_ = step;
    inverseStep_ = 1.0 / step;
    rows_ = static_cast<int>(count);
}

int CentredBins::rowOf(double v) const {
    const double q = std::floor((v - origin_) * inverseStep_ + 0.5);
    return q >= 1.0 && q <= rows_ ? static_cast<int>(q) - 1 : -1;
}

std::vector<double> CentredBins::positions() const {
    std::vector<double> x(static_cast<std::size_t>(rows_));
    for (int q = 1; q <= rows_; ++q)
        x[static_cast<std::size_t>(q) - 1] = origin_ + q * step_;
    return x;
}

void CentredBins::count(std::span<const double> values, double* counts) const {
    for (const double v : values)
        if (const int row = rowOf(v); row >= 0) counts[row] += 1.0;
}

std::vector<double> LagRows::positions(double bin) const {
    std::vector<double> x(static_cast<std::size_t>(rows()));
    for (int q = 1; q <= rows(); ++q)
        x[static_cast<std::size_t>(q) - 1] = (q - maxLag) * bin;
    return x;
}

long long LagOf(double difference, double inverseBin) {
    const double steps = std::floor(std::abs(difference) * inverseBin + 0.5);
    const auto lag = static_cast<long long>(steps);
    return difference < 0 ? -lag : lag;
}

} // namespace quorvex::unitclust
