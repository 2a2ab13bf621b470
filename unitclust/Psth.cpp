#include "Psth.h"

#include "Curves.h"

#include "exchange/DecimalGrid.h"
#include "exchange/TimeTicks.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

namespace quorvex::unitclust {

namespace {

// Fewer units are counted on one thread: starting a second costs more than it saves.
constexpr std::size_t kUnitsForTwoThreads = 64;

// The bin of a value v ticks into the window: the nearest centre k x bin, halves going up,
// the outer bins open.
class CentreLocator {
public:
    CentreLocator(long long bin, int count) : bin_(bin), twice_(2 * bin), last_(count - 1) {}
    int operator()(long long v) const {
        const long long k = twice_(2 * v + bin_);
        return k <= 0 ? 0 : k >= last_ ? last_ : static_cast<int>(k);
    }

private:
    long long bin_;
    FloorDivider twice_;
    int last_;
};

// Boundary of a partitioned range found from a position at or before it: steps of doubling
// length, then a binary search in the last step. Successive stimuli move the window a few
// spikes on, so this costs a handful of comparisons where a search of the whole train costs
// a dozen.
template <typename It, typename Before> It Gallop(It from, It end, Before before) {
    It lo = from;
    std::ptrdiff_t step = 1;
    while (end - lo > step && before(lo[step])) {
        lo += step;
        step *= 2;
    }
    const It hi = end - lo > step ? lo + step : end;
    return std::partition_point(lo, hi, before);
}

bool Ascending(std::span<const long long> st1) {
    return std::is_sorted(st1.begin(), st1.end());
}

// Ascending alignment times let each window continue from where the previous one was
// found; anything else searches the whole spike train per stimulus.
void CountInto(std::span<const long long> spikes, std::span<const long long> st1, long long ton,
               long long toff, bool ascending, const CentreLocator& locate, double* counts) {
    auto first = spikes.begin();
    auto last = spikes.begin();
    for (const long long s : st1) {
        const long long lo = s + ton;
        const long long hi = s + toff;
        if (ascending) {
            first = Gallop(first, spikes.end(), [lo](long long x) { return x <= lo; });
            last = Gallop(last, spikes.end(), [hi](long long x) { return x < hi; });
        } else {
            first = std::upper_bound(spikes.begin(), spikes.end(), lo);
            last = std::lower_bound(first, spikes.end(), hi);
        }
        for (auto it = first; it < last; ++it)
            counts[locate(*it - lo)] += 1.0;
    }
}

std::span<const double> SortedView(const std::vector<double>& spikes,
                                   std::vector<double>& scratch) {
    if (std::is_sorted(spikes.begin(), spikes.end())) return spikes;
    scratch = spikes;
    std::sort(scratch.begin(), scratch.end());
    return scratch;
}

// Bin and window on the grid; a bin below the grid's step has no centre.
struct GridWindow {
    long long bin = 0, ton = 0, toff = 0;
    int centres = 0;
};

GridWindow WindowOnGrid(double bin, double ton, double toff) {
    GridWindow w;
    const double count = BinCentreCount(bin, toff - ton);
    if (!(count > 0.0) || count > std::numeric_limits<int>::max()) return w;
    w.bin = TimeTicks(bin);
    w.ton = TimeTicks(ton);
    w.toff = TimeTicks(toff);
    w.centres = static_cast<int>(count);
    return w;
}

} // namespace

std::vector<double> AlignmentTimes(std::span<const double> stim) {
    std::vector<double> st1;
    st1.reserve((stim.size() + 3) / 4);
    for (std::size_t i = 0; i < stim.size(); i += 4)
        st1.push_back(stim[i]);
    return st1;
}

double BinCentreCount(double bin, double ventana) {
    if (!std::isfinite(bin) || !std::isfinite(ventana)) return 0.0;
    const long long step = TimeTicks(bin);
    const long long length = TimeTicks(ventana);
    if (step <= 0 || length < 0) return 0.0;
    return static_cast<double>(length / step) + 1.0;
}

std::vector<double> BinCentres(double bin, double ventana) {
    const double count = BinCentreCount(bin, ventana);
    if (!(count > 0.0) || count > std::numeric_limits<int>::max()) return {};
    std::vector<double> t(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<double>(i) * bin;
    // k x bin in binary can pass a ventana it meets exactly in decimal (3 x 0.1 > 0.3).
    if (t.back() > ventana) t.back() = ventana;
    return t;
}

std::vector<double> SpikeCounts(std::span<const double> sortedSpikes, std::span<const double> st1,
                                double ton, double toff, double bin) {
    const GridWindow w = WindowOnGrid(bin, ton, toff);
    std::vector<double> counts(static_cast<std::size_t>(w.centres), 0.0);
    if (w.centres == 0) return counts;
    const std::vector<long long> spikes = GridTimes(sortedSpikes);
    const std::vector<long long> onsets = GridTimes(st1);
    CountInto(spikes, onsets, w.ton, w.toff, Ascending(onsets), CentreLocator(w.bin, w.centres),
              counts.data());
    return counts;
}

PsthMatrix BuildPsthMatrix(const std::vector<std::vector<double>>& units,
                           std::span<const double> st1, const PsthSettings& settings) {
    PsthMatrix m;
    const double ventana = settings.toff - settings.ton;
    m.t = BinCentres(settings.bin, ventana);
    m.r = static_cast<int>(m.t.size());
    m.col = static_cast<int>(units.size());
    m.n.resize(units.size());
    m.pst.assign(static_cast<std::size_t>(m.r) * units.size(), 0.0);
    const GridWindow w = WindowOnGrid(settings.bin, settings.ton, settings.toff);
    const std::vector<long long> onsets = GridTimes(st1);
    const bool ascending = Ascending(onsets);
    const auto fill = [&](std::size_t from, std::size_t to) {
        std::vector<double> scratch;
        for (std::size_t k = from; k < to; ++k) {
            const std::span<const double> spikes = SortedView(units[k], scratch);
            double* column = m.pst.data() + k * m.r;
            if (m.r > 0)
                CountInto(GridTimes(spikes), onsets, w.ton, w.toff, ascending,
                          CentreLocator(w.bin, w.centres), column);
            const double largest = spikes.empty() ? 0.0 : spikes.back();
            m.n[k] = largest / ventana;
            const double scale = settings.bin * m.n[k];
            for (int b = 0; b < m.r; ++b)
                column[b] /= scale;
        }
    };
    // Each unit's column is its own and comes out the same on any core: a full recording's
    // units are shared between two threads.
    if (units.size() < kUnitsForTwoThreads || std::thread::hardware_concurrency() < 2) {
        fill(0, units.size());
        return m;
    }
    const std::size_t half = units.size() / 2;
    // The future waits for the second half however the first ends.
    std::future<void> second = std::async(std::launch::async, fill, half, units.size());
    fill(0, half);
    second.get();
    return m;
}

} // namespace quorvex::unitclust
