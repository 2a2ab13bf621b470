/*
 * Plots pairwise STTC values against the distance between the units' electrodes on the array grid,
 * and averages them per distance. SttcAgainstDistance walks the upper triangle of the matrix and
 * takes each pair's squared distance from SquaredDistance. It marks a pair as significant when a
 * connection lists it in either order. It groups sums by exact squared distance, so the ordered
 * map yields the means in ascending distance. When no point can be made, a note says why.
 */
#include "SttcDistances.h"

#include "exchange/UnitCode.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace quorvex {

namespace {

// Squared distance in whole pitches: pairs at one distance share it exactly, so no rounding
// splits a distance's mean in two.
std::optional<long long> SquaredDistance(int codeA, int codeB, int across) {
    // Without at least one column there is no grid to place electrodes on.
    if (across < 1) return std::nullopt;
    const int a = ElectrodeOf(codeA), b = ElectrodeOf(codeB);
    // Row and column come from the electrode index. With across 8, electrodes 3 and 19 sit at (0,
    // 3) and (2, 3), a squared distance of 4.
    const long long dr = a / across - b / across;
    const long long dc = a % across - b % across;
    return dr * dr + dc * dc;
}

} // namespace

std::optional<double> ElectrodeDistance(int codeA, int codeB, int electrodesAcross) {
    const auto squared = SquaredDistance(codeA, codeB, electrodesAcross);
    if (!squared) return std::nullopt;
    return std::sqrt(static_cast<double>(*squared));
}

SttcDistancePlot SttcAgainstDistance(const bursts::SttcMatrix& matrix,
                                     const std::vector<bursts::FunctionalConnection>* connections,
                                     bool multicolumn, int electrodesAcross) {
    SttcDistancePlot plot;
    if (multicolumn) {
        plot.note = "The units of a multicolumn recording have no known electrode, so no "
                    "distance between them.";
        return plot;
    }
    // Checked here, so the dereference of SquaredDistance in the loop below never meets an empty
    // result.
    if (electrodesAcross < 1) {
        plot.note = "Electrodes X (General Settings) must be at least 1 to place the "
                    "electrodes on the grid.";
        return plot;
    }
    // Stored as given. The lookup below tries both orders, since a connection may list its units
    // either way round.
    std::set<std::pair<int, int>> significant;
    if (connections)
        for (const bursts::FunctionalConnection& c : *connections)
            if (c.significant) significant.insert({c.codeA, c.codeB});
    // Keyed by squared distance: the STTC sum and pair count for that distance, iterated in
    // ascending key order.
    std::map<long long, std::pair<double, std::size_t>> sums;
    for (std::size_t i = 0; i < matrix.size(); ++i)
        for (std::size_t j = i + 1; j < matrix.size(); ++j) {
            const std::optional<double>& value = matrix.at(i, j);
            // Pairs with an undefined STTC count toward neither the points nor the means.
            if (!value) continue;
            const int a = matrix.codes[i], b = matrix.codes[j];
            const long long squared = *SquaredDistance(a, b, electrodesAcross);
            SttcDistancePoint p;
            p.codeA = a;
            p.codeB = b;
            p.distance = std::sqrt(static_cast<double>(squared));
            p.sttc = *value;
            p.significant = significant.contains({a, b}) || significant.contains({b, a});
            plot.points.push_back(p);
            auto& sum = sums[squared];
            sum.first += *value;
            ++sum.second;
        }
    for (const auto& [squared, sum] : sums)
        plot.means.push_back({std::sqrt(static_cast<double>(squared)),
                              sum.first / static_cast<double>(sum.second), sum.second});
    // A matrix of two or more units where no pair has a defined value gets the second note.
    if (plot.points.empty())
        plot.note = matrix.size() < 2 ? "Fewer than two units with spikes: no pairs."
                                      : "No pair has a defined STTC.";
    return plot;
}

} // namespace quorvex
