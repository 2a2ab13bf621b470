#include "Psth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvex::unitclust {

namespace {

// Halfway points between consecutive centres: the inner bin edges.
std::vector<double> Midpoints(std::span<const double> centres) {
    std::vector<double> mid(centres.size() > 1 ? centres.size() - 1 : 0);
    for (std::size_t i = 0; i < mid.size(); ++i)
        mid[i] = centres[i] + (centres[i + 1] - centres[i]) / 2.0;
    return mid;
}

// Bin of one value: the number of inner edges at or below it. On the evenly spaced centres the
// PSTH uses, the guess from the step is exact or off by one, so the edges are only consulted to
// settle it; uneven centres fall back to a binary search.
class BinLocator {
public:
    explicit BinLocator(std::span<const double> centres)
        : mid_(Midpoints(centres)), count_(static_cast<int>(centres.size())) {
        if (count_ > 1) {
            step_ = centres[1] - centres[0];
            origin_ = centres[0];
            even_ = step_ > 0.0;
            inverseStep_ = 1.0 / step_;
            for (int i = 2; even_ && i < count_; ++i)
                even_ = std::abs((centres[i] - centres[i - 1]) - step_) <= 1e-9 * step_;
        }
    }

    int operator()(double v) const {
        if (count_ <= 1) return 0;
        if (!even_) return Search(v);
        // Truncation rounds down here because the guess is clamped to be positive first.
        const double guess = (v - origin_) * inverseStep_ + 0.5;
        int b = !(guess >= 1.0) ? 0 : guess >= count_ - 1 ? count_ - 1 : static_cast<int>(guess);
        for (int tries = 0; tries < 2; ++tries) {
            if (b > 0 && v < mid_[b - 1])
                --b;
            else if (b < count_ - 1 && v >= mid_[b])
                ++b;
            else
                return b;
        }
        return Search(v);
    }

private:
    int Search(double v) const {
        return static_cast<int>(std::upper_bound(mid_.begin(), mid_.end(), v) - mid_.begin());
    }

    std::vector<double> mid_;
    int count_ = 0;
    double step_ = 0.0;
    double inverseStep_ = 0.0;
    double origin_ = 0.0;
    bool even_ = false;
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

// Ascending finite alignment times let each window continue from where the previous one was
// found; anything else searches the whole spike train per stimulus.
bool Ascending(std::span<const double> st1) {
    for (std::size_t i = 0; i < st1.size(); ++i)
        if (!std::isfinite(st1[i]) || (i > 0 && st1[i] < st1[i - 1])) return false;
    return true;
}

void CountInto(std::span<const double> spikes, std::span<const double> st1, double ton, double toff,
               bool ascending, const BinLocator& locate, double* counts) {
    auto first = spikes.begin();
    auto last = spikes.begin();
    for (const double s : st1) {
        const double lo = s + ton;
        const double hi = s + toff;
        if (ascending && std::isfinite(lo) && std::isfinite(hi)) {
            first = Gallop(first, spikes.end(), [lo](double x) { return !(lo < x); });
            last = Gallop(last, spikes.end(), [hi](double x) { return x < hi; });
        } else {
            first = std::upper_bound(spikes.begin(), spikes.end(), lo);
            last = std::lower_bound(first, spikes.end(), hi);
        }
        for (auto it = first; it < last; ++it)
            counts[locate((*it - s) - ton)] += 1.0;
    }
}

std::span<const double> SortedView(const std::vector<double>& spikes,
                                   std::vector<double>& scratch) {
    if (std::is_sorted(spikes.begin(), spikes.end())) return spikes;
    scratch = spikes;
    std::sort(scratch.begin(), scratch.end());
    return scratch;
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
    if (!std::isfinite(bin) || !std::isfinite(ventana) || bin <= 0.0) return 0.0;
    // The analysis run-time's range rule, so that the centres here and the plotting axis the
    // program builds from the same range agree in count.
    const double quotient = ventana / bin;
    const double tolerance = 1e-10 * std::max(1.0, std::abs(quotient));
    if (quotient < -tolerance) return 0.0;
    return std::floor(quotient + tolerance) + 1;
}

std::vector<double> BinCentres(double bin, double ventana) {
    const double count = BinCentreCount(bin, ventana);
    if (!(count > 0.0) || count > std::numeric_limits<int>::max()) return {};
    std::vector<double> t(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<double>(i) * bin;
    if (t.back() > ventana) t.back() = ventana;
    return t;
}

std::vector<double> SpikeCounts(std::span<const double> sortedSpikes, std::span<const double> st1,
                                double ton, double toff, std::span<const double> centres) {
    std::vector<double> counts(centres.size(), 0.0);
    if (!centres.empty())
        CountInto(sortedSpikes, st1, ton, toff, Ascending(st1), BinLocator(centres), counts.data());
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
    const BinLocator locate(m.t);
    const bool ascending = Ascending(st1);
    std::vector<double> scratch;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const std::span<const double> spikes = SortedView(units[k], scratch);
        double* column = m.pst.data() + k * m.r;
        if (m.r > 0) CountInto(spikes, st1, settings.ton, settings.toff, ascending, locate, column);
        const double largest = spikes.empty() ? 0.0 : spikes.back();
        m.n[k] = largest / ventana;
        const double scale = settings.bin * m.n[k];
        for (int b = 0; b < m.r; ++b)
            column[b] /= scale;
    }
    return m;
}

} // namespace quorvex::unitclust
