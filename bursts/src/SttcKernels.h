#pragma once

// What the STTC matrix and its surrogates share: trains on the tick grid, their tiled
// length, the counts of spikes near the other train, and the coefficient from those counts.
// Private to the library.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace quorvex::bursts::sttc {

// Far beyond any tick (TimeTicks stays within ±1e18), near enough that the difference of two
// of them fits a long long.
inline constexpr long long kFar = 4'000'000'000'000'000'000LL;

// A train's ticks, ascending, between a sentinel far before the first and one far after the
// last: a merge then looks one spike back and one ahead without asking where a train ends.
class PaddedTicks {
public:
    PaddedTicks() : padded_{-kFar, kFar} {}
    explicit PaddedTicks(const std::vector<double>& times);

    std::span<const long long> ticks() const { return {padded_.data() + 1, size()}; }
    std::size_t size() const { return padded_.size() - 2; }
    // Room for n ticks, to be written in ascending order; the storage is kept between uses.
    long long* refill(std::size_t n) {
        padded_.resize(n + 2);
        padded_.back() = kFar;
        return padded_.data() + 1;
    }

private:
    std::vector<long long> padded_;
};

// The ticks of [0, recording] within dt of a spike: the length of the union of the tiles.
long long TiledTicks(std::span<const long long> ticks, long long dt, long long recording);

struct NearCounts {
    std::size_t a = 0; // spikes of A with a spike of B at most dt away
    std::size_t b = 0; // and of B near A
};

// Both counts the plain way: for each train, one walk of the other.
NearCounts CountNear(std::span<const long long> a, std::span<const long long> b, long long dt);

// Both counts from one merge of the two trains without a branch on the data, run as four
// stretches at once: a plain walk mispredicts about every other step on trains that
// interleave at random, and one merge alone waits on every load it compares.
NearCounts CountNearBranchFree(const PaddedTicks& a, const PaddedTicks& b, long long dt);

// The coefficient from the counts; empty where it is undefined.
std::optional<double> FromCounts(std::size_t spikesA, std::size_t nearA, long long tiledA,
                                 std::size_t spikesB, std::size_t nearB, long long tiledB,
                                 long long recording);

} // namespace quorvex::bursts::sttc
