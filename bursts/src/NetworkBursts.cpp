#include "bursts/NetworkBursts.h"

#include "SlabTimeOrder.h"
#include "exchange/TimeTicks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>

namespace quorvex::bursts {

namespace {

using timeorder::kNoTick;
using timeorder::SlabTimeOrder;
using timeorder::Spike;
using timeorder::Trains;

constexpr ParameterInfo kIsiNInfos[] = {
    {"isin_spikes", "Spikes per window (N)", "spikes", 10, 2, 100000, true},
    {"isin_threshold", "Span threshold (0: valley of the span histogram)", "s", 0, 0, 1e6, false},
    {"isin_min_units", "Fewest units in a network burst", "units", 3, 1, 1e6, true},
};

constexpr ParameterInfo kUnitsTogetherInfos[] = {
    {"together_min_units",
     "Units bursting at once (0: the larger of 3 and a quarter of the units with bursts)", "units",
     0, 0, 1e6, true},
    {"together_join", "Join spans less apart than", "s", 0.1, 0, 1e6, false},
};

const ParameterInfo* InfoNamed(std::span<const ParameterInfo> infos, std::string_view name) {
    for (const ParameterInfo& info : infos)
        if (name == info.name) return &info;
    return nullptr;
}

std::string UnknownSetting(std::string_view name, std::span<const ParameterInfo> infos) {
    std::string known;
    for (const ParameterInfo& info : infos)
        known += (known.empty() ? "" : ", ") + std::string(info.name);
    return "no setting " + std::string(name) + " (known: " + known + ")";
}

// Ticks back to seconds: for a time read from text with up to nine decimals this is the
// double the text itself reads as.
double Seconds(long long ticks) {
    return static_cast<double>(ticks) / kTicksPerSecond;
}

// The edges of the span bins, kLowestSpanBin up to beyond the longest span the grid holds
// (2e18 ticks), and for every binary order of magnitude the first bin it reaches into: a
// span's bin is then found from its bit length and three comparisons, with no logarithm
// per window.
constexpr int kHighestSpanBin = 94; // 10^9.4 s
struct SpanBins {
    std::array<long long, kHighestSpanBin - kLowestSpanBin + 5> edge{}; // 3 beyond the last
    std::array<int, 64> firstOfOctave{};

