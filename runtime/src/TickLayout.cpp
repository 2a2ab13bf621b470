/*
 * Chooses axis tick spacing from the 1, 2, 5 series. stepFor turns a span into a mantissa of 1, 2,
 * 5 or 10 times a power of ten, aiming at about five intervals. ticksOf lists that step's
 * multiples inside a range, and coarser moves one place up the series. ticks gives one layout,
 * tickChoices gives ever sparser layouts, and niceLimits widens a range outward to whole steps.
 */
#include "qvrt/TickLayout.h"

#include <cmath>

namespace qvrt {

namespace {

constexpr double TargetIntervals = 5.0;

struct Step {
    double mantissa; // 1, 2, 5 or 10
    int exponent;
    double value() const { return multiple(1.0); }
    // k * step computed so that decimal steps give the nearest double to the decimal value.
    double multiple(double k) const {
        return exponent >= 0 ? k * mantissa * std::pow(10.0, exponent)
                             : (k * mantissa) / std::pow(10.0, -exponent);
    }
};

Step stepFor(double span) {
    // Zero, negative, NaN and infinite spans all fall back to a step of 1.
    if (!(span > 0) || !std::isfinite(span)) return {1.0, 0};
    const double raw = span / TargetIntervals;
    const int exponent = int(std::floor(std::log10(raw)));
    // Example: span 13 gives raw 2.6, exponent 0 and fraction 2.6, so the mantissa is 2 and the
    // step is 2; span 0.7 gives raw 0.14, exponent -1 and fraction about 1.4, so the step is 0.1.
    const double fraction = raw / std::pow(10.0, exponent);
    double mantissa = 10.0;
    if (fraction < 1.5)
        mantissa = 1.0;
    else if (fraction < 3.0)
        mantissa = 2.0;
    else if (fraction < 7.0)
        mantissa = 5.0;
    return {mantissa, exponent};
}

Step coarser(Step step) {
    if (step.mantissa == 1.0) return {2.0, step.exponent};
    if (step.mantissa == 2.0) return {5.0, step.exponent};
    if (step.mantissa == 5.0) return {1.0, step.exponent + 1};
    return {2.0, step.exponent + 1}; // 10 is 1 of the next power
}

std::vector<double> ticksOf(double low, double high, Step step) {
    std::vector<double> out;
    const double size = step.value();
    // The 1e-9 slack, in units of steps, keeps an end that lies on a multiple but divides to a
    // hair off from being dropped.
    const double first = std::ceil(low / size - 1e-9);
    const double last = std::floor(high / size + 1e-9);
    // + 0.0 turns the -0 of a range starting at 0 into 0, which a label would show as "-0".
    for (double k = first; k <= last; ++k)
        out.push_back(step.multiple(k) + 0.0);
    return out;
}

} // namespace

double TickLayout::niceStep(double span) {
    return stepFor(span).value();
}

std::vector<double> TickLayout::ticks(double low, double high) {
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return {};
    return ticksOf(low, high, stepFor(high - low));
}

std::vector<std::vector<double>> TickLayout::tickChoices(double low, double high) {
    std::vector<std::vector<double>> out;
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return out;
    Step step = stepFor(high - low);
    // Each coarser step at least doubles; a few dozen reach any finite span.
    for (int k = 0; k < 64; ++k) {
        out.push_back(ticksOf(low, high, step));
        // The first layout is always kept, even when it already has two ticks or fewer; the loop
        // then stops at the first layout that is this sparse.
        if (out.back().size() <= 2) break;
        step = coarser(step);
    }
    return out;
}

std::pair<double, double> TickLayout::niceLimits(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) return {0.0, 1.0};
    // Equal ends would give a zero span, so they are pushed one unit apart each way.
    if (low == high) {
        low -= 1.0;
        high += 1.0;
    }
    const Step step = stepFor(high - low);
    const double size = step.value();
    // Example: 0.3 to 9.7 spans 9.4, raw 1.88, so the step is 2; floor(0.15) and ceil(4.85) give
    // limits 0 and 10.
    return {step.multiple(std::floor(low / size + 1e-9)),
            step.multiple(std::ceil(high / size - 1e-9))};
}

} // namespace qvrt
