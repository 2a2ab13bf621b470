#pragma once

// The spikes of many trains in time order, for the methods that walk all units' spikes as
// one sequence. Private to the library.

#include "bursts/BurstTypes.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace quorvex::bursts::timeorder {

inline constexpr long long kNoTick = std::numeric_limits<long long>::max();

// The trains in ascending order (a sorted copy of any that is not), with the first and last
// tick of all and their spike count.
struct Trains {
    std::vector<const std::vector<double>*> times;
    std::vector<std::vector<double>> sortedCopies;
    long long lowest = kNoTick, highest = -kNoTick;
    std::size_t spikes = 0;

    explicit Trains(const std::vector<UnitTrain>& trains);
};

struct Spike {
    long long tick;
    std::uint32_t train; // index into the trains
};

// Hands out the spikes of all trains from a given tick on in time order, a slab of a few
// thousand at a time; spikes at one tick keep the order of their trains. Each slab is
// gathered from the trains' cursors and put in order by a counting sort over fine buckets,
// all within the cache. A merged copy of millions of spikes would cost more in fresh memory
// than the whole walk, and a k-way merge of hundreds of trains or one sort of them all more
// still.
class SlabTimeOrder {
public:
    SlabTimeOrder(const Trains& trains, long long from = -kNoTick);

    // Puts the next slab in time order; false when every spike has been handed out.
    bool next();
    std::span<const Spike> slab() const { return {sorted_.data(), size_}; }

private:
    void order(long long from, std::size_t m);

    const long long highest_;
    std::vector<const double*> cursor_, end_;
    std::vector<long long> nextTick_; // the tick at each cursor; kNoTick past the end
    long long start_ = 0;             // of the next slab
    int shift_ = 0;                   // slabs are 2^shift_ ticks wide
    std::vector<Spike> gathered_, sorted_;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> bucketEnd_;
};

} // namespace quorvex::bursts::timeorder
