#pragma once

// Seeded trains for the tests of the burst methods: bursts planted on a Poisson background,
// and plain Poisson trains. Times are rounded to 0.1 ms, as acquisition software writes them.
// Draws are made from the raw output of std::mt19937_64, which the standard fixes, and not
// with the <random> distributions, whose algorithms each library chooses: a seed gives the
// same train with any standard library, so figures quoted from a fixture stay true.

#include "bursts/BurstTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace quorvex::bursts::generated {

struct PlantedBurst {
    double start = 0.0;
    double end = 0.0;
};

struct PlantedTrain {
    UnitTrain train;
    std::vector<PlantedBurst> planted;
    double duration = 0.0;
};

struct PlantedShape {
    double duration = 600.0;     // s
    double backgroundRate = 1.0; // Hz
    double burstEvery = 2.0;     // s on average, each gap drawn from 0.75..1.25 of it
    int fewestSpikes = 5;
    int mostSpikes = 10;
    double shortestIsi = 0.002; // s
    double longestIsi = 0.008;  // s
};

// Uniform in [0, 1), from the top 53 bits.
inline double Uniform(std::mt19937_64& rng) {
    return static_cast<double>(rng() >> 11) * 0x1.0p-53;
}
inline double Uniform(std::mt19937_64& rng, double from, double to) {
    return from + (to - from) * Uniform(rng);
}
inline double Exponential(std::mt19937_64& rng, double rate) {
    return -std::log1p(-Uniform(rng)) / rate;
}
inline int UniformInt(std::mt19937_64& rng, int from, int to) {
    return from + static_cast<int>(Uniform(rng) * (to - from + 1));
}

inline double TenthOfMillisecond(double t) {
    return std::round(t * 1e4) / 1e4;
}

inline void SortAndMerge(std::vector<double>& times) {
    for (double& t : times)
        t = TenthOfMillisecond(t);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
}

inline PlantedTrain MakePlantedTrain(std::uint64_t seed, const PlantedShape& shape = {}) {
    PlantedTrain out;
    out.duration = shape.duration;
    std::mt19937_64 rng(seed);
    std::vector<double>& times = out.train.times;
    for (double t = Exponential(rng, shape.backgroundRate); t < shape.duration;
         t += Exponential(rng, shape.backgroundRate))
        times.push_back(t);
    const double fewest = 0.75 * shape.burstEvery, most = 1.25 * shape.burstEvery;
    for (double t = Uniform(rng, fewest, most); t < shape.duration - 1.0;
         t += Uniform(rng, fewest, most)) {
        const int spikes = UniformInt(rng, shape.fewestSpikes, shape.mostSpikes);
        double s = TenthOfMillisecond(t);
        out.planted.push_back({s, s});
        for (int k = 0; k < spikes; ++k) {
            times.push_back(s);
            out.planted.back().end = s;
            s = TenthOfMillisecond(s + Uniform(rng, shape.shortestIsi, shape.longestIsi));
        }
    }
    SortAndMerge(times);
    return out;
}

inline UnitTrain MakePoissonTrain(std::uint64_t seed, double rate, double duration) {
    UnitTrain train;
    std::mt19937_64 rng(seed);
    for (double t = Exponential(rng, rate); t < duration; t += Exponential(rng, rate))
        train.times.push_back(t);
    SortAndMerge(train.times);
    return train;
}

// How detected bursts compare with the planted ones: a planted burst is found when some
// detected burst overlaps it in time, a detected burst is false when it overlaps none.
struct Recovery {
    std::size_t planted = 0, found = 0, detected = 0, falseBursts = 0;
};

inline Recovery Compare(const std::vector<PlantedBurst>& planted,
                        const std::vector<Burst>& bursts) {
    Recovery r;
    r.planted = planted.size();
    r.detected = bursts.size();
    const auto overlap = [](const PlantedBurst& p, const Burst& b) {
        return b.start <= p.end && b.end >= p.start;
    };
    for (const PlantedBurst& p : planted)
        r.found += std::any_of(bursts.begin(), bursts.end(),
                               [&](const Burst& b) { return overlap(p, b); });
    for (const Burst& b : bursts)
        r.falseBursts += std::none_of(planted.begin(), planted.end(),
                                      [&](const PlantedBurst& p) { return overlap(p, b); });
    return r;
}

} // namespace quorvex::bursts::generated