    SpanBins() {
        for (int k = kLowestSpanBin; k <= kHighestSpanBin + 4; ++k) {
            const int tenths = k - kLowestSpanBin; // of a decade, above one tick
            long long e = 1;
            if (tenths % 10 == 0) {
                for (int d = 0; d < tenths / 10; ++d)
                    e *= 10;
            } else {
                const long double x = std::pow(10.0L, static_cast<long double>(tenths) / 10.0L);
                e = static_cast<long long>(std::ceil(x));
            }
            edge[static_cast<std::size_t>(k - kLowestSpanBin)] = e;
        }
        for (int bits = 0; bits < 63; ++bits) {
            const long long low = 1LL << bits;
            int k = kLowestSpanBin;
            while (k < kHighestSpanBin && at(k + 1) <= low)
                ++k;
            firstOfOctave[static_cast<std::size_t>(bits)] = k;
        }
    }
    long long at(int k) const { return edge[static_cast<std::size_t>(k - kLowestSpanBin)]; }
    // An octave spans 0.301 decades: past the bin of its start it passes at most three edges.
    int binOf(long long span) const {
        if (span <= 1) return kLowestSpanBin;
        const int bits =
            static_cast<int>(std::bit_width(static_cast<unsigned long long>(span))) - 1;
        const int k = firstOfOctave[static_cast<std::size_t>(bits)];
        const long long* e = &edge[static_cast<std::size_t>(k - kLowestSpanBin)];
        return k + (span >= e[1]) + (span >= e[2]) + (span >= e[3]);
    }
};

const SpanBins& Bins() {
    static const SpanBins bins;
    return bins;
}

// Threads for a walk over spikes: one when asked, or when there are too few spikes for a
// second thread to pay its way; else two, each taking a half of the recording.
bool TwoHalves(unsigned threads, const Trains& trains) {
    if (threads == 0) return std::thread::hardware_concurrency() > 1 && trains.spikes >= 200000;
    return threads > 1;
}

// Where the halves meet: spikes before this tick are the first half's. Windows belong to
// the half of their first spike, and spikes at one tick to one half.
long long HalfWay(const Trains& trains) {
    return trains.lowest + (trains.highest - trains.lowest) / 2 + 1;
}

using SpanCounts = std::array<std::size_t, kHighestSpanBin - kLowestSpanBin + 1>;

// The spans of the windows whose first spike lies in [from, below), walking past `below`
// as far as the last of them reaches.
void CountSpans(const Trains& trains, std::size_t n, long long from, long long below,
                SpanCounts& counts) {
    const SpanBins& bins = Bins();
    // The last n - 1 ticks of the slabs before, then the slab: every window ending in the
    // slab is in view.
    std::vector<long long> view;
    SlabTimeOrder slabs(trains, from);
    while (slabs.next()) {
        for (const Spike& s : slabs.slab())
            view.push_back(s.tick);
        for (std::size_t j = n - 1; j < view.size(); ++j) {
            const long long first = view[j - n + 1];
            if (first >= below) return;
            ++counts[static_cast<std::size_t>(bins.binOf(view[j] - first) - kLowestSpanBin)];
        }
        if (view.size() > n - 1)
            view.erase(view.begin(), view.end() - static_cast<std::ptrdiff_t>(n - 1));
    }
}

SpanHistogram HistogramOfTrains(const Trains& trains, int spikes, unsigned threads) {
    const std::size_t n = static_cast<std::size_t>(std::max(spikes, 2));
    if (trains.spikes < n) return {};
    SpanCounts all{};
    if (TwoHalves(threads, trains)) {
        const long long split = HalfWay(trains);
        SpanCounts later{};
        std::thread second([&] { CountSpans(trains, n, split, kNoTick, later); });
        CountSpans(trains, n, -kNoTick, split, all);
        second.join();
        for (std::size_t k = 0; k < all.size(); ++k)
            all[k] += later[k];
    } else {
        CountSpans(trains, n, -kNoTick, kNoTick, all);
    }
    std::size_t first = 0, last = all.size() - 1;
    while (all[first] == 0)
        ++first;
    while (all[last] == 0)
        --last;
    return SpanHistogramOf(static_cast<int>(first) + kLowestSpanBin,
                           {all.begin() + static_cast<std::ptrdiff_t>(first),
                            all.begin() + static_cast<std::ptrdiff_t>(last) + 1});
}

long long RoundedTicks(long double seconds) {
    return static_cast<long long>(std::llround(seconds * kTicksPerSecond));
}

// A network burst of ISI_N before the rule on units is applied.
struct RawBurst {
    long long start = 0, end = 0;
    std::size_t spikes = 0;
    int peak = 0;
    std::vector<std::uint32_t> trains; // taking part; once each within one builder
};

// ISI_N on the spikes as they come in time order, keeping only the last N. Spike g closes
// window g - N + 1 (spikes g - N + 1 .. g). Once that window is judged no later window can
// change whether the window's first spike lies in a burst, so that spike is then settled,
// in or out. Spikes at a burst's first or last instant need no looking back or ahead: a
// window starting at an earlier spike of the same instant spans no more than the marked
// one after it, so it is marked as well, and likewise at the end.
//
// One builder walks the whole recording, or two walk its halves: the first judges the
// windows and settles the spikes before the halfway tick, the second those from it on.
// What the first half's last burst would have taken from the second half, and whether the
// second half's first burst continues it, is settled when the two are put together
// (Together): for that the second keeps the spikes it settled outside before its first
// burst, as far as the first half's windows reach (its first N - 1 spikes).
class IsiNBurstBuilder {
public:
    IsiNBurstBuilder(std::size_t trains, std::size_t n, long long threshold,
                     long long settleBelow = kNoTick, bool keepEarly = false)
        : n_(n), threshold_(threshold), settleBelow_(settleBelow), keepEarly_(keepEarly), ring_(n),
          inWindow_(trains, 0), seenIn_(trains, kNotSeen) {}

