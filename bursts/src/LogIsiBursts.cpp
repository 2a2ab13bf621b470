#include "bursts/UnitBurstDetection.h"

#include "TrainTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvex::bursts {

namespace {

// The histogram is smoothed with a Gaussian of 0.2 decade standard deviation (two bins at the
// default ten per decade), cut at three. Less leaves the few ISIs a Poisson train has on the
// rising flank of its single peak as bumps, each a "peak" with a deep minimum beside it; and
// the bins per decade should change how finely the threshold is placed, not how noisy the
// curve is.
constexpr double kSmoothingDecades = 0.2;

int BinCount(int binsPerDecade) {
    return (kLogIsiLastDecade - kLogIsiFirstDecade) * binsPerDecade;
}

// The lower edge of every bin but the first, in ticks. The exponent is kept as a whole
// numerator over binsPerDecade, so whole decades (1 ms, 10 ms, 100 ms) are exact edges.
std::vector<long long> BinEdges(int binsPerDecade) {
    const int bins = BinCount(binsPerDecade);
    std::vector<long long> edges(static_cast<std::size_t>(bins - 1));
    for (int k = 1; k < bins; ++k) {
        const double exponent =
            static_cast<double>(kLogIsiFirstDecade * binsPerDecade + k) / binsPerDecade;
        edges[static_cast<std::size_t>(k - 1)] = TimeTicks(std::pow(10.0, exponent));
    }
    return edges;
}

std::vector<double> Smoothed(const std::vector<double>& counts, int binsPerDecade) {
    const double sigma = kSmoothingDecades * binsPerDecade;
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> weights(static_cast<std::size_t>(2 * reach + 1));
    for (int d = -reach; d <= reach; ++d)
        weights[static_cast<std::size_t>(d + reach)] = std::exp(-0.5 * d * d / (sigma * sigma));
    const int bins = static_cast<int>(counts.size());
    std::vector<double> out(counts.size(), 0.0);
    for (int k = 0; k < bins; ++k) {
        // Weights renormalised at the ends, so the first and last bins are not pulled down.
        double sum = 0.0, weight = 0.0;
        for (int d = -reach; d <= reach; ++d) {
            if (k + d < 0 || k + d >= bins) continue;
            const double w = weights[static_cast<std::size_t>(d + reach)];
            sum += w * counts[static_cast<std::size_t>(k + d)];
            weight += w;
        }
        out[static_cast<std::size_t>(k)] = sum / weight;
    }
    return out;
}

// A maximum below 1% of the highest bin is no peak: a lone ISI far from all others (a double
// detection at 0.3 ms, say) would otherwise be one, with an empty valley beside it.
constexpr double kLeastPeakShare = 0.01;

// Local maxima above zero. A flat top counts once, at its middle (the lower middle of an even
// plateau), and only when the curve falls on both sides of it.
std::vector<std::size_t> Peaks(const std::vector<double>& h) {
    std::vector<std::size_t> peaks;
    const double least = kLeastPeakShare * *std::max_element(h.begin(), h.end());
    std::size_t k = 0;
    while (k < h.size()) {
        std::size_t end = k;
        while (end + 1 < h.size() && h[end + 1] == h[k])
            ++end;
        const bool risesBefore = k == 0 || h[k - 1] < h[k];
        const bool fallsAfter = end + 1 == h.size() || h[end + 1] < h[k];
        if (h[k] > 0.0 && h[k] >= least && risesBefore && fallsAfter)
            peaks.push_back((k + end) / 2);
        k = end + 1;
    }
    return peaks;
}

// The lowest bin strictly between two peaks; where the lowest value spans several bins, the
// middle of its first stretch, so a wide empty valley puts the threshold in its middle and not
// against the intra-burst flank.
std::size_t Valley(const std::vector<double>& h, std::size_t from, std::size_t to) {
    std::size_t lowest = from + 1;
    for (std::size_t k = from + 1; k < to; ++k)
        if (h[k] < h[lowest]) lowest = k;
    std::size_t end = lowest;
    while (end + 1 < to && h[end + 1] == h[lowest])
        ++end;
    return (lowest + end) / 2;
}

std::string Milliseconds(double seconds) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4g ms", seconds * 1000.0);
    return buf;
}

