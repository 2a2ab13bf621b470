#pragma once

#include <cstdint>
#include <vector>

namespace quorvex {

// A spike on the common nanosecond time line, with the column it came from.
struct TimedSpike {
    long long tick;
    int column;
};

// Hands out the spikes of all columns of a spike matrix (index 0 unused) in time order, a
// slab of about a couple of thousand spikes at a time. Each column is in time order already
// (one that is not is sorted on its own first), so a slab is gathered from the columns'
// cursors and put in order by a counting sort over fine buckets, all within the cache.
// Neither a single sort of millions of spikes nor a merged copy of them all is ever made.
class TimeOrderedSpikes {
public:
    explicit TimeOrderedSpikes(const std::vector<std::vector<double>>& columns);

    // Appends the next slab, in time order, to out; false when every spike has been handed
    // out.
    bool appendSlab(std::vector<TimedSpike>& out);
    bool done() const { return next_ >= slabs_; }
    // While not done, every spike with a tick below this one has been handed out.
    long long handedOutBelow() const {
        return lowest_ + static_cast<long long>(next_ * slabWidth_);
    }

private:
    struct Column {
        const double* cursor;
        const double* end;
    };
    std::vector<Column> columns_;                   // index 0 unused
    std::vector<std::vector<double>> sortedCopies_; // of columns not in time order
    long long lowest_ = 0;
    unsigned long long slabWidth_ = 1;
    unsigned long long slabs_ = 0;
    unsigned long long next_ = 0;
    std::vector<TimedSpike> slab_;
    std::vector<std::uint32_t> bucketEnd_;
};

} // namespace quorvex
