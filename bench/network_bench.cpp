// Times network bursts and the spike time tiling coefficient on one data set: ISI_N with its
// threshold from the span histogram, units bursting together, the STTC of every pair of units
// the fast way beside the plain per-pair merge it must equal, and functional connections by
// surrogates on the first 20 units. Medians of several runs.
//
//   bench_network_bench --pairs FILE [--runs 7] [--electrode-first]
//
// Make the input with bench_generate_dataset (full scale by default: 500 units x 5000
// spikes, 124,750 pairs).
//
// Units bursting together needs the bursts of single units. A plain stand-in finds them here
// (runs of at least 5 spikes whose intervals are all at most 50 ms), so the figure is that of
// the network step alone, whatever single-unit method feeds it in the workbench.

#include "BenchSupport.h"
#include "SpikeFileImport.h"
#include "bursts/NetworkBurstSummary.h"
#include "bursts/NetworkBursts.h"
#include "bursts/SpikeTimeTiling.h"
#include "bursts/SttcSurrogates.h"
#include "exchange/TimeTicks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using quorvex::bench::Median;
using quorvex::bench::MedianSeconds;
using quorvex::bench::Timing;
using Clock = std::chrono::steady_clock;
namespace qb = quorvex::bursts;

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_network_bench --pairs FILE [--runs N] [--electrode-first]\n",
                 why);
    std::exit(2);
}

// One aligned line per timed step: the label padded to 40 columns, the median wall and CPU
// seconds, then the note.
void Report(const char* what, Timing t, const std::string& note = {}) {
    std::printf("  %-40s wall %8.4f s   cpu %8.4f s  %s\n", what, t.wall, t.cpu, note.c_str());
}

// The stand-in single-unit detection: runs of at least 5 spikes, every interval at most
// 50 ms on the tick grid.
std::vector<qb::UnitBursts> StandInUnitBursts(const std::vector<qb::UnitTrain>& trains) {
    // The 50 ms limit is turned into ticks once; each interval is then the difference of two tick
    // values, so the test compares integers rather than differences of doubles.
    const long long maxInterval = quorvex::TimeTicks(0.05);
    std::vector<qb::UnitBursts> out;
    for (const qb::UnitTrain& train : trains) {
        qb::UnitBursts ub;
        ub.code = train.code;
        const std::vector<double>& t = train.times;
        std::size_t first = 0;
        // The loop runs on to k equal to the size so the run still open at the last spike is
        // closed there, where continues is false. Example: times 0, 0.01, 0.02, 0.03, 0.04, 0.5
        // continue through k = 4; at k = 5 the 0.46 s gap ends a run of 5 spikes, kept as indices
        // 0 to 4; at k = 6 the run of one spike is dropped.
        for (std::size_t k = 1; k <= t.size(); ++k) {
            const bool continues =
                k < t.size() &&
                quorvex::TimeTicks(t[k]) - quorvex::TimeTicks(t[k - 1]) <= maxInterval;
            if (continues) continue;
            // Each burst holds its first and last spike index and the times of those two spikes.
            if (k - first >= 5) ub.bursts.push_back({first, k - 1, t[first], t[k - 1]});
            first = k;
        }
        out.push_back(std::move(ub));
    }
    return out;
}

// The four-iterator std::equal is false when the lists differ in length, and otherwise compares
// each pair of bursts on start, end, units, spikes and peakUnits.
bool SameBursts(const std::vector<qb::NetworkBurst>& a, const std::vector<qb::NetworkBurst>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const qb::NetworkBurst& x, const qb::NetworkBurst& y) {
                          return x.start == y.start && x.end == y.end && x.units == y.units &&
                                 x.spikes == y.spikes && x.peakUnits == y.peakUnits;
                      });
}

std::string Describe(const qb::NetworkBurstResult& r, double recordingTime, std::size_t spikes) {
    // Summary figures that have no value print as 0.
    const qb::NetworkBurstSummary s = qb::SummariseNetworkBursts(r.bursts, recordingTime, spikes);
    char buf[200];
    std::snprintf(buf, sizeof buf, "(%zu bursts, mean %.1f units, %.1f%% of spikes)", s.count,
                  s.meanUnits.value_or(0.0), s.percentOfSpikes.value_or(0.0));
    return buf;
}

} // namespace

