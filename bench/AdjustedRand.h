#pragma once

// Agreement of two partitions of the same items, corrected for chance (Hubert and Arabie's
// adjusted Rand index): 1 when they are the same partition whatever the labels, about 0 when
// one is as good as a random split with the same class sizes, below 0 when worse. The plain
// share of agreeing pairs is no good as a score of k-means classes: four random classes of
// forty units already agree with four planted types on about 65 % of the pairs.

#include <cstddef>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvex::bench {

template <typename A, typename B>
double AdjustedRandIndex(const std::vector<A>& a, const std::vector<B>& b) {
    if (a.size() != b.size())
        throw std::invalid_argument("the two partitions label different numbers of items");
    auto pairs = [](double n) { return n * (n - 1.0) / 2.0; };
    std::map<std::pair<A, B>, double> both;
    std::map<A, double> inA;
    std::map<B, double> inB;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both[{a[i], b[i]}] += 1.0;
        inA[a[i]] += 1.0;
        inB[b[i]] += 1.0;
    }
    double together = 0.0, togetherA = 0.0, togetherB = 0.0;
    for (const auto& [labels, n] : both)
        together += pairs(n);
    for (const auto& [label, n] : inA)
        togetherA += pairs(n);
    for (const auto& [label, n] : inB)
        togetherB += pairs(n);
    const double all = pairs(static_cast<double>(a.size()));
    if (all == 0.0) return 1.0; // fewer than two items: nothing to disagree on
    const double expected = togetherA * togetherB / all;
    const double most = (togetherA + togetherB) / 2.0;
    // The bound meets the chance level only when both partitions are all one class or all
    // single items, i.e. the same partition.
    if (most == expected) return 1.0;
    return (together - expected) / (most - expected);
}

} // namespace quorvex::bench