    // False once the window of the spike given starts at or after settleBelow: this
    // builder wants no more.
    bool add(long long tick, std::uint32_t train) {
        Spike& slot = ring_[added_ % n_];
        if (added_ >= n_) leaveWindow(slot.train);
        slot = {tick, train};
        enterWindow(train);
        ++added_;
        if (added_ == n_ - 1) earlyReach_ = tick;
        if (added_ < n_) return true;
        const Spike first = ring_[added_ % n_]; // window added_ - n .. added_ - 1
        if (first.tick >= settleBelow_) return false;
        if (tick - first.tick < threshold_) {
            if (open_ && first.tick <= current_.end) {
                current_.end = tick;
            } else {
                close();
                open_ = true;
                keepEarly_ = false;
                current_ = RawBurst{first.tick, tick, 0, 0, {}};
            }
            current_.peak = std::max(current_.peak, distinct_);
        }
        settle(first);
        ++settled_;
        return true;
    }

    // The bursts in time order, the last as it stands when the walk ends.
    std::vector<RawBurst> finish() {
        for (; settled_ < added_; ++settled_) {
            const Spike s = ring_[settled_ % n_];
            if (s.tick >= settleBelow_) break;
            settle(s);
        }
        close();
        return std::move(bursts_);
    }

    // With keepEarly: the spikes settled outside before the first burst opened, among the
    // first N - 1 this builder was given.
    const std::vector<Spike>& early() const { return early_; }

private:
    static constexpr std::size_t kNotSeen = std::numeric_limits<std::size_t>::max();

    void enterWindow(std::uint32_t train) { distinct_ += inWindow_[train]++ == 0; }
    void leaveWindow(std::uint32_t train) { distinct_ -= --inWindow_[train] == 0; }

    void close() {
        if (!open_) return;
        open_ = false;
        bursts_.push_back(std::move(current_));
    }

    // The spike's place is final: inside the open burst, or outside every burst.
    void settle(const Spike& s) {
        if (open_ && s.tick >= current_.start && s.tick <= current_.end) {
            ++current_.spikes;
            if (seenIn_[s.train] != bursts_.size()) {
                seenIn_[s.train] = bursts_.size();
                current_.trains.push_back(s.train);
            }
        } else if (keepEarly_ && s.tick <= earlyReach_) {
            early_.push_back(s);
        }
    }

    const std::size_t n_;
    const long long threshold_;
    const long long settleBelow_;
    bool keepEarly_;
    std::vector<Spike> ring_; // the last n spikes; spike g at g mod n
    std::size_t added_ = 0, settled_ = 0;
    std::vector<std::uint32_t> inWindow_; // spikes of each train in the current window
    int distinct_ = 0;                    // trains with a spike in it
    long long earlyReach_ = kNoTick;      // tick of the (N-1)th spike given
    std::vector<Spike> early_;

