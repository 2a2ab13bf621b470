/*
 * Counts the non-NaN values of a matrix into bins given by their centres or their edges, one count
 * per centre or edge, shaped like it. Both use upper_bound, so centres and edges must ascend.
 */
#include "qvrt/Histogram.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qvrt {

namespace {

Matrix shapedLike(const Matrix& model) {
    return Matrix(model.rows(), model.cols());
}

} // namespace

Matrix histogramByCentres(const Matrix& values, const Matrix& centres) {
    Matrix counts = shapedLike(centres);
    if (centres.empty()) return counts;
    std::vector<double> inner; // edges between neighbouring bins
    inner.reserve(centres.numel());
    // Each inner edge is the midpoint of two neighbouring centres, so centres [1 2 4] give [1.5
    // 3]. No value is dropped: values below 1.5 count in bin 1 and values above 3 in bin 3.
    for (std::size_t k = 1; k < centres.numel(); ++k)
        inner.push_back(centres(k) + (centres(k + 1) - centres(k)) / 2.0);
    for (double x : values) {
        if (std::isnan(x)) continue;
        // Index of the first edge above x is the 0-based bin; ties go up (upper_bound).
        const auto bin = std::upper_bound(inner.begin(), inner.end(), x) - inner.begin();
        counts.at(std::size_t(bin) + 1) += 1.0;
    }
    return counts;
}

Matrix histogramByEdges(const Matrix& values, const Matrix& edges) {
    Matrix counts = shapedLike(edges);
    if (edges.empty()) return counts;
    const std::vector<double>& e = edges.values();
    for (double x : values) {
        if (std::isnan(x) || x < e.front() || x > e.back()) continue;
        // Only a value equal to the last edge lands in the last count; otherwise count k holds
        // edges(k) <= x < edges(k+1).
        if (x == e.back()) {
            counts.at(e.size()) += 1.0;
            continue;
        }
        const auto bin = std::upper_bound(e.begin(), e.end(), x) - e.begin();
        counts.at(std::size_t(bin)) += 1.0;
    }
    return counts;
}

} // namespace qvrt
