/*
 * Streams the spikes of all columns in tick order without merging them into one copy. The
 * constructor points a cursor at each non-empty column, sorting a private copy when a column is
 * out of order. It splits the tick span from lowest to highest spike into total / 2048 + 1 slabs
 * of equal width. Each appendSlab call moves every cursor past the ticks of the next slab and
 * orders those spikes by a bucket counting sort. Cursor state carries over between calls, so slabs
 * come out strictly one after another.
 */
#include "TimeOrderedSpikes.h"

#include "exchange/TimeTicks.h"

#include <algorithm>

namespace quorvex {

namespace {

constexpr std::size_t kSlabSpikes = 2048;

bool InTimeOrder(const std::vector<double>& times) {
    for (std::size_t i = 1; i < times.size(); ++i)
        if (TimeTicks(times[i]) < TimeTicks(times[i - 1])) return false;
    return true;
}

} // namespace

TimeOrderedSpikes::TimeOrderedSpikes(const std::vector<std::vector<double>>& columns)
    : columns_(columns.size(), Column{nullptr, nullptr}) {
    std::size_t total = 0;
    bool any = false;
    long long highest = 0;
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const std::vector<double>* times = &columns[c];
        if (times->empty()) continue;
        if (!InTimeOrder(*times)) {
            // Sorted by tick into a copy this object owns, and the cursor points there instead of
            // at the caller's column.
            sortedCopies_.push_back(*times);
            std::sort(sortedCopies_.back().begin(), sortedCopies_.back().end(),
                      [](double a, double b) { return TimeTicks(a) < TimeTicks(b); });
            times = &sortedCopies_.back();
        }
        // For columns already in order, cursors point into the caller's vectors, so those must
        // outlive this object and stay unchanged.
        columns_[c] = {times->data(), times->data() + times->size()};
        const long long first = TimeTicks(times->front()), last = TimeTicks(times->back());
        lowest_ = any ? std::min(lowest_, first) : first;
        highest = any ? std::max(highest, last) : last;
        any = true;
        total += times->size();
    }
    if (!any) return;
    // The span counts ticks inclusively: spikes from tick 100 to 1099 give a span of 1000.
    const unsigned long long span = static_cast<unsigned long long>(highest - lowest_) + 1;
    // With 5000 spikes over a span of 1000 this gives 3 slabs of width (1000 + 2) / 3 = 334. The
    // slabs then cover offsets 0 to 1001, past the span.
    slabs_ = total / kSlabSpikes + 1;
    slabWidth_ = (span + slabs_ - 1) / slabs_;
}

bool TimeOrderedSpikes::appendSlab(std::vector<TimedSpike>& out) {
    if (done()) return false;
    const unsigned long long slabLow = next_ * slabWidth_;
    const unsigned long long slabHigh = slabLow + slabWidth_; // offsets from lowest_
    ++next_;
    slab_.clear();
    for (std::size_t c = 1; c < columns_.size(); ++c) {
        Column& column = columns_[c];
        for (; column.cursor < column.end; ++column.cursor) {
            const long long tick = TimeTicks(*column.cursor);
            // Each column is in tick order, so the first tick at or past the slab's end stops that
            // column. The cursor stays there for the next call.
            if (static_cast<unsigned long long>(tick - lowest_) >= slabHigh) break;
            slab_.push_back({tick, static_cast<int>(c)});
        }
    }
    const std::size_t m = slab_.size();
    const std::size_t at = out.size();
    out.resize(at + m);
    // Fewer than two spikes need no ordering.
    if (m < 2) {
        std::copy(slab_.begin(), slab_.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }
    // Fine buckets, one per spike on average, then the few spikes of a bucket in order.
    const unsigned long long width = slabWidth_ / m + 1;
    // Always below m, because offsets within the slab are under slabWidth_ and width exceeds
    // slabWidth_ / m. For example, slabWidth_ 334 and m 7 give width 48, so the highest bucket is
    // 333 / 48 = 6.
    auto bucketOf = [&](const TimedSpike& s) {
        return static_cast<std::size_t>(
            (static_cast<unsigned long long>(s.tick - lowest_) - slabLow) / width);
    };
    // Counts go to index bucket + 1, and prefix sums turn them into each bucket's start. The
    // placing pass then moves each start on to its bucket's end.
    bucketEnd_.assign(m + 1, 0);
    for (const TimedSpike& s : slab_)
        ++bucketEnd_[bucketOf(s) + 1];
    for (std::size_t b = 1; b <= m; ++b)
        bucketEnd_[b] += bucketEnd_[b - 1];
    // Spikes are written straight into out's new tail, so no second buffer is needed.
    TimedSpike* sorted = out.data() + at;
    for (const TimedSpike& s : slab_)
        sorted[bucketEnd_[bucketOf(s)]++] = s;
    std::size_t from = 0;
    // Only buckets with more than one spike are sorted. Since std::sort is not stable, equal ticks
    // may leave in any column order.
    for (std::size_t b = 0; b < m; ++b) {
        const std::size_t to = bucketEnd_[b];
        if (to - from > 1)
            std::sort(sorted + from, sorted + to,
                      [](const TimedSpike& a, const TimedSpike& b) { return a.tick < b.tick; });
        from = to;
    }
    return true;
}

} // namespace quorvex