    bool open_ = false;
    RawBurst current_;
    std::vector<std::size_t> seenIn_; // the burst each train last joined
    std::vector<RawBurst> bursts_;
};

// The bursts of the two halves as one walk would have found them.
std::vector<RawBurst> Together(std::vector<RawBurst> first, std::vector<RawBurst> second,
                               const std::vector<Spike>& secondEarly) {
    if (!first.empty()) {
        RawBurst& last = first.back();
        for (const Spike& s : secondEarly)
            if (s.tick <= last.end) {
                ++last.spikes;
                last.trains.push_back(s.train);
            }
        if (!second.empty() && second.front().start <= last.end) {
            const RawBurst& more = second.front();
            last.end = more.end;
            last.spikes += more.spikes;
            last.peak = std::max(last.peak, more.peak);
            last.trains.insert(last.trains.end(), more.trains.begin(), more.trains.end());
            second.erase(second.begin());
        }
    }
    first.insert(first.end(), std::make_move_iterator(second.begin()),
                 std::make_move_iterator(second.end()));
    return first;
}

std::vector<RawBurst> WalkIsiN(const Trains& trains, std::size_t n, long long threshold,
                               long long from, long long below, bool keepEarly,
                               std::vector<Spike>* early) {
    IsiNBurstBuilder builder(trains.times.size(), n, threshold, below, keepEarly);
    SlabTimeOrder slabs(trains, from);
    bool more = true;
    while (more && slabs.next())
        for (const Spike& s : slabs.slab())
            if (!(more = builder.add(s.tick, s.train))) break;
    std::vector<RawBurst> bursts = builder.finish();
    if (early) *early = builder.early();
    return bursts;
}

} // namespace

const char* NetworkBurstMethodName(NetworkBurstMethod method) {
    return method == NetworkBurstMethod::IsiN ? "isi_n" : "units_together";
}

std::optional<NetworkBurstMethod> NetworkBurstMethodNamed(std::string_view name) {
    if (name == "isi_n") return NetworkBurstMethod::IsiN;
    if (name == "units_together") return NetworkBurstMethod::UnitsTogether;
    return std::nullopt;
}

std::span<const ParameterInfo> IsiNParameterInfos() {
    return kIsiNInfos;
}
std::span<const ParameterInfo> UnitsTogetherParameterInfos() {
    return kUnitsTogetherInfos;
}

std::string SetIsiNParameter(IsiNParameters& parameters, std::string_view name, double value) {
    const ParameterInfo* info = InfoNamed(kIsiNInfos, name);
    if (!info) return UnknownSetting(name, kIsiNInfos);
    if (std::string problem = ParameterValueProblem(*info, value); !problem.empty()) return problem;
    if (name == "isin_spikes")
        parameters.spikes = static_cast<int>(value);
    else if (name == "isin_threshold")
        parameters.threshold = value;
    else
        parameters.minUnits = static_cast<int>(value);
    return {};
}

std::string SetUnitsTogetherParameter(UnitsTogetherParameters& parameters, std::string_view name,
                                      double value) {
    const ParameterInfo* info = InfoNamed(kUnitsTogetherInfos, name);
    if (!info) return UnknownSetting(name, kUnitsTogetherInfos);
    if (std::string problem = ParameterValueProblem(*info, value); !problem.empty()) return problem;
    if (name == "together_min_units")
        parameters.minUnits = static_cast<int>(value);
    else
        parameters.joinGap = value;
    return {};
}

SpanHistogram SpanHistogramOf(int firstBin, std::vector<std::size_t> counts) {
    SpanHistogram h;
    h.firstBin = firstBin;
    h.counts = std::move(counts);
    const std::size_t m = h.counts.size();
    h.smoothed.assign(m, 0);
    constexpr std::size_t kWeights[] = {1, 2, 3, 2, 1};
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t d = 0; d < 5; ++d)
            if (k + d >= 2 && k + d - 2 < m) h.smoothed[k] += kWeights[d] * h.counts[k + d - 2];
    return h;
}

std::size_t SpanHistogram::windows() const {
    std::size_t n = 0;
    for (std::size_t c : counts)
        n += c;
    return n;
}

long long SpanBinEdgeTicks(int bin) {
    return Bins().at(std::clamp(bin, kLowestSpanBin, kHighestSpanBin + 1));
}

int SpanBinOf(long long spanTicks) {
    return Bins().binOf(spanTicks);
}

SpanHistogram HistogramOfSpans(const std::vector<UnitTrain>& trains, int spikes, unsigned threads) {
    return HistogramOfTrains(Trains(trains), spikes, threads);
}

