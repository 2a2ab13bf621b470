// Writes a pairs spike file whose units respond to the stimulus in four planted ways, and a
// truth file naming each unit's way, so a classification can be scored against what is known:
//
//   early      a burst 10-60 ms after each stimulus on a low baseline
//   late       a burst 200-400 ms after each stimulus on a low baseline
//   inhibited  a high baseline silenced for 300 ms after each stimulus
//   none       a flat baseline, no response
//
//   bench_generate_planted --pairs pairs.txt --truth truth.txt [--seed 7] [--stimuli 200]
//
// The pairs file is written as acquisition software writes it: time first, "time<TAB>code"
// with four decimals and electrode.sub-unit codes (electrodes from 1), CR LF line ends, and
// each stimulus as a 1000 mark at its onset and a 2000 mark 50 ms later, so every stimulus
// is an alignment time of the classification. The truth file lists "label<TAB>code<TAB>type"
// per unit, code being 5 x electrode + sub-unit as the exchange files carry it.

#include "BenchSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTicksPerSecond = 10000.0; // four decimals
constexpr std::int64_t kRefractoryTicks = 20;
constexpr int kElectrodes = 12;
constexpr double kStimulusSpacing = 2.0; // seconds, jittered by up to +-0.2 s

enum class Response { Early, Late, Inhibited, None };

const char* Name(Response r) {
    switch (r) {
    case Response::Early:
        return "early";
    case Response::Late:
        return "late";
    case Response::Inhibited:
        return "inhibited";
    case Response::None:
        return "none";
    }
    return "?";
}

struct Unit {
    int electrode = 0;
    int subunit = 0;
    Response response = Response::None;
    std::vector<std::int64_t> ticks;
};

struct Options {
    std::string pairsPath;
    std::string truthPath;
    std::uint64_t seed = 7;
    int stimuli = 200;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_generate_planted --pairs FILE --truth FILE [--seed N] "
                 "[--stimuli N]\n",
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
        else if (arg == "--truth")
            o.truthPath = value;
        else if (arg == "--seed")
            o.seed = static_cast<std::uint64_t>(number());
        else if (arg == "--stimuli")
            o.stimuli = static_cast<int>(number());
        else
            Usage(("unknown option " + arg).c_str());
    }
    if (o.pairsPath.empty() || o.truthPath.empty()) Usage("give --pairs and --truth");
    return o;
}

std::int64_t Ticks(double seconds) {
    return static_cast<std::int64_t>(seconds * kTicksPerSecond + 0.5);
}

// Forty units: sub-units 0 to 2 on all twelve electrodes and sub-unit 3 on four of them.
// The four responses go round in turn, so every type appears on many electrodes and the
// class map shows them mixed.
std::vector<Unit> Layout() {
    std::vector<Unit> units;
    for (int e = 1; e <= kElectrodes; ++e) {
        const int subunits = e % 3 == 0 ? 4 : 3;
        for (int s = 0; s < subunits; ++s)
            units.push_back({e, s, Response::None, {}});
    }
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i].response = static_cast<Response>(i % 4);
    return units;
}

void AddPoisson(std::vector<std::int64_t>& ticks, std::mt19937_64& rng, double rateHz, double from,
                double to) {
    std::exponential_distribution<double> gap(rateHz);
    for (double t = from + gap(rng); t < to; t += gap(rng))
        ticks.push_back(Ticks(t));
}

// Rates are set so that the four histograms differ by about as much as units of one type
// differ among themselves by chance, times three: a fair test of telling them apart, neither
// trivial nor hopeless. Units of a type vary by +-10 % in rate and burst size.
void Fire(Unit& u, const std::vector<double>& onsets, double end, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> spread(0.9, 1.1);
    const bool early = u.response == Response::Early;
    std::poisson_distribution<int> burst((early ? 1.5 : 4.0) * spread(rng));
    const double baseline = (u.response == Response::Inhibited ? 12.0
                             : u.response == Response::None    ? 4.0
                                                               : 2.0) *
                            spread(rng);
    AddPoisson(u.ticks, rng, baseline, 0.0, end);
    for (const double s : onsets) {
        if (u.response == Response::Inhibited) {
            const std::int64_t from = Ticks(s);
            const std::int64_t to = Ticks(s + 0.3);
            std::erase_if(u.ticks, [&](std::int64_t t) { return t >= from && t <= to; });
        } else if (u.response != Response::None) {
            std::uniform_real_distribution<double> at(early ? 0.010 : 0.200, early ? 0.060 : 0.400);
            for (int k = burst(rng); k > 0; --k)
                u.ticks.push_back(Ticks(s + at(rng)));
        }
    }
    std::sort(u.ticks.begin(), u.ticks.end());
    // A unit cannot fire twice within its refractory time.
    std::vector<std::int64_t> kept;
    for (const std::int64_t t : u.ticks)
        if (t > 0 && (kept.empty() || t - kept.back() >= kRefractoryTicks)) kept.push_back(t);
    u.ticks = std::move(kept);
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    std::mt19937_64 rng(o.seed);

    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::vector<double> onsets;
    for (int k = 0; k < o.stimuli; ++k)
        onsets.push_back(Ticks(1.0 + kStimulusSpacing * k + jitter(rng)) / kTicksPerSecond);
    const double end = onsets.back() + kStimulusSpacing;

    std::vector<Unit> units = Layout();
    for (Unit& u : units)
        Fire(u, onsets, end, rng);

    struct Record {
        std::int64_t tick;
        std::string code;
    };
    std::vector<Record> records;
    for (const double s : onsets) {
        records.push_back({Ticks(s), "1000"});
        records.push_back({Ticks(s + 0.05), "2000"});
    }
    for (const Unit& u : units) {
        const std::string code = std::to_string(u.electrode) + "." + std::to_string(u.subunit);
        for (const std::int64_t t : u.ticks)
            records.push_back({t, code});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.tick < b.tick; });
    std::string pairs;
    for (const Record& r : records)
        pairs += quorvex::bench::TenThousandthsText(r.tick) + "\t" + r.code + "\r\n";

    std::string truth = "label\tcode\ttype\r\n";
    std::size_t spikes = 0;
    for (const Unit& u : units) {
        truth += std::to_string(u.electrode) + "." + std::to_string(u.subunit) + "\t" +
                 std::to_string(5 * u.electrode + u.subunit) + "\t" + Name(u.response) + "\r\n";
        spikes += u.ticks.size();
    }
    if (!quorvex::bench::WriteWholeFile(o.pairsPath, pairs) || !quorvex::bench::WriteWholeFile(o.truthPath, truth)) return 1;
    std::printf("%s: %zu units, %zu spikes, %d stimuli, %.2f MB\n", o.pairsPath.c_str(),
                units.size(), spikes, o.stimuli, pairs.size() / 1e6);
    return 0;
}
