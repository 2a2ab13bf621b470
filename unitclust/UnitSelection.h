#pragma once

#include <span>
#include <vector>

namespace quorvex::unitclust {

// Which units the low-count filter keeps. Indices are 0-based positions in the unit list.
struct UnitSelection {
    std::vector<int> dropped; // units with fewer than spikad spikes, ascending (echoed as "rn")
    // Every unit is below spikad (also true for an empty list). Then nothing is removed and
    // kept lists every unit; the program reports "Error, neither column has more than %d
    // spikes" and has no unit left to classify.
    bool allBelow = false;
    std::vector<int> kept; // units that stay, in their original order
};

// num holds the spike count of each unit; a unit with exactly spikad spikes stays.
UnitSelection SelectUnits(std::span<const double> num, double spikad);

// Keeps the entries of values at the kept positions, in order: the same removal for the codes,
// the counts and the spike lists. The list is taken by value so that a caller who hands it
// over (the spike lists, tens of megabytes) has its entries moved, not copied.
template <typename T>
std::vector<T> KeepSelected(std::vector<T> values, const UnitSelection& selection) {
    std::vector<T> out;
    out.reserve(selection.kept.size());
    for (const int i : selection.kept)
        out.push_back(std::move(values.at(static_cast<std::size_t>(i))));
    return out;
}

} // namespace quorvex::unitclust
