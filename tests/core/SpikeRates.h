#pragma once

// Rates for the conditioned-spikes and population tests.

#include "ConditionedSpikes.h"
#include "SpikeColumns.h"

namespace quorvex::testing {

inline RateMatrix RatesOf(const DataSet& data) {
    RateMatrix rates;
    ComputeRates(data, rates);
    return rates;
}

} // namespace quorvex::testing
