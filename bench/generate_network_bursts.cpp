// Writes a pairs spike file of a culture that bursts as a network: every unit fires tonically
// at its own 1-5 Hz (log-uniform, with gamma-distributed intervals of shape 3: a neuron's
// refractoriness makes its tonic firing more regular than Poisson), and every 10-20 s a network burst of 0.3-1 s takes in most units, each
// firing at its own 30-80 Hz while it lasts. The bursts are spread out enough that the
// Bursts menu's bands stand apart on the raster, and each unit's bursts lie in them.
//
//   bench_generate_network_bursts --pairs FILE [--seed N] [--seconds N] [--units N]
//
// Written as acquisition software writes it: time first, "time<TAB>code" with four decimals
// and electrode.sub-unit codes, CR LF line ends, no stimulus. Units sit one to an electrode
// on electrodes 1 to 40, then as sub-unit 1 on electrodes 1, 3, 5, ... The network bursts'
// times go to standard output, one "start<TAB>end" a line, for a check of what was found.

#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTicksPerSecond = 10000.0; // four decimals
constexpr std::int64_t kRefractoryTicks = 20;
constexpr int kElectrodes = 40;
// A unit joins a network burst this often, a little after it starts: the burst spreads.
constexpr double kJoining = 0.85;
constexpr double kLatestJoin = 0.06; // s
constexpr double kTonicShape = 3.0;

struct Options {
    std::string pairsPath;
    std::uint64_t seed = 11;
    int seconds = 180;
    int units = 60;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_generate_network_bursts --pairs FILE [--seed N] "
                 "[--seconds N] [--units N]\n",
                 why);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        auto number = [&]() -> long long {
            const std::optional<long long> n = quorvex::bench::PositiveCount(value);
            if (!n) Usage(("not a positive count: " + value).c_str());
            return *n;
        };
        if (arg == "--pairs")
            o.pairsPath = value;
        else if (arg == "--seed")
            o.seed = static_cast<std::uint64_t>(number());
        else if (arg == "--seconds")
            o.seconds = static_cast<int>(number());
        else if (arg == "--units")
            o.units = static_cast<int>(number());
        else
            Usage(("unknown option " + arg).c_str());
    }
    if (o.pairsPath.empty()) Usage("give --pairs");
    if (o.units > 2 * kElectrodes) Usage("at most 80 units");
    return o;
}

std::int64_t Ticks(double seconds) {
    return static_cast<std::int64_t>(seconds * kTicksPerSecond + 0.5);
}

void AddPoisson(std::vector<std::int64_t>& ticks, std::mt19937_64& rng, double rateHz, double from,
                double to) {
    std::exponential_distribution<double> gap(rateHz);
    for (double t = from + gap(rng); t < to; t += gap(rng))
        ticks.push_back(Ticks(t));
}

void AddTonic(std::vector<std::int64_t>& ticks, std::mt19937_64& rng, double rateHz, double to) {
    std::gamma_distribution<double> gap(kTonicShape, 1.0 / (rateHz * kTonicShape));
    // Started a whole interval before 0, so the first spike is as likely anywhere.
    for (double t = -gap(rng) + gap(rng); t < to; t += gap(rng))
        if (t > 0.0) ticks.push_back(Ticks(t));
}

struct Span {
    double start = 0.0;
    double end = 0.0;
};

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    std::mt19937_64 rng(o.seed);

    std::vector<Span> bursts;
    std::uniform_real_distribution<double> every(10.0, 20.0);
    std::uniform_real_distribution<double> lasting(0.3, 1.0);
    for (double t = 3.0 + every(rng) / 2; t + 1.0 < o.seconds; t += every(rng))
        bursts.push_back({t, t + lasting(rng)});

    std::uniform_real_distribution<double> tonic(std::log(1.0), std::log(5.0));
    std::uniform_real_distribution<double> bursting(30.0, 80.0);
    std::uniform_real_distribution<double> join(0.0, kLatestJoin);
    std::bernoulli_distribution joins(kJoining);
    struct Record {
        std::int64_t tick;
        std::string code;
    };
    std::vector<Record> records;
    for (int u = 0; u < o.units; ++u) {
        const int electrode = u < kElectrodes ? u + 1 : 2 * (u - kElectrodes) + 1;
        const int subunit = u < kElectrodes ? 0 : 1;
        std::vector<std::int64_t> ticks;
        AddTonic(ticks, rng, std::exp(tonic(rng)), o.seconds);
        const double rate = bursting(rng);
        for (const Span& b : bursts)
            if (joins(rng)) AddPoisson(ticks, rng, rate, b.start + join(rng), b.end);
        std::sort(ticks.begin(), ticks.end());
        // A unit cannot fire twice within its refractory time.
        const std::string code = std::to_string(electrode) + "." + std::to_string(subunit);
        std::int64_t last = -kRefractoryTicks;
        for (const std::int64_t t : ticks)
            if (t > 0 && t - last >= kRefractoryTicks) {
                records.push_back({t, code});
                last = t;
            }
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.tick < b.tick; });
    std::string pairs;
    for (const Record& r : records)
        pairs += quorvex::bench::TenThousandthsText(r.tick) + "\t" + r.code + "\r\n";
    if (!quorvex::bench::WriteWholeFile(o.pairsPath, pairs)) return 1;
    for (const Span& b : bursts)
        std::printf("%.4f\t%.4f\n", b.start, b.end);
    std::fprintf(stderr, "%s: %d units, %zu spikes, %zu network bursts, %d s, %.2f MB\n",
                 o.pairsPath.c_str(), o.units, records.size(), bursts.size(), o.seconds,
                 pairs.size() / 1e6);
    return 0;
}
