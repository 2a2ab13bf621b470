// Writes a pairs spike file in which four response shapes are planted for one classification
// program, each carried by units that fire at very different rates, and a truth file naming
// each unit's shape. Counts grow with how much a unit fires, so unscaled curves group units
// by rate; a classification recovers the shapes only if it looks past the rate. (The interval
// hazard of freqclust2 divides by the intervals at risk, so there the amount of firing drops
// out by itself and only the very different heights of the four hazards remain.)
//
//   bench_generate_shapes --program NAME --pairs pairs.txt --truth truth.txt [--seed 1]
//
// NAME is the program the file is meant for, and picks the family of shapes:
//
//   unitclust, stimclust   around each of 200 stimuli about 2 s apart, on a baseline of
//                          2-20 Hz: early (6 x baseline 10-60 ms after the onset), late
//                          (3 x baseline 200-400 ms after), suppressed (silent for 300 ms),
//                          none; about 401 s
//   autoclust              mean rates 2.5-20 Hz: poisson, refractory (20 ms dead time),
//                          bursty (bursts of 3-5 spikes 3-5 ms apart), oscillating (rate
//                          modulated by +-90 % at 8 Hz); 300 s
//   freqclust, intervclust, freqclust2
//                          one interval process per shape while the unit is active, the unit
//                          active in 10 % to all of the recording's 4-s blocks: regular
//                          (gamma, order 8, mean 20 ms), poisson (mean 50 ms), bursting
//                          (3-5 spikes 3-5 ms apart, then 60 ms + a mean 140 ms), refractory
//                          (40 ms dead time + a mean 40 ms); 200 s
//   ratecurve              rate over the recording times 2-20 Hz: rising (0.2 to 1.8 x),
//                          falling (1.8 to 0.2 x), bump (0.5 x with a peak of 3 x in the
//                          middle), constant; 200 s
//
// 48 units: sub-units 0 to 3 on electrodes 1 to 12, the shapes in turn. Each shape has the
// same twelve scales, evenly spread on a log scale over the range above (a factor of ten, of
// eight for autoclust; for the interval programs the active fraction 0.1 to 1), given out to
// its units in random order and varied by +-3 %, so the rate says nothing about the shape.
//
// The pairs file is written as acquisition software writes it (see generate_planted.cpp):
// "time<TAB>electrode.sub-unit" with four decimals, CR LF, and for the stimulus programs a
// 1000 mark at each onset and a 2000 mark 50 ms later. The truth file has one line per unit,
// "label<TAB>code<TAB>shape<TAB>scale", scale being the unit's rate (Hz) or active fraction.

#include "BenchSupport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kTicksPerSecond = 10000.0; // four decimals
constexpr int kElectrodes = 12;
constexpr int kSubunits = 4;
constexpr int kShapes = 4;
constexpr int kScales = kElectrodes * kSubunits / kShapes;
static_assert(kSubunits <= 5, "a code is 5 x electrode + sub-unit");

using Rng = std::mt19937_64;

std::int64_t Ticks(double seconds) {
    return static_cast<std::int64_t>(seconds * kTicksPerSecond + 0.5);
}

// Four shapes for the programs that share one kind of curve, and the scales their units get.
struct Family {
    std::vector<std::string_view> programs;
    std::string_view shapes[kShapes];
    double lowScale, highScale; // the twelve scales span these
    double duration;            // seconds; the stimulus family sets its own
    bool stimuli;
};

const Family kStimulusLocked{{"unitclust", "stimclust"},
                             {"early", "late", "suppressed", "none"}, 2.0, 20.0, 0.0, true};
const Family kCorrelation{{"autoclust"},
                          {"poisson", "refractory", "bursty", "oscillating"}, 2.5, 20.0, 300.0,
                          false};
const Family kIntervals{{"freqclust", "intervclust", "freqclust2"},
                        {"regular", "poisson", "bursting", "refractory"}, 0.1, 1.0, 200.0, false};
const Family kTimeCourse{{"ratecurve"},
                         {"rising", "falling", "bump", "constant"}, 2.0, 20.0, 200.0, false};