SpanThreshold ValleyThreshold(const SpanHistogram& histogram) {
    const std::vector<std::size_t>& s = histogram.smoothed;
    struct Mode {
        std::size_t first, last; // the run of equal bins
        std::size_t height;
    };
    std::vector<Mode> modes;
    for (std::size_t a = 0; a < s.size();) {
        std::size_t b = a;
        while (b + 1 < s.size() && s[b + 1] == s[a])
            ++b;
        const bool lowerBefore = a == 0 || s[a - 1] < s[a];
        const bool lowerAfter = b + 1 == s.size() || s[b + 1] < s[b];
        if (lowerBefore && lowerAfter && s[a] > 0) modes.push_back({a, b, s[a]});
        a = b + 1;
    }

    SpanThreshold out;
    if (modes.size() >= 2) {
        // The first of the tallest: modes are in order of span, so ">" keeps the shorter.
        std::size_t primary = 0;
        for (std::size_t m = 1; m < modes.size(); ++m)
            if (modes[m].height > modes[primary].height) primary = m;
        std::optional<std::size_t> secondary, valley;
        for (std::size_t m = 0; m < modes.size(); ++m) {
            if (m == primary) continue;
            const Mode& p = modes[primary];
            const Mode& q = modes[m];
            if (20 * q.height < p.height) continue;
            const std::size_t from = std::min(p.last, q.last) + 1;
            const std::size_t to = std::max(p.first, q.first); // exclusive
            std::size_t low = from;
            for (std::size_t k = from; k < to; ++k)
                if (s[k] < s[low]) low = k;
            if (2 * s[low] > q.height) continue;
            if (!secondary || q.height > modes[*secondary].height) {
                secondary = m;
                valley = low;
            }
        }
        if (secondary) {
            const int k = histogram.firstBin + static_cast<int>(*valley);
            out.fromValley = true;
            out.valleyBin = k;
            out.primaryBin = histogram.firstBin + static_cast<int>(modes[primary].first);
            out.secondaryBin = histogram.firstBin + static_cast<int>(modes[*secondary].first);
            out.ticks = RoundedTicks(std::pow(10.0L, (2.0L * k + 1.0L) / 20.0L));
            out.seconds = Seconds(out.ticks);
            return out;
        }
    }
    out.ticks = TimeTicks(kFallbackSpanThreshold);
    out.seconds = kFallbackSpanThreshold;
    out.note = "no valley in the span histogram: threshold 0.1 s";
    return out;
}

int DefaultUnitsTogether(std::size_t unitsWithBursts) {
    return std::max<int>(3, static_cast<int>((unitsWithBursts + 3) / 4));
}

NetworkBurstResult DetectIsiNBursts(const std::vector<UnitTrain>& trains,
                                    const IsiNParameters& parameters, unsigned threads) {
    NetworkBurstResult result;
    result.minUnits = parameters.minUnits;
    const Trains ordered(trains);
    const std::size_t n = static_cast<std::size_t>(std::max(parameters.spikes, 2));

    long long threshold = 0;
    if (parameters.threshold > 0.0) {
        threshold = TimeTicks(parameters.threshold);
        result.threshold = parameters.threshold;
    } else {
        const SpanThreshold found =
            ValleyThreshold(HistogramOfTrains(ordered, parameters.spikes, threads));
        threshold = found.ticks;
        result.threshold = found.seconds;
        result.note = found.note;
    }
    if (ordered.spikes < n) return result;

    std::vector<RawBurst> raw;
    if (TwoHalves(threads, ordered)) {
        const long long split = HalfWay(ordered);
        std::vector<RawBurst> later;
        std::vector<Spike> early;
        std::thread second(
            [&] { later = WalkIsiN(ordered, n, threshold, split, kNoTick, true, &early); });
        raw = WalkIsiN(ordered, n, threshold, -kNoTick, split, false, nullptr);
        second.join();
        raw = Together(std::move(raw), std::move(later), early);
    } else {
        raw = WalkIsiN(ordered, n, threshold, -kNoTick, kNoTick, false, nullptr);
    }

    const std::size_t fewest = static_cast<std::size_t>(std::max(parameters.minUnits, 0));
    for (RawBurst& r : raw) {
        std::sort(r.trains.begin(), r.trains.end());
        r.trains.erase(std::unique(r.trains.begin(), r.trains.end()), r.trains.end());
        if (r.trains.size() < fewest) continue;
        NetworkBurst b;
        b.start = Seconds(r.start);
        b.end = Seconds(r.end);
        b.spikes = r.spikes;
        b.peakUnits = r.peak;
        for (std::uint32_t t : r.trains)
            b.units.push_back(trains[t].code);
        std::sort(b.units.begin(), b.units.end());
        result.bursts.push_back(std::move(b));
    }
    return result;
}

