#include "qvrt/RandomGenerator.h"

#include <bit>
#include <utility>

namespace qvrt {

void RandomGenerator::seed(double state) {
    if (state == 0.0) state = 0.0; // -0.0 and 0.0 are the same state
    engine_.seed(std::bit_cast<std::uint64_t>(state));
}

double RandomGenerator::uniform() {
    // 53 random bits, shifted half a step so that neither 0 nor 1 can occur.
    const std::uint64_t bits = engine_() >> 11;
    return (double(bits) + 0.5) * 0x1.0p-53;
}

Matrix RandomGenerator::uniform(std::size_t rows, std::size_t cols) {
    Matrix out(rows, cols);
    for (std::size_t k = 1; k <= out.numel(); ++k)
        out.at(k) = uniform();
    return out;
}

Matrix RandomGenerator::permutation(std::size_t n) {
    Matrix out(1, n);
    for (std::size_t k = 1; k <= n; ++k)
        out.at(1, k) = double(k);
    for (std::size_t k = n; k > 1; --k) {
        const std::size_t j = std::size_t(below(k)) + 1;
        std::swap(out.at(1, k), out.at(1, j));
    }
    return out;
}

std::uint64_t RandomGenerator::below(std::uint64_t bound) {
    // Rejection keeps the draw unbiased for every bound.
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
    std::uint64_t x;
    do {
        x = engine_();
    } while (x >= limit);
    return x % bound;
}

RandomGenerator& RandomGenerator::shared() {
    static RandomGenerator generator;
    return generator;
}

} // namespace qvrt
