#include "SlabTimeOrder.h"

#include "exchange/TimeTicks.h"

#include <algorithm>
#include <bit>

namespace quorvex::bursts::timeorder {

namespace {

// About this many spikes a slab: enough that a train gives several spikes per visit, few
// enough that a slab and its buckets stay in the core's own cache.
constexpr std::size_t kSlabSpikes = 4096;

} // namespace

Trains::Trains(const std::vector<UnitTrain>& trains) {
    sortedCopies.reserve(trains.size()); // `times` points into it
    for (const UnitTrain& train : trains) {
        const std::vector<double>* t = &train.times;
        if (!std::is_sorted(t->begin(), t->end())) {
            sortedCopies.push_back(*t);
            std::sort(sortedCopies.back().begin(), sortedCopies.back().end());
            t = &sortedCopies.back();
        }
        times.push_back(t);
        if (t->empty()) continue;
        lowest = std::min(lowest, TimeTicks(t->front()));
        highest = std::max(highest, TimeTicks(t->back()));
        spikes += t->size();
    }
}

SlabTimeOrder::SlabTimeOrder(const Trains& trains, long long from) : highest_(trains.highest) {
    const std::size_t n = trains.times.size();
    cursor_.resize(n);
    end_.resize(n);
    nextTick_.assign(n, kNoTick);
    std::size_t longest = 0;
    for (std::size_t u = 0; u < n; ++u) {
        const std::vector<double>& t = *trains.times[u];
        // TimeTicks never decreases, so the ticks of an ascending train ascend as well.
        const auto first = std::partition_point(t.begin(), t.end(),
                                                [from](double s) { return TimeTicks(s) < from; });
        cursor_[u] = t.data() + (first - t.begin());
        end_[u] = t.data() + t.size();
        longest = std::max(longest, t.size());
        if (first != t.end()) nextTick_[u] = TimeTicks(*first);
    }
    if (trains.spikes == 0) return;
    start_ = std::max(from, trains.lowest);
    const unsigned long long range =
        static_cast<unsigned long long>(trains.highest - trains.lowest);
    const unsigned long long width = range / (trains.spikes / kSlabSpikes + 1) + 1;
    shift_ = static_cast<int>(std::bit_width(width)) - 1;
    gathered_.resize(longest + 1);
}

bool SlabTimeOrder::next() {
    while (start_ <= highest_) {
        const long long end = start_ + (1LL << shift_);
        std::size_t m = 0;
        for (std::size_t u = 0; u < nextTick_.size(); ++u) {
            long long tick = nextTick_[u];
            if (tick >= end) continue;
            // Room for the rest of this train: the buffer only grows.
            const std::size_t left = static_cast<std::size_t>(end_[u] - cursor_[u]);
            if (gathered_.size() < m + left) gathered_.resize(2 * (m + left));
            Spike* out = gathered_.data() + m;
            const double* c = cursor_[u];
            const double* const e = end_[u];
            const std::uint32_t train = static_cast<std::uint32_t>(u);
            do {
                *out++ = {tick, train};
                tick = ++c < e ? TimeTicks(*c) : kNoTick;
            } while (tick < end);
            m = static_cast<std::size_t>(out - gathered_.data());
            cursor_[u] = c;
            nextTick_[u] = tick;
        }
        const long long from = start_;
        start_ = end;
        if (m == 0) continue;
        order(from, m);
        return true;
    }
    return false;
}

void SlabTimeOrder::order(long long from, std::size_t m) {
    size_ = m;
    if (sorted_.size() < m) sorted_.resize(m);
    const int bits = static_cast<int>(std::bit_width(m)); // 2^bits > m buckets
    const int fine = std::max(0, shift_ - bits);
    const std::size_t buckets = static_cast<std::size_t>((1LL << shift_) >> fine);
    bucketEnd_.assign(buckets + 1, 0);
    for (std::size_t i = 0; i < m; ++i)
        ++bucketEnd_[static_cast<std::size_t>((gathered_[i].tick - from) >> fine) + 1];
    std::uint32_t crowded = 0;
    for (std::size_t b = 1; b <= buckets; ++b) {
        crowded = std::max(crowded, bucketEnd_[b]);
        bucketEnd_[b] += bucketEnd_[b - 1];
    }
    for (std::size_t i = 0; i < m; ++i) {
        const Spike s = gathered_[i];
        sorted_[bucketEnd_[static_cast<std::size_t>((s.tick - from) >> fine)]++] = s;
    }
    // Within a bucket spikes are in train order. One stable pass over the slab puts them in
    // time order, moving only the few out of place; a slab with a crowded bucket (a burst
    // much denser than the slab's mean) is sorted instead, so the cost stays linear.
    if (crowded > 32) {
        std::stable_sort(sorted_.begin(), sorted_.begin() + static_cast<std::ptrdiff_t>(m),
                         [](const Spike& x, const Spike& y) { return x.tick < y.tick; });
        return;
    }
    for (std::size_t i = 1; i < m; ++i) {
        if (sorted_[i].tick >= sorted_[i - 1].tick) continue;
        const Spike s = sorted_[i];
        std::size_t j = i;
        for (; j > 0 && sorted_[j - 1].tick > s.tick; --j)
            sorted_[j] = sorted_[j - 1];
        sorted_[j] = s;
    }
}

} // namespace quorvex::bursts::timeorder
