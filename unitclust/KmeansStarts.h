#pragma once

#include "Kmeans.h"

#include <optional>
#include <string>

namespace quorvex::unitclust {

inline constexpr int kMaxKmeansStarts = 1000;

// The number of k-means starts: 1 (one random start) when not given, else the given text
// ($QUORVEX_KMEANS_STARTS), which must be a whole number from 1 to kMaxKmeansStarts; anything
// else throws std::invalid_argument naming the variable and the text.
int ChooseKmeansStarts(const std::optional<std::string>& given);

struct MultiStartResult {
    KmeansResult best;
    int startsRun = 0; // one-column data have a fixed start, so they run once
    int bestStart = 0; // 1-based
};

// som_kmeans from `starts` random starts, each drawn from options.randperm after the one
// before, keeping the run with the lowest error (the earliest of equal ones). One start is
// exactly one call of som_kmeans.
MultiStartResult BestOfStarts(int starts, std::string_view method, const double* data, int l,
                              int dim, int k, const KmeansOptions& options);

} // namespace quorvex::unitclust
