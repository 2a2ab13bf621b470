#include "bursts/UnitBurstDetection.h"

#include "TrainTicks.h"

#include <array>
#include <cmath>
#include <limits>

namespace quorvex::bursts {

namespace {

constexpr double kLn10 = 2.302585092994045684;
constexpr std::size_t kSeedIntervals = 3;
constexpr std::size_t kFewestSpikes = 3; // trimming stops there

// ln(n!). A table below 256 (built once, by sums of logarithms); Stirling's series above,
// where its first three terms are exact to double precision. std::lgamma is avoided because
// it writes the global signgam, and the units are worked on in several threads.
double LogFactorial(std::size_t n) {
    constexpr std::size_t kTable = 256;
    static const std::array<double, kTable> table = [] {
        std::array<double, kTable> t{};
        for (std::size_t k = 1; k < kTable; ++k)
            t[k] = t[k - 1] + std::log(static_cast<double>(k));
        return t;
    }();
    if (n < kTable) return table[n];
    const double z = static_cast<double>(n) + 1.0; // ln Gamma(z)
    const double z2 = z * z;
    return (z - 0.5) * std::log(z) - z + 0.91893853320467274178 +
           (1.0 / 12.0 - (1.0 / 360.0 - 1.0 / (1260.0 * z2)) / z2) / z;
}

// ln P(N >= n) for N Poisson with mean x > 0, n >= 1: the regularised lower incomplete gamma
// P(n, x). Below x = n + 1 its series converges quickly and is summed in log space; above, the
// continued fraction gives Q = 1 - P, which is then at most about one half, so log1p(-Q) loses
// nothing.
double LogProbabilityAtLeast(std::size_t n, double x) {
    const double a = static_cast<double>(n);
    constexpr double kEpsilon = 1e-16;
    constexpr std::size_t kMostTerms = 100000;
    if (x < a + 1.0) {
        // Reciprocals from a table where it reaches: a division per term would be most of the
        // cost of the method, which evaluates the surprise some ten times per seed.
        constexpr std::size_t kReciprocals = 4096;
        static const std::array<double, kReciprocals> reciprocal = [] {
            std::array<double, kReciprocals> r{};
            for (std::size_t m = 1; m < kReciprocals; ++m)
                r[m] = 1.0 / static_cast<double>(m);
            return r;
        }();
        double term = 1.0, sum = 1.0;
        for (std::size_t k = 1; k < kMostTerms; ++k) {
            const std::size_t m = n + k;
            term *= m < kReciprocals ? x * reciprocal[m] : x / static_cast<double>(m);
            sum += term;
            if (term < sum * kEpsilon) break;
        }
        return -x + a * std::log(x) - LogFactorial(n) + std::log(sum);
    }
    constexpr double kTiny = std::numeric_limits<double>::min() / kEpsilon;
    double b = x + 1.0 - a;
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (std::size_t i = 1; i < kMostTerms; ++i) {
        const double an = -static_cast<double>(i) * (static_cast<double>(i) - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < kEpsilon) break;
    }
    const double q = std::exp(-x + a * std::log(x) - LogFactorial(n - 1)) * h;
    return std::log1p(-q);
}

} // namespace

double PoissonSurprise(std::size_t n, double expected) {
    if (std::isnan(expected) || expected < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (n == 0) return 0.0;
    if (expected == 0.0) return std::numeric_limits<double>::infinity();
    if (std::isinf(expected)) return 0.0;
    // A probability a hair above 1 from rounding would read as a negative surprise.
    return std::max(0.0, -LogProbabilityAtLeast(n, expected) / kLn10);
}

UnitBursts DetectBursts(const UnitTrain& train, const PoissonSurpriseParameters& parameters) {
    UnitBursts out;
    out.code = train.code;
    if (std::string why = CheckBurstParameters(parameters); !why.empty()) {
        out.note = why;
        return out;
    }
    const std::size_t n = train.times.size();
    if (n < kSeedIntervals + 1) return out;
    const std::vector<long long> ticks = detail::TrainTicks(train.times);
    const long long span = ticks[n - 1] - ticks[0];
    if (span <= 0) {
        out.note = "all spikes at one time: no mean interval";
        return out;
    }
    const long long intervals = static_cast<long long>(n - 1);
    // A seed interval is shorter than half the mean interval span / (n - 1). Exactly, on
    // whole ticks: 2 isi < span / (n - 1)  <=>  2 isi <= ceil(span / (n - 1)) - 1.
    const long long seedLimit = (span + intervals - 1) / intervals - 1;
    const auto isShort = [&](std::size_t i) { return 2 * (ticks[i + 1] - ticks[i]) <= seedLimit; };
    // Spikes a Poisson train of the unit's mean rate is expected to fire per tick.
    const double ratePerTick = static_cast<double>(intervals) / static_cast<double>(span);
    const auto surprise = [&](std::size_t first, std::size_t last) {
        return PoissonSurprise(last - first + 1,
                               ratePerTick * static_cast<double>(ticks[last] - ticks[first]));
    };

    std::size_t shortRun = 0; // short intervals ending at spike i
    for (std::size_t i = 1; i < n; ++i) {
        shortRun = isShort(i - 1) ? shortRun + 1 : 0;
        if (shortRun < kSeedIntervals) continue;
        const std::size_t seed = i - kSeedIntervals;
        std::size_t last = i;
        double s = surprise(seed, last);
        while (last + 1 < n) {
            const double longer = surprise(seed, last + 1);
            if (!(longer > s)) break;
            s = longer;
            ++last;
        }
        std::size_t first = seed;
        for (std::size_t k = seed + 1; last - k + 1 >= kFewestSpikes; ++k) {
            const double trimmed = surprise(k, last);
            if (trimmed > s) {
                s = trimmed;
                first = k;
            }
        }
        if (s >= parameters.minSurprise) {
            Burst burst{first, last, train.times[first], train.times[last]};
            burst.surprise = s;
            out.bursts.push_back(burst);
            // The next seed lies wholly after this burst: its first interval is the one after
            // spike last + 1.
            i = last + 1;
            shortRun = 0;
        }
    }
    return out;
}

} // namespace quorvex::bursts
