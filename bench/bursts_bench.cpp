// Times the bursts of every unit by each of the three methods, and the statistics table, on a
// full-scale data set. Medians of several runs, wall clock and process CPU time.
//
//   bench_bursts_bench [--pairs FILE] [--runs 7] [--threads N] [--electrode-first]
//
// With --pairs the trains are read as the workbench reads the file (make it with
// bench_generate_dataset --pairs FILE --stim 2000: 500 units x 5000 spikes). Without, the same
// trains are drawn in process as bench_generate_dataset draws them (seed 1, ~10 Hz with a 2 ms
// refractory gap, times to 0.1 ms). --threads is what DetectAllBursts is given (0: every core);
// the figures of one thread are printed beside them.
//
// Those trains are Poisson-like, so logISI and Poisson surprise find no bursts in them and stop
// early. The same units are then timed again with bursts planted in them (5-15 spikes at
// 2-8 ms, every 1.5-2.5 s), where every method has bursts to delimit.

#include "BenchSupport.h"
#include "SpikeFileImport.h"
#include "bursts/BurstStatistics.h"
#include "bursts/UnitBurstDetection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using quorvex::bench::Median;
using quorvex::bench::MedianSeconds;
using quorvex::bench::Timing;
using namespace quorvex::bursts;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string pairs;
    int runs = 7;
    unsigned threads = 0;
    bool electrodeFirst = false;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_bursts_bench [--pairs FILE] [--runs N] [--threads N] "
                 "[--electrode-first]\n",
                 why);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--electrode-first") {
            o.electrodeFirst = true;
            continue;
        }
        if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--pairs")
            o.pairs = value;
        else if (arg == "--runs")
            o.runs = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--threads")
            o.threads = static_cast<unsigned>(std::max(0, std::atoi(value.c_str())));
        else
            Usage(("unknown option " + arg).c_str());
    }
    return o;
}

// bench_generate_dataset's units, drawn the same way: 500 units of 5000 spikes, ~10 Hz.
std::vector<UnitTrain> GeneratedTrains(double& recordingTime) {
    constexpr int kUnits = 500, kSpikes = 5000;
    constexpr double kTicksPerSecond = 10000.0, kMeanRateHz = 10.0;
    constexpr std::uint64_t kRefractoryTicks = 20;
    std::mt19937_64 rng(1);
    std::exponential_distribution<double> gap(1.0 /
                                              (kTicksPerSecond / kMeanRateHz - kRefractoryTicks));
    std::vector<UnitTrain> trains(kUnits);
    recordingTime = 0.0;
    for (int u = 0; u < kUnits; ++u) {
        trains[u].code = u + 1;
        std::uint64_t t = 0;
        for (int k = 0; k < kSpikes; ++k) {
            t += kRefractoryTicks + static_cast<std::uint64_t>(gap(rng));
            trains[u].times.push_back(static_cast<double>(t) / kTicksPerSecond);
        }
        recordingTime = std::max(recordingTime, trains[u].times.back());
    }
    return trains;
}

// Bursts planted into every train, seeded per unit: the costs of a recording that bursts.
std::vector<UnitTrain> WithPlantedBursts(std::vector<UnitTrain> trains) {
    for (UnitTrain& t : trains) {
        std::mt19937_64 rng(1000 + static_cast<std::uint64_t>(t.code));
        std::uniform_real_distribution<double> every(1.5, 2.5), isi(0.002, 0.008);
        std::uniform_int_distribution<int> size(5, 15);
        const double end = t.times.empty() ? 0.0 : t.times.back();
        for (double s = every(rng); s < end; s += every(rng)) {
            double spike = s;
            for (int k = size(rng); k > 0; --k, spike += isi(rng))
                t.times.push_back(std::round(spike * 1e4) / 1e4);
        }
        std::sort(t.times.begin(), t.times.end());
        t.times.erase(std::unique(t.times.begin(), t.times.end()), t.times.end());
    }
    return trains;
}