const Family* FamilyOf(std::string_view program) {
    for (const Family* f : {&kStimulusLocked, &kCorrelation, &kIntervals, &kTimeCourse})
        if (std::find(f->programs.begin(), f->programs.end(), program) != f->programs.end())
            return f;
    return nullptr;
}

void AddPoisson(std::vector<double>& t, Rng& rng, double rateHz, double from, double to) {
    if (!(rateHz > 0.0)) return;
    std::exponential_distribution<double> gap(rateHz);
    for (double x = from + gap(rng); x < to; x += gap(rng))
        t.push_back(x);
}

// A Poisson process whose rate follows rate(t) <= ceiling, by thinning.
void AddModulated(std::vector<double>& t, Rng& rng, double ceiling, double from, double to,
                  const std::function<double(double)>& rate) {
    std::uniform_real_distribution<double> keep(0.0, ceiling);
    std::vector<double> candidates;
    AddPoisson(candidates, rng, ceiling, from, to);
    for (const double x : candidates)
        if (keep(rng) < rate(x)) t.push_back(x);
}

// A renewal process from `from` to `to`, drawing each interval from next.
void AddRenewal(std::vector<double>& t, double from, double to,
                const std::function<double()>& next) {
    for (double x = from + next(); x < to; x += next())
        t.push_back(x);
}

// Bursts of 3-5 spikes 3-5 ms apart; quiet() is the time from a burst's last spike to the
// next burst's first.
void AddBursts(std::vector<double>& t, Rng& rng, double from, double to,
               const std::function<double()>& quiet) {
    std::uniform_int_distribution<int> size(3, 5);
    std::uniform_real_distribution<double> within(0.003, 0.005);
    double x = from + quiet();
    while (x < to) {
        for (int k = size(rng); k > 0 && x < to; --k) {
            t.push_back(x);
            if (k > 1) x += within(rng);
        }
        x += quiet();
    }
}

struct Stimuli {
    std::vector<double> onsets;
    double end = 0.0;
};

Stimuli StimulusOnsets(Rng& rng) {
    constexpr int kStimuli = 200;
    constexpr double kSpacing = 2.0; // seconds, jittered by up to +-0.2 s
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    Stimuli s;
    for (int k = 0; k < kStimuli; ++k)
        s.onsets.push_back(Ticks(1.0 + kSpacing * k + jitter(rng)) / kTicksPerSecond);
    s.end = s.onsets.back() + kSpacing;
    return s;
}

// The response rides on the baseline and grows with it, so every unit of a shape has the
// same curve up to a factor.
std::vector<double> FireStimulusLocked(int shape, double baseline, const Stimuli& stim, Rng& rng) {
    std::vector<double> t;
    AddPoisson(t, rng, baseline, 0.0, stim.end);
    if (shape == 2) {
        // Onsets are 1.8 s apart at least, so only the latest onset before a spike can
        // silence it.
        std::erase_if(t, [&](double x) {
            const auto after = std::upper_bound(stim.onsets.begin(), stim.onsets.end(), x);
            return after != stim.onsets.begin() && x < *std::prev(after) + 0.300;
        });
    }
    for (const double s : stim.onsets) {
        if (shape == 0) AddPoisson(t, rng, 5.0 * baseline, s + 0.010, s + 0.060);
        if (shape == 1) AddPoisson(t, rng, 2.0 * baseline, s + 0.200, s + 0.400);
    }
    return t;
}

// Each shape keeps its mean rate, so the autocorrelogram differs between shapes only in how
// the spikes are arranged in time. The dead time stays well under the shortest mean interval
// (20 ms against 50 ms at 20 Hz), or fast refractory units would look regular. Bursts are the
// exception the process cannot avoid: their partners sit at 3-20 ms whatever the rate, so
// over the flat floor of a Poisson train of the same rate they stand out more in slow units.
std::vector<double> FireCorrelation(int shape, double rate, double duration, Rng& rng) {
    std::vector<double> t;
    switch (shape) {
    case 0: AddPoisson(t, rng, rate, 0.0, duration); break;
    case 1: {
        constexpr double kDead = 0.020;
        std::exponential_distribution<double> rest(1.0 / (1.0 / rate - kDead));
        AddRenewal(t, 0.0, duration, [&] { return kDead + rest(rng); });
        break;
    }
    case 2: {
        // Four spikes a burst on average, 12 ms from its first to its last.
        std::exponential_distribution<double> rest(1.0 / (4.0 / rate - 0.012));
        AddBursts(t, rng, 0.0, duration, [&] { return rest(rng); });
        break;
    }
    default: {
        std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
        const double phi = phase(rng);
        AddModulated(t, rng, 1.9 * rate, 0.0, duration, [&](double x) {
            return rate * (1.0 + 0.9 * std::sin(2.0 * std::numbers::pi * 8.0 * x + phi));
        });
        break;
    }
    }
    return t;
}

