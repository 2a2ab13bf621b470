#pragma once

// Spike matrices and rates for the conditioned-spikes and population tests.

#include "ConditionedSpikes.h"

#include <vector>

namespace quorvex::testing {

// Columns of a spike matrix as the computations take them: index 0 unused.
inline std::vector<std::vector<double>> Columns(std::vector<std::vector<double>> columns) {
    columns.insert(columns.begin(), std::vector<double>{});
    return columns;
}

inline RateMatrix RatesOf(const DataSet& data) {
    RateMatrix rates;
    ComputeRates(data, rates);
    return rates;
}

} // namespace quorvex::testing