int main(int argc, char** argv) {
    const quorvex::bench::SpikeFileArgs args =
        quorvex::bench::ParseSpikeFileArgs(argc, argv, false, Usage);
    if (args.pairs.empty()) Usage("give --pairs");
    quorvex::ImportOptions options;
    options.timeFirst = !args.electrodeFirst;
    quorvex::ImportOutcome outcome = quorvex::ReadPairsFile(args.pairs, options);
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s\n", outcome.error->describe().c_str());
        return 1;
    }
    const quorvex::DataSet& data = outcome.data;
    std::vector<qb::UnitTrain> trains;
    // Only units with at least one spike become trains, each keeping its unit number; the pair
    // count follows from the trains, e.g. 500 trains give 500 × 499 / 2 = 124,750 pairs.
    for (int u = 1; u <= quorvex::kMaxUnits; ++u)
        if (!data.SpikeTimes[u].empty()) trains.push_back({u, data.SpikeTimes[u]});
    const std::size_t spikes = data.TotalSpikes();
    const double recording = data.RecordingTime;
    const std::size_t pairs = trains.size() * (trains.size() - 1) / 2;
    std::printf("data set: %zu units with spikes, %zu spikes, recording %.4f s, %zu pairs, "
                "%u hardware threads\n",
                trains.size(), spikes, recording, pairs, std::thread::hardware_concurrency());
    const int runs = args.runs;

    qb::NetworkBurstResult isiN, isiNOne;
    // Timed once with the default call and once with 1 as the third argument, reported as one
    // thread; the two burst lists are compared below.
    const Timing isiNTime = MedianSeconds(runs, [&] { isiN = qb::DetectIsiNBursts(trains); });
    const Timing isiNOneTime =
        MedianSeconds(runs, [&] { isiNOne = qb::DetectIsiNBursts(trains, {}, 1); });
    // Built once outside the timing and printed at the end of the report.
    const qb::SpanHistogram histogram = qb::HistogramOfSpans(trains, 10);

    std::vector<qb::UnitBursts> unitBursts;
    const Timing standIn = MedianSeconds(runs, [&] { unitBursts = StandInUnitBursts(trains); });
    std::size_t single = 0;
    for (const auto& ub : unitBursts)
        single += ub.bursts.size();
    qb::NetworkBurstResult together;
    const Timing togetherTime = MedianSeconds(
        runs, [&] { together = qb::DetectUnitsBurstingTogether(trains, unitBursts); });
    qb::NetworkBurstResult together10;
    qb::UnitsTogetherParameters ten;
    // Raises the minimum number of units to 10 for a second timing; the first timing uses the
    // default, whose value is read back from the result for its label.
    ten.minUnits = 10;
    const Timing together10Time = MedianSeconds(
        runs, [&] { together10 = qb::DetectUnitsBurstingTogether(trains, unitBursts, ten); });

    qb::SttcMatrix fast, fastOne, plain;
    const Timing fastTime =
        MedianSeconds(runs, [&] { fast = qb::AllPairsSttc(trains, 0.05, recording); });
    const Timing fastOneTime =
        MedianSeconds(runs, [&] { fastOne = qb::AllPairsSttc(trains, 0.05, recording, 1); });
    const Timing plainTime =
        MedianSeconds(runs, [&] { plain = qb::AllPairsSttcPerPairMerge(trains, 0.05, recording); });
    // Exact equality of the values, so the all-threads, one-thread and per-pair merge matrices
    // must agree in every entry; any difference prints NO and makes the exit status 1.
    const bool same = fast.values == plain.values && fastOne.values == plain.values;

    // Functional connections take a merge per surrogate: timed on the first units only, and
    // scaled to all pairs.
    const std::vector<qb::UnitTrain> few(trains.begin(),
                                         trains.begin() + std::min<std::size_t>(20, trains.size()));
    // With 20 units there are 190 pairs, and the estimate for all pairs scales the time linearly:
    // 2 s for 190 pairs gives 2 × 124,750 / 190, about 1313 s.
    const std::size_t fewPairs = few.size() * (few.size() - 1) / 2;
    qb::SttcParameters withSurrogates;
    withSurrogates.connections = true;
    qb::ConnectionsOutcome connections;
    const Timing surrogateTime = MedianSeconds(
        runs, [&] { connections = qb::FunctionalConnections(few, withSurrogates, recording); });
    double sum = 0.0;
    std::size_t defined = 0;
    // Mean STTC over the upper triangle of the fast matrix, skipping pairs whose value is absent;
    // with no defined pair the note shows 0.
    for (std::size_t i = 0; i < fast.size(); ++i)
        for (std::size_t j = i + 1; j < fast.size(); ++j)
            if (const auto& v = fast.at(i, j)) {
                sum += *v;
                ++defined;
            }

    std::printf("median of %d runs:\n", runs);
    char note[200];
    // One 200-byte buffer serves each note in turn, and snprintf cuts a longer text to fit.
    std::snprintf(note, sizeof note, "(threshold %.6g s%s%s) %s", isiN.threshold,
                  isiN.note.empty() ? "" : "; ", isiN.note.c_str(),
                  Describe(isiN, recording, spikes).c_str());
    Report("ISI_N, N 10, valley rule", isiNTime, note);
    const bool sameIsiN = SameBursts(isiN.bursts, isiNOne.bursts);
    Report("ISI_N, the same on one thread", isiNOneTime,
           sameIsiN ? "(the same bursts)" : "(DIFFERENT bursts)");
    Report("  stand-in single-unit bursts (untimed)", standIn,
           "(" + std::to_string(single) + " bursts)");
    Report("units together, K default", togetherTime,
           "(K " + std::to_string(together.minUnits) + ") " +
               Describe(together, recording, spikes));
    Report("units together, K 10", together10Time, Describe(together10, recording, spikes));
    std::snprintf(note, sizeof note, "(%zu pairs defined, mean STTC %.5f)", defined,
                  defined ? sum / static_cast<double>(defined) : 0.0);
    Report("STTC all pairs, all threads", fastTime, note);
    Report("STTC all pairs, one thread", fastOneTime);
    Report("STTC per-pair merge baseline", plainTime);
    std::printf("  baseline / fast: %.1fx wall (%.1fx on one thread); matrices identical: %s\n",
                plainTime.wall / fastTime.wall, plainTime.wall / fastOneTime.wall,
                same ? "yes" : "NO");
    std::snprintf(note, sizeof note, "(%zu pairs, %zu significant; all %zu pairs: about %.0f s)",
                  fewPairs, connections.significantCount(), pairs,
                  surrogateTime.wall * static_cast<double>(pairs) / static_cast<double>(fewPairs));
    Report("connections, 200 surrogates, 20 units", surrogateTime, note);
    std::printf("span histogram (bin: count), bins of 0.1 decade from 10^(%d/10) s:\n",
                histogram.firstBin);
    for (std::size_t k = 0; k < histogram.counts.size(); ++k)
        std::printf("  %+d: %zu\n", histogram.firstBin + static_cast<int>(k), histogram.counts[k]);
    // Succeeds only when both the STTC matrices and the ISI_N bursts agree across the methods
    // compared.
    return same && sameIsiN ? 0 : 1;
}