// The same interval process for every unit of a shape; only how long the unit is active
// differs. Blocks of 4 s are active or not, and the process runs through adjacent active
// blocks, so an interval either belongs to the process or spans a silence of 4 s or more,
// far beyond the ranges the histograms look at.
std::vector<double> FireIntervals(int shape, double fraction, double duration, Rng& rng) {
    constexpr double kBlock = 4.0;
    const int blocks = static_cast<int>(duration / kBlock);
    std::vector<int> order(static_cast<std::size_t>(blocks));
    for (int b = 0; b < blocks; ++b)
        order[static_cast<std::size_t>(b)] = b;
    std::shuffle(order.begin(), order.end(), rng);
    const int active = std::max(1, static_cast<int>(std::lround(fraction * blocks)));
    std::vector<bool> on(static_cast<std::size_t>(blocks), false);
    for (int k = 0; k < active; ++k)
        on[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = true;

    std::vector<double> all;
    switch (shape) {
    case 0: {
        std::gamma_distribution<double> interval(8.0, 0.020 / 8.0);
        AddRenewal(all, 0.0, duration, [&] { return interval(rng); });
        break;
    }
    case 1: {
        std::exponential_distribution<double> interval(1.0 / 0.050);
        AddRenewal(all, 0.0, duration, [&] { return interval(rng); });
        break;
    }
    case 2: {
        std::exponential_distribution<double> rest(1.0 / 0.140);
        AddBursts(all, rng, 0.0, duration, [&] { return 0.060 + rest(rng); });
        break;
    }
    default: {
        std::exponential_distribution<double> rest(1.0 / 0.040);
        AddRenewal(all, 0.0, duration, [&] { return 0.040 + rest(rng); });
        break;
    }
    }
    std::vector<double> t;
    for (const double x : all)
        if (on[std::min(static_cast<std::size_t>(x / kBlock), on.size() - 1)]) t.push_back(x);
    return t;
}

// Profiles of mean 1 over the recording (u from 0 to 1), so the scale is the mean rate.
double Profile(int shape, double u) {
    switch (shape) {
    case 0: return 0.2 + 1.6 * u;
    case 1: return 1.8 - 1.6 * u;
    case 2: {
        // 0.5 plus a Gaussian of width 0.08 holding the other 0.5 of the mean: peak about 3.
        constexpr double kWidth = 0.08;
        const double height = 0.5 / (kWidth * std::sqrt(2.0 * std::numbers::pi));
        const double z = (u - 0.5) / kWidth;
        return 0.5 + height * std::exp(-0.5 * z * z);
    }
    default: return 1.0;
    }
}

std::vector<double> FireTimeCourse(int shape, double rate, double duration, Rng& rng) {
    std::vector<double> t;
    AddModulated(t, rng, 3.1 * rate, 0.0, duration,
                 [&](double x) { return rate * Profile(shape, x / duration); });
    return t;
}

struct Unit {
    int electrode = 0;
    int subunit = 0;
    int shape = 0;
    double scale = 0.0;
    std::vector<std::int64_t> ticks;
    std::string label() const { return std::to_string(electrode) + "." + std::to_string(subunit); }
};

// The shapes in turn over the units, and to each shape's units the twelve scales in an order
// of their own.
std::vector<Unit> Layout(const Family& f, Rng& rng) {
    std::vector<Unit> units;
    for (int e = 1; e <= kElectrodes; ++e)
        for (int s = 0; s < kSubunits; ++s)
            units.push_back({e, s, static_cast<int>(units.size() % kShapes), 0.0, {}});
    std::uniform_real_distribution<double> vary(0.97, 1.03);
    for (int shape = 0; shape < kShapes; ++shape) {
        std::vector<int> levels(kScales);
        for (int k = 0; k < kScales; ++k)
            levels[static_cast<std::size_t>(k)] = k;
        std::shuffle(levels.begin(), levels.end(), rng);
        int next = 0;
        for (Unit& u : units)
            if (u.shape == shape) {
                const double level = levels[static_cast<std::size_t>(next++)] / (kScales - 1.0);
                u.scale = f.lowScale * std::pow(f.highScale / f.lowScale, level) * vary(rng);
            }
    }
    return units;
}

// Times to ticks in order; two spikes of a unit in one tick would be one spike in the file.
std::vector<std::int64_t> ToTicks(const std::vector<double>& t) {
    std::vector<std::int64_t> ticks;
    ticks.reserve(t.size());
    for (const double x : t)
        if (x > 0.0) ticks.push_back(Ticks(x));
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    std::erase(ticks, 0);
    return ticks;
}

struct Options {
    std::string program;
    std::string pairsPath;
    std::string truthPath;
    std::uint64_t seed = 1;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_generate_shapes --program NAME --pairs FILE --truth FILE "
                 "[--seed N]\n  NAME: unitclust, stimclust, autoclust, freqclust, intervclust, "
                 "ratecurve or freqclust2\n",
                 why);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--program")
            o.program = value;
        else if (arg == "--pairs")
            o.pairsPath = value;
        else if (arg == "--truth")
            o.truthPath = value;
        else if (arg == "--seed") {
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), o.seed);
            if (ec != std::errc() || end != value.data() + value.size())
                Usage(("not a whole number: " + value).c_str());
        } else
            Usage(("unknown option " + arg).c_str());
    }
    if (o.program.empty() || o.pairsPath.empty() || o.truthPath.empty())
        Usage("give --program, --pairs and --truth");
    if (!FamilyOf(o.program)) Usage(("no shapes for the program " + o.program).c_str());
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    const Family& family = *FamilyOf(o.program);
    Rng rng(o.seed);

    Stimuli stim;
    double duration = family.duration;
    if (family.stimuli) {
        stim = StimulusOnsets(rng);
        duration = stim.end;
    }
    std::vector<Unit> units = Layout(family, rng);
    for (Unit& u : units) {
        std::vector<double> t;
        if (&family == &kStimulusLocked)
            t = FireStimulusLocked(u.shape, u.scale, stim, rng);
        else if (&family == &kCorrelation)
            t = FireCorrelation(u.shape, u.scale, duration, rng);
        else if (&family == &kIntervals)
            t = FireIntervals(u.shape, u.scale, duration, rng);
        else
            t = FireTimeCourse(u.shape, u.scale, duration, rng);
        u.ticks = ToTicks(t);
    }

    struct Record {
        std::int64_t tick;
        std::string code;
    };
    std::vector<Record> records;
    for (const double s : stim.onsets) {
        records.push_back({Ticks(s), "1000"});
        records.push_back({Ticks(s + 0.05), "2000"});
    }
    std::size_t spikes = 0;
    for (const Unit& u : units) {
        for (const std::int64_t t : u.ticks)
            records.push_back({t, u.label()});
        spikes += u.ticks.size();
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.tick < b.tick; });
    std::string pairs;
    pairs.reserve(records.size() * 16);
    for (const Record& r : records)
        pairs += quorvex::bench::TenThousandthsText(r.tick) + "\t" + r.code + "\r\n";

    std::string truth = "label\tcode\tshape\tscale\r\n";
    for (const Unit& u : units) {
        char scale[32];
        std::snprintf(scale, sizeof scale, "%.4g", u.scale);
        truth += u.label() + "\t" + std::to_string(5 * u.electrode + u.subunit) + "\t" +
                 std::string(family.shapes[u.shape]) + "\t" + scale + "\r\n";
    }
    if (!quorvex::bench::WriteWholeFile(o.pairsPath, pairs) || !quorvex::bench::WriteWholeFile(o.truthPath, truth)) return 1;
    std::printf("%s: %zu units, %zu spikes, %zu stimuli, %.0f s, %.2f MB\n", o.pairsPath.c_str(),
                units.size(), spikes, stim.onsets.size(), duration, pairs.size() / 1e6);
    return 0;
}
