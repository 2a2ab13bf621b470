#pragma once

#include <utility>
#include <vector>

namespace qvrt {

// Automatic axis limits and ticks. Tick steps are 1, 2 or 5 times a power of ten, chosen to
// give about five intervals over the span; limits in automatic mode are the data extent
// widened outwards to whole steps. The ticks are exact decimal multiples of the step (0.3,
// not 0.30000000000000004), so code that keeps only the whole-numbered ticks sees clean
// values.
class TickLayout {
public:
    static double niceStep(double span);
    static std::vector<double> ticks(double low, double high);
    // The automatic ticks, then ever coarser ones (the next of 1, 2, 5 times a power of ten
    // each time) down to the first that has at most two ticks: for a box too small to label
    // the automatic ones. Empty when ticks() is.
    static std::vector<std::vector<double>> tickChoices(double low, double high);
    // The extent widened to whole steps; an empty extent (low == high) is widened by 1 on
    // each side first.
    static std::pair<double, double> niceLimits(double low, double high);
};

} // namespace qvrt