NetworkBurstResult DetectUnitsBurstingTogether(const std::vector<UnitTrain>& trains,
                                               const std::vector<UnitBursts>& bursts,
                                               const UnitsTogetherParameters& parameters) {
    NetworkBurstResult result;
    struct Interval {
        long long start, end;
    };
    // Each unit's bursts as disjoint closed intervals: a unit whose own bursts overlap is one
    // unit bursting, not two.
    std::vector<std::vector<Interval>> units;
    std::vector<int> codes;
    for (const UnitBursts& ub : bursts) {
        if (ub.bursts.empty()) continue;
        std::vector<Interval> own;
        for (const Burst& b : ub.bursts)
            own.push_back({TimeTicks(b.start), TimeTicks(b.end)});
        std::sort(own.begin(), own.end(),
                  [](const Interval& a, const Interval& b) { return a.start < b.start; });
        std::vector<Interval> joined;
        for (const Interval& iv : own) {
            if (!joined.empty() && iv.start <= joined.back().end)
                joined.back().end = std::max(joined.back().end, iv.end);
            else
                joined.push_back(iv);
        }
        units.push_back(std::move(joined));
        codes.push_back(ub.code);
    }
    const int k =
        parameters.minUnits > 0 ? parameters.minUnits : DefaultUnitsTogether(units.size());
    result.minUnits = k;

    // Starts before ends at one tick: bursts are closed, so one ending where another starts
    // overlaps it at that instant.
    struct Event {
        long long tick;
        int step; // +1 a burst starts, -1 one ends
    };
    std::vector<Event> events;
    for (const auto& own : units)
        for (const Interval& iv : own) {
            events.push_back({iv.start, +1});
            events.push_back({iv.end, -1});
        }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.step > b.step;
    });

    struct Span {
        long long start, end;
        int peak;
    };
    std::vector<Span> spans;
    const long long join = TimeTicks(parameters.joinGap);
    int inProgress = 0;
    std::optional<Span> open;
    for (const Event& e : events) {
        inProgress += e.step;
        if (e.step > 0 && inProgress >= k) {
            if (!open) open = Span{e.tick, e.tick, inProgress};
            open->peak = std::max(open->peak, inProgress);
        } else if (e.step < 0 && open && inProgress < k) {
            open->end = e.tick;
            if (!spans.empty() && open->start - spans.back().end < join) {
                spans.back().end = open->end;
                spans.back().peak = std::max(spans.back().peak, open->peak);
            } else {
                spans.push_back(*open);
            }
            open.reset();
        }
    }
    if (spans.empty()) return result;

    // Each train walked once against the spans, and each unit's bursts once: all are in
    // time order.
    std::vector<std::size_t> inside(spans.size(), 0);
    const Trains ordered(trains);
    for (const std::vector<double>* times : ordered.times) {
        std::size_t i = 0;
        for (const double t : *times) {
            const long long tick = TimeTicks(t);
            while (i < spans.size() && spans[i].end < tick)
                ++i;
            if (i == spans.size()) break;
            inside[i] += tick >= spans[i].start;
        }
    }
    std::vector<NetworkBurst> out(spans.size());
    for (std::size_t u = 0; u < units.size(); ++u) {
        const std::vector<Interval>& own = units[u];
        std::size_t j = 0;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            while (j < own.size() && own[j].end < spans[i].start)
                ++j;
            if (j == own.size()) break;
            if (own[j].start <= spans[i].end) out[i].units.push_back(codes[u]);
        }
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        NetworkBurst& burst = out[i];
        burst.start = Seconds(spans[i].start);
        burst.end = Seconds(spans[i].end);
        burst.spikes = inside[i];
        burst.peakUnits = spans[i].peak;
        std::sort(burst.units.begin(), burst.units.end());
    }
    result.bursts = std::move(out);
    return result;
}

} // namespace quorvex::bursts