void Report(const std::string& what, Timing t, double target, const std::string& note) {
    char goal[48] = "";
    if (target > 0) std::snprintf(goal, sizeof goal, "(target %g s)", target);
    std::printf("  %-38s wall %8.4f s   cpu %8.4f s  %s\n", what.c_str(), t.wall, t.cpu, goal);
    if (!note.empty()) std::printf("  %-38s %s\n", "", note.c_str());
}

std::string Found(const std::vector<UnitBursts>& all) {
    std::size_t bursts = 0, spikes = 0, units = 0, noted = 0;
    std::string example;
    for (const UnitBursts& u : all) {
        bursts += u.bursts.size();
        units += !u.bursts.empty();
        noted += !u.note.empty();
        if (example.empty() && !u.note.empty()) example = " (first: \"" + u.note + "\")";
        for (const Burst& b : u.bursts)
            spikes += b.spikes();
    }
    return std::to_string(bursts) + " bursts in " + std::to_string(units) + " units, " +
           std::to_string(spikes) + " spikes in bursts, " + std::to_string(noted) +
           " units with a note" + example;
}

void TimeAll(const Options& o, const std::vector<UnitTrain>& trains, double recordingTime,
             const std::string& label) {
    std::size_t spikes = 0;
    for (const UnitTrain& t : trains)
        spikes += t.times.size();
    std::printf("%s: %zu units, %zu spikes, recording %.4f s; %u hardware threads\n", label.c_str(),
                trains.size(), spikes, recordingTime, std::thread::hardware_concurrency());

    struct Method {
        BurstMethod method;
        double target;
    };
    const Method methods[] = {{BurstMethod::MaxInterval, 0.05},
                              {BurstMethod::LogIsi, 0.5},
                              {BurstMethod::PoissonSurprise, 0.5}};
    std::printf("median of %d runs, all units:\n", o.runs);
    std::vector<UnitBursts> maxInterval;
    for (const Method& m : methods) {
        const BurstParameters p = DefaultBurstParameters(m.method);
        std::vector<UnitBursts> found, alone;
        const Timing all =
            MedianSeconds(o.runs, [&] { found = DetectAllBursts(trains, p, o.threads); });
        const Timing one = MedianSeconds(o.runs, [&] { alone = DetectAllBursts(trains, p, 1); });
        Report(BurstMethodCaption(m.method), all, m.target, Found(found));
        Report(std::string(BurstMethodCaption(m.method)) + ", one thread", one, 0.0,
               Found(alone) == Found(found) ? "" : "DIFFERENT: " + Found(alone));
        if (m.method == BurstMethod::MaxInterval) maxInterval = std::move(found);
    }
    std::vector<BurstStatistics> rows;
    const Timing statistics = MedianSeconds(
        o.runs, [&] { rows = ComputeBurstStatistics(trains, maxInterval, recordingTime); });
    double cv = 0.0;
    for (const BurstStatistics& r : rows)
        cv += r.isiCv.value_or(0.0);
    Report("Statistics (maximum interval bursts)", statistics, 0.0,
           std::to_string(rows.size()) + " rows, mean ISI CV " +
               std::to_string(rows.empty() ? 0.0 : cv / rows.size()));
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    std::vector<UnitTrain> trains;
    double recordingTime = 0.0;
    if (!o.pairs.empty()) {
        quorvex::ImportOptions options;
        options.timeFirst = !o.electrodeFirst;
        quorvex::ImportOutcome outcome = quorvex::ReadPairsFile(o.pairs, options);
        if (!outcome.ok()) {
            std::fprintf(stderr, "%s\n", outcome.error->describe().c_str());
            return 1;
        }
        const quorvex::DataSet& data = outcome.data;
        for (int u = 1; u < static_cast<int>(data.SpikeTimes.size()); ++u)
            if (!data.SpikeTimes[u].empty()) trains.push_back({u, data.SpikeTimes[u]});
        recordingTime = data.RecordingTime;
    } else {
        trains = GeneratedTrains(recordingTime);
    }
    TimeAll(o, trains, recordingTime,
            o.pairs.empty() ? std::string("generated in process") : o.pairs);
    TimeAll(o, WithPlantedBursts(trains), recordingTime, "the same units with planted bursts");
    return 0;
}
