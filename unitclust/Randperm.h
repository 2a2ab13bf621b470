#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvex::unitclust {

// A random permutation of 0 .. n-1. K-means draws its starting centres (and the visiting order
// of the sequential method) from one of these, so the program can plug in the run-time's
// generator and tests can fix the permutation.
using Randperm = std::function<std::vector<int>(int n)>;

// A permutation source of its own, for benchmarks and for callers without a run-time: a
// Fisher-Yates shuffle driven by a 64-bit Mersenne twister seeded once with seed.
Randperm SeededRandperm(std::uint64_t seed);

} // namespace quorvex::unitclust