// Maximal runs of intervals at most `threshold` that hold at least `minSpikes` spikes, and
// (when `core` is below `threshold`) a run of at least `minSpikes` spikes whose intervals are
// at most `core`: the paper's burst cores, widened by the burst-related spikes around them.
std::vector<Burst> Runs(const std::vector<double>& times, const std::vector<long long>& ticks,
                        long long threshold, long long core, std::size_t minSpikes) {
    std::vector<Burst> bursts;
    const std::size_t n = ticks.size();
    std::size_t i = 0;
    while (i + 1 < n) {
        if (ticks[i + 1] - ticks[i] > threshold) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        std::size_t coreRun = 0, longestCore = 0; // intervals
        while (i + 1 < n && ticks[i + 1] - ticks[i] <= threshold) {
            coreRun = ticks[i + 1] - ticks[i] <= core ? coreRun + 1 : 0;
            longestCore = std::max(longestCore, coreRun);
            ++i;
        }
        if (i - first + 1 >= minSpikes && longestCore + 1 >= minSpikes)
            bursts.push_back({first, i, times[first], times[i]});
    }
    return bursts;
}

} // namespace

double LogIsiHistogram::BinCentre(std::size_t k) const {
    const double exponent =
        (kLogIsiFirstDecade * binsPerDecade + static_cast<double>(k) + 0.5) / binsPerDecade;
    return std::pow(10.0, exponent);
}

LogIsiHistogram MakeLogIsiHistogram(const UnitTrain& train, int binsPerDecade) {
    LogIsiHistogram h;
    h.binsPerDecade = std::max(1, binsPerDecade);
    h.counts.assign(static_cast<std::size_t>(BinCount(h.binsPerDecade)), 0.0);
    const std::vector<long long> edges = BinEdges(h.binsPerDecade);
    long long previous = 0;
    for (std::size_t i = 0; i < train.times.size(); ++i) {
        const long long current = TimeTicks(train.times[i]);
        if (i > 0) {
            const auto bin =
                std::upper_bound(edges.begin(), edges.end(), current - previous) - edges.begin();
            h.counts[static_cast<std::size_t>(bin)] += 1.0;
        }
        previous = current;
    }
    h.smoothed = Smoothed(h.counts, h.binsPerDecade);
    return h;
}

UnitBursts DetectBursts(const UnitTrain& train, const LogIsiParameters& parameters) {
    UnitBursts out;
    out.code = train.code;
    if (std::string why = CheckBurstParameters(parameters); !why.empty()) {
        out.note = why;
        return out;
    }
    if (train.times.size() < 2) {
        out.note = "fewer than two spikes: no ISI histogram";
        return out;
    }
    const LogIsiHistogram histogram = MakeLogIsiHistogram(train, parameters.binsPerDecade);
    const std::vector<double>& h = histogram.smoothed;
    const std::vector<std::size_t> peaks = Peaks(h);

    // The intra-burst peak: the highest below the cut-off, the first of equals.
    std::size_t intra = 0;
    bool haveIntra = false;
    std::size_t intraRank = 0; // its place in `peaks`
    for (std::size_t p = 0; p < peaks.size(); ++p) {
        if (!(histogram.BinCentre(peaks[p]) < parameters.cutoff)) break;
        if (!haveIntra || h[peaks[p]] > h[intra]) {
            intra = peaks[p];
            intraRank = p;
            haveIntra = true;
        }
    }
    if (!haveIntra) {
        out.note = "no intra-burst peak below " + Milliseconds(parameters.cutoff);
        return out;
    }

    // The first peak after it whose valley is deep enough sets the threshold.
    std::optional<std::size_t> valley;
    for (std::size_t p = intraRank + 1; p < peaks.size() && !valley; ++p) {
        const std::size_t v = Valley(h, intra, peaks[p]);
        const double voidParameter = 1.0 - h[v] / std::sqrt(h[intra] * h[peaks[p]]);
        if (voidParameter >= parameters.voidThreshold) valley = v;
    }
    if (!valley) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%g", parameters.voidThreshold);
        out.note = "no minimum with void parameter >= " + std::string(buf) +
                   " after the intra-burst peak at " + Milliseconds(histogram.BinCentre(intra));
        return out;
    }

    const double isiThreshold = histogram.BinCentre(*valley);
    out.isiThreshold = isiThreshold;
    const std::vector<long long> ticks = detail::TrainTicks(train.times);
    const long long threshold = TimeTicks(isiThreshold);
    const long long cutoff = TimeTicks(parameters.cutoff);
    const std::size_t minSpikes = static_cast<std::size_t>(parameters.minSpikes);
    // Above the cut-off the threshold only widens the cores the cut-off finds; at or below it,
    // every run of the threshold is its own core, and the threshold alone delimits bursts.
    out.bursts = Runs(train.times, ticks, threshold, std::min(threshold, cutoff), minSpikes);
    return out;
}

} // namespace quorvex::bursts
