#pragma once

#include "qvrt/Matrix.h"

#include <cstdint>
#include <random>

namespace qvrt {

// The programs' one random source. Seeding with a "state" value makes every later draw
// repeatable; the engine is a fixed Mersenne Twister and the draws use no standard-library
// distribution, whose output may differ between library versions.
class RandomGenerator {
public:
    RandomGenerator() { seed(0.0); }

    // Any real is accepted as state; its bit pattern picks the sequence.
    void seed(double state);
    // Uniform on the open interval (0, 1).
    double uniform();
    // rows x cols uniform values.
    Matrix uniform(std::size_t rows, std::size_t cols);
    // A row holding a random permutation of 1..n.
    Matrix permutation(std::size_t n);

    // The generator the programs share.
    static RandomGenerator& shared();

private:
    std::uint64_t below(std::uint64_t bound); // uniform integer in [0, bound)

    std::mt19937_64 engine_;
};

inline void seedRandom(double state) {
    RandomGenerator::shared().seed(state);
}
inline Matrix rand(std::size_t rows, std::size_t cols) {
    return RandomGenerator::shared().uniform(rows, cols);
}
inline Matrix randperm(std::size_t n) {
    return RandomGenerator::shared().permutation(n);
}

} // namespace qvrt
