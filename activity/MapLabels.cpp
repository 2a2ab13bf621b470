#include "MapLabels.h"

#include "qvrt/PrintFormat.h"
#include "qvrt/TickLayout.h"

#include <cmath>

namespace quorvex::activity {

namespace {

// Decimals that show every bin edge as it is: 2 for 1 s or 0.01 s, 3 for 0.005 s, up to the
// nanosecond the settings are compared on.
int DecimalsOf(double bin) {
    for (int d = 2; d < 9; ++d) {
        const double scaled = bin * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) return d;
    }
    return 9;
}

} // namespace

TimeAxisTicks BinTimeTicks(long long first, long long last, double bin) {
    TimeAxisTicks out;
    if (last < first || !(bin > 0)) return out;
    const double start = static_cast<double>(first - 1) * bin;
    const double end = static_cast<double>(last) * bin;
    for (const double t : qvrt::TickLayout::ticks(start, end)) {
        out.positions.push_back(t / bin - static_cast<double>(first) + 1.5);
        out.labels.push_back(qvrt::shortestText(t));
    }
    return out;
}

std::string FrameTitle(long long k, double bin) {
    const int decimals = DecimalsOf(bin);
    const std::string format = "%." + std::to_string(decimals) + "f";
    // An en dash in UTF-8 between the times, which the figure's texts are read as.
    return "Frame " + std::to_string(k) + ": " +
           qvrt::format(format, static_cast<double>(k - 1) * bin) + "\xe2\x80\x93" +
           qvrt::format(format, static_cast<double>(k) * bin) + " s";
}

} // namespace quorvex::activity
