#include "Curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvex::unitclust {

std::vector<double> Autocorrelogram(std::span<const double> spikes, double bin,
                                    const LagRows& lags) {
    std::vector<double> out(static_cast<std::size_t>(lags.rows()), 0.0);
    if (spikes.empty()) return out;
    // Pairs i < j only: their differences are >= 0, and the pair (j, i) sits at the opposite
    // lag, so one side is counted and mirrored. The scan of j stops past the largest lag.
    const double inverseBin = 1.0 / bin;
    const double reach = (lags.maxLag + 0.5) * bin;
    // One spare lag: a difference just under the reach can round up to L + 1.
    std::vector<std::uint64_t> oneSide(static_cast<std::size_t>(lags.maxLag) + 2, 0);
    std::uint64_t* counts = oneSide.data();
    const std::size_t n = spikes.size();
    const double* t = spikes.data();
    for (std::size_t i = 0; i < n; ++i) {
        const double ti = t[i];
        // The differences are >= 0 here, so truncation is LagOf's rounding; at Maximum Lag 0
        // this loop meets every pair of the recording and is the whole cost of the run.
        for (std::size_t j = i + 1; j < n && t[j] - ti < reach; ++j)
            ++counts[static_cast<std::size_t>((t[j] - ti) * inverseBin + 0.5)];
    }
    const double atZero = static_cast<double>(n) + 2.0 * static_cast<double>(oneSide[0]);
    for (int lag = 1 - lags.maxLag; lag <= lags.maxLag; ++lag)
        out[static_cast<std::size_t>(lags.rowOfLag(lag))] =
            static_cast<double>(oneSide[static_cast<std::size_t>(std::abs(lag))]) / atZero;
    out[static_cast<std::size_t>(lags.rowOfLag(0))] = 1.0;
    return out;
}

std::vector<double> StimulusCorrelogram(std::span<const double> spikes, std::span<const double> st1,
                                        double bin, const LagRows& lags) {
    std::vector<double> out(static_cast<std::size_t>(lags.rows()), 0.0);
    if (st1.empty()) return out;
    const double inverseBin = 1.0 / bin;
    const double reach = (lags.maxLag + 0.5) * bin;
    for (const double s : st1) {
        auto it = std::upper_bound(spikes.begin(), spikes.end(), s - reach);
        for (; it != spikes.end() && *it - s < reach; ++it)
            if (const int row = lags.rowOfLag(LagOf(*it - s, inverseBin)); row >= 0)
                out[static_cast<std::size_t>(row)] += 1.0;
    }
    for (double& v : out)
        v /= static_cast<double>(st1.size());
    return out;
}

std::vector<double> Intervals(std::span<const double> spikes) {
    std::vector<double> d;
    if (spikes.size() < 2) return d;
    d.reserve(spikes.size() - 1);
    for (std::size_t i = 1; i < spikes.size(); ++i)
        d.push_back(spikes[i] - spikes[i - 1]);
    return d;
}

std::vector<double> RateHistogram(std::span<const double> spikes, const CentredBins& bins) {
    std::vector<double> rates = Intervals(spikes);
    std::erase(rates, 0.0);
    for (double& v : rates)
        v = 1.0 / v;
    std::vector<double> counts(static_cast<std::size_t>(bins.rows()), 0.0);
    bins.count(rates, counts.data());
    return counts;
}

std::vector<double> IntervalHistogram(std::span<const double> spikes, const CentredBins& bins) {
    std::vector<double> ms = Intervals(spikes);
    for (double& v : ms)
        v *= 1000.0;
    std::vector<double> counts(static_cast<std::size_t>(bins.rows()), 0.0);
    bins.count(ms, counts.data());
    return counts;
}

std::vector<double> FiringRateCurve(std::span<const double> spikes, const CentredBins& bins) {
    std::vector<double> rate(static_cast<std::size_t>(bins.rows()), 0.0);
    bins.count(spikes, rate.data());
    for (double& v : rate)
        v /= bins.step();
    return rate;
}

std::vector<double> IntervalHazard(std::span<const double> spikes, const CentredBins& bins) {
    // Intervals ending in each row, and those running past the last one; the intervals that
    // reach a row are then summed from the far end, each interval counted by the same row
    // test, so no sorting is needed.
    std::vector<double> hazard(static_cast<std::size_t>(bins.rows()), 0.0);
    double beyond = 0.0;
    const double last = bins.origin() + (bins.rows() + 0.5) * bins.step();
    for (std::size_t i = 1; i < spikes.size(); ++i) {
        const double d = spikes[i] - spikes[i - 1];
        if (const int row = bins.rowOf(d); row >= 0)
            hazard[static_cast<std::size_t>(row)] += 1.0;
        else if (d >= last)
            beyond += 1.0;
    }
    double atRisk = beyond;
    for (int q = bins.rows() - 1; q >= 0; --q) {
        double& h = hazard[static_cast<std::size_t>(q)];
        atRisk += h;
        h = atRisk > 0 ? h / (bins.step() * atRisk) : 0.0;
    }
    return hazard;
}

double PooledIntervalQuantile(const std::vector<std::vector<double>>& units, double fraction) {
    std::vector<double> all;
    std::size_t total = 0;
    for (const auto& u : units)
        total += u.empty() ? 0 : u.size() - 1;
    all.reserve(total);
    for (const auto& u : units)
        for (std::size_t i = 1; i < u.size(); ++i)
            all.push_back(u[i] - u[i - 1]);
    if (all.empty()) return 0.0;
    const auto k = static_cast<std::size_t>(
        std::clamp(std::ceil(fraction * static_cast<double>(all.size())) - 1.0, 0.0,
                   static_cast<double>(all.size() - 1)));
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k), all.end());
    return all[k];
}

} // namespace quorvex::unitclust
