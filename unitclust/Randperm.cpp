#include "Randperm.h"

#include <memory>
#include <numeric>
#include <random>

namespace quorvex::unitclust {

Randperm SeededRandperm(std::uint64_t seed) {
    // Shared so that copies of the function draw from one stream, as one generator would.
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine](int n) {
        std::vector<int> perm(n > 0 ? n : 0);
        std::iota(perm.begin(), perm.end(), 0);
        for (int i = n - 1; i > 0; --i) {
            std::uniform_int_distribution<int> pick(0, i);
            std::swap(perm[i], perm[pick(*engine)]);
        }
        return perm;
    };
}

} // namespace quorvex::unitclust
