#pragma once

#include <QString>

namespace quorvex {

// The "K-Means Starts" setting: how many random starts the classification programs try,
// keeping the one with the lowest error. It is passed to them in the environment, since
// param.tvn keeps the layout every program reads, and kept in the workbench's preferences
// between runs.
inline constexpr int kDefaultKmeansStarts = 1; // a single start, as the programs always did
inline constexpr int kMaxKmeansStarts = 1000;
inline constexpr char kKmeansStartsVariable[] = "QUORVEX_KMEANS_STARTS";

// The stored value, clamped to 1 .. kMaxKmeansStarts; the default when nothing is stored.
int LoadKmeansStarts();
void SaveKmeansStarts(int starts);
// Back to the default, as if never stored.
void ForgetKmeansStarts();

} // namespace quorvex
