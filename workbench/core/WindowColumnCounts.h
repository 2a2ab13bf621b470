#pragma once

#include <cstddef>
#include <vector>

namespace quorvex {

// How many spikes of each column 1..columns lie in a sliding window. Spikes enter and leave
// the window far more often than it is asked about, so adding and removing cost two
// increments, and the count over the columns up to one is summed from blocks of 32 columns
// and one partial block: at most about fifty additions for the 500 columns a data set holds.
class WindowColumnCounts {
public:
    explicit WindowColumnCounts(int columns)
        : perColumn_(static_cast<std::size_t>(columns) + 1, 0),
          perBlock_(static_cast<std::size_t>(columns) / kBlock + 1, 0) {}

    void add(int column, int delta) {
        perColumn_[static_cast<std::size_t>(column)] += delta;
        perBlock_[static_cast<std::size_t>(column) / kBlock] += delta;
    }
    // Spikes of columns 1..column.
    int upTo(int column) const {
        const std::size_t block = static_cast<std::size_t>(column) / kBlock;
        int sum = 0;
        for (std::size_t b = 0; b < block; ++b)
            sum += perBlock_[b];
        for (std::size_t c = block * kBlock; c <= static_cast<std::size_t>(column); ++c)
            sum += perColumn_[c];
        return sum;
    }

private:
    static constexpr std::size_t kBlock = 32;
    std::vector<int> perColumn_; // index 0 unused, always 0
    std::vector<int> perBlock_;
};

} // namespace quorvex
