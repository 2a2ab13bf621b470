#pragma once

// Spike trains for the tests of network bursts and spike time tiling: times written as
// acquisition software writes them (whole ten-thousandths of a second), drawn from the raw
// output of std::mt19937_64 so that every platform builds the same trains.

#include "bursts/BurstTypes.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace quorvex::bursts::testing {

// A time of `tenThousandths` ten-thousandths of a second: the double "12.0345" reads as.
inline double At(long long tenThousandths) {
    return static_cast<double>(tenThousandths) / 10000.0;
}

// Trains of units 1, 2, ... with random intervals between minGap and maxGap ten-thousandths,
// from `start` on, each `spikes` long.
inline std::vector<UnitTrain> RandomTrains(std::uint64_t seed, int units, int spikes,
                                           long long minGap, long long maxGap,
                                           long long start = 0) {
    std::mt19937_64 engine(seed);
    std::vector<UnitTrain> trains;
    for (int u = 1; u <= units; ++u) {
        UnitTrain train{u, {}};
        long long t = start + static_cast<long long>(engine() % static_cast<std::uint64_t>(maxGap));
        for (int k = 0; k < spikes; ++k) {
            train.times.push_back(At(t));
            t += minGap +
                 static_cast<long long>(engine() % static_cast<std::uint64_t>(maxGap - minGap + 1));
        }
        trains.push_back(std::move(train));
    }
    return trains;
}

// Adds a network burst: `count` spikes `step` ten-thousandths apart from `from`, the units
// taking turns, each train kept in order.
inline void PlantBurst(std::vector<UnitTrain>& trains, long long from, int count, long long step) {
    for (int j = 0; j < count; ++j) {
        std::vector<double>& times = trains[static_cast<std::size_t>(j) % trains.size()].times;
        times.push_back(At(from + j * step));
    }
    for (UnitTrain& train : trains)
        std::sort(train.times.begin(), train.times.end());
}

} // namespace quorvex::bursts::testing
