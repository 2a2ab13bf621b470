// Times the analyses that run inside the workbench on one open data set: "One Window" with a
// window that selects nearly every spike, "Sweep Windows" (rates and 25 windows), and the
// population response of all spikes and of the conditioned ones. Medians of several runs.
//
//   bench_conditioned_bench --pairs FILE [--runs 7] [--electrode-first]
//
// Make the input with bench_generate_dataset (full scale by default).

#include "BenchSupport.h"
#include "ConditionedSpikes.h"
#include "PopulationResponse.h"
#include "SpikeFileImport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using quorvex::bench::Median;
using quorvex::bench::MedianSeconds;
using quorvex::bench::Timing;
using Clock = std::chrono::steady_clock;

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_conditioned_bench --pairs FILE [--runs N] "
                 "[--electrode-first]\n",
                 why);
    std::exit(2);
}

void Report(const char* what, Timing t, const std::string& note = {}) {
    std::printf("  %-36s wall %8.4f s   cpu %8.4f s  %s\n", what, t.wall, t.cpu, note.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const quorvex::bench::SpikeFileArgs args =
        quorvex::bench::ParseSpikeFileArgs(argc, argv, false, Usage);
    const std::string& pairs = args.pairs;
    const int runs = args.runs;
    quorvex::ImportOptions options;
    options.timeFirst = !args.electrodeFirst;
    if (pairs.empty()) Usage("give --pairs");

    quorvex::ImportOutcome outcome = quorvex::ReadPairsFile(pairs, options);
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s\n", outcome.error->describe().c_str());
        return 1;
    }
    const quorvex::DataSet data = std::move(outcome.data);
    std::printf("data set: %d unit columns, %zu spikes, %zu stimulus records, %d bins\n",
                data.UnitCount, data.TotalSpikes(), data.StimTable.size(), data.PopBinCount);

    quorvex::RateMatrix rates;
    const Timing ratesTime = MedianSeconds(runs, [&] { quorvex::ComputeRates(data, rates); });

    // One Window as the command runs it: rates, then one pass.
    quorvex::ConditionedPassOutcome wide;
    const Timing oneWindow = MedianSeconds(runs, [&] {
        quorvex::ComputeRates(data, rates);
        wide = quorvex::ConditionedPass(data, rates, 1000, 0);
    });
    std::size_t selected = 0;
    for (const auto& column : wide.times)
        selected += column.size();
    quorvex::PopulationResponseOutcome response;
    const Timing conditionedPopulation = MedianSeconds(runs, [&] {
        response = quorvex::ComputePopulationResponse(wide.times, data.PopBinCount);
    });

    std::vector<std::string> lines;
    const Timing sweep = MedianSeconds(runs, [&] {
        quorvex::ComputeRates(data, rates);
        lines = quorvex::SweepReportLines(quorvex::SweepWindows(data, rates));
    });

    const Timing population = MedianSeconds(runs, [&] {
        response = quorvex::ComputePopulationResponse(data.SpikeTimes, data.PopBinCount);
    });

    std::printf("median of %d runs:\n", runs);
    Report("ComputeRates", ratesTime);
    Report("One Window 1000-0 Hz", oneWindow,
           "(" + std::to_string(selected) + " conditioned spikes in " +
               std::to_string(wide.columns) + " columns, correlated " +
               std::to_string(wide.correlated) + ")");
    Report("Sweep Windows, 25 windows", sweep);
    Report("Population Response, all spikes", population,
           "(peak " + std::to_string(response.peak) + ")");
    Report("CS Population Response, 1000-0 Hz", conditionedPopulation);
    std::printf("sweep lines:\n");
    for (const std::string& line : lines)
        std::printf("  %s\n", line.c_str());
    return 0;
}
