// Times what the user waits for when opening a spike file: parsing it into a data set and
// writing spikes.tvn and stim.tvn. Reports the median of several runs, parse and write
// separately and together, for each layout given.
//
//   bench_import_bench [--pairs FILE] [--multicolumn FILE] [--runs 7] [--electrode-first]
//
// Make the input files with bench_generate_dataset. The exchange files go to a temporary
// directory that is removed afterwards.

#include "BenchSupport.h"
#include "exchange/ExchangeFiles.h"
#include "SpikeFileImport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using quorvex::bench::Median;

using Clock = std::chrono::steady_clock;

// Wall-clock span from a to b in seconds.
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Prints the reason and the usage line and ends the process with status 2, so it never returns;
// ParseSpikeFileArgs is given it to call on bad arguments, and main calls it when neither file is
// given.
[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_import_bench [--pairs FILE] [--multicolumn FILE] "
                 "[--runs N] [--electrode-first]\n",
                 why);
    std::exit(2);
}

bool Bench(const char* layout, const std::string& input, bool multicolumn,
           const quorvex::ImportOptions& options, int runs, const std::filesystem::path& out) {
    // The same two paths on every run, so each run overwrites the files of the one before and the
    // sizes read after the loop are those of the last run.
    const std::string spikes = (out / "spikes.tvn").string();
    const std::string stim = (out / "stim.tvn").string();
    std::vector<double> parse, write, total, parseCpu, writeCpu;
    quorvex::DataSet last;
    for (int run = 0; run < runs; ++run) {
        // std::clock gives the CPU time used by this process, read beside the steady clock.
        const std::clock_t c0 = std::clock();
        const auto t0 = Clock::now();
        quorvex::ImportOutcome outcome = multicolumn ? quorvex::ReadMulticolumnFile(input, options)
                                                     : quorvex::ReadPairsFile(input, options);
        const auto t1 = Clock::now();
        const std::clock_t c1 = std::clock();
        if (!outcome.ok()) {
            std::fprintf(stderr, "%s\n", outcome.error->describe().c_str());
            return false;
        }
        std::string error;
        // One error string serves both writers; the || stops at the first failure, so stim.tvn is
        // not written when spikes.tvn fails.
        if (!quorvex::WriteSpikesFile(spikes, outcome.data.SpikeTimes, &error) ||
            !quorvex::WriteStimFile(stim, outcome.data.StimTable, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        const auto t2 = Clock::now();
        const std::clock_t c2 = std::clock();
        parseCpu.push_back(static_cast<double>(c1 - c0) / CLOCKS_PER_SEC);
        writeCpu.push_back(static_cast<double>(c2 - c1) / CLOCKS_PER_SEC);
        parse.push_back(Seconds(t0, t1));
        write.push_back(Seconds(t1, t2));
        total.push_back(Seconds(t0, t2));
        // Only the last run's data set is kept, for the summary line printed below.
        last = std::move(outcome.data);
    }
    // The error_code overloads of file_size do not throw, so a size that cannot be read does not
    // stop the report.
    std::error_code ec;
    const double inMB = static_cast<double>(std::filesystem::file_size(input, ec)) / 1e6;
    const double outMB = static_cast<double>(std::filesystem::file_size(spikes, ec) +
                                             std::filesystem::file_size(stim, ec)) /
                         1e6;
    std::printf("%s: %s (%.1f MB)\n", layout, input.c_str(), inMB);
    std::printf("  data set: %d unit columns, %zu spikes, %zu stimulus records, recording "
                "%.4f s, %d bins\n",
                last.UnitCount, last.TotalSpikes(), last.StimTable.size(), last.RecordingTime,
                last.PopBinCount);
    // The minimum and maximum of the totals are printed beside the medians to show the spread
    // between runs.
    std::printf("  median of %d runs: parse %.3f s, write spikes.tvn+stim.tvn (%.1f MB) "
                "%.3f s, together %.3f s (min %.3f, max %.3f)\n",
                runs, Median(parse), outMB, Median(write), Median(total),
                *std::min_element(total.begin(), total.end()),
                *std::max_element(total.begin(), total.end()));
    // On a shared machine the process's own CPU time is the steadier figure.
    std::printf("  median CPU time: parse %.3f s, write %.3f s\n", Median(parseCpu),
                Median(writeCpu));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const quorvex::bench::SpikeFileArgs args =
        quorvex::bench::ParseSpikeFileArgs(argc, argv, true, Usage);
    const std::string& pairs = args.pairs;
    const std::string& multi = args.multicolumn;
    const int runs = args.runs;
    quorvex::ImportOptions options;
    // Files are read time first unless --electrode-first is given; the same options serve both
    // layouts.
    options.timeFirst = !args.electrodeFirst;
    if (pairs.empty() && multi.empty()) Usage("give --pairs and/or --multicolumn");

    // mkdtemp replaces the trailing XXXXXX in place and creates the directory, hence a mutable
    // string passed through data(); out then takes the changed name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvex-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path out = pattern;
    bool ok = true;
    // The call comes before && ok, so the multicolumn layout is still timed after the pairs layout
    // has failed, while ok stays false once any layout fails.
    if (!pairs.empty()) ok = Bench("pairs", pairs, false, options, runs, out) && ok;
    if (!multi.empty()) ok = Bench("multicolumn", multi, true, options, runs, out) && ok;
    std::error_code ec;
    // The error_code form of remove_all does not throw, so the temporary directory and its
    // exchange files are removed on every path that reaches here, failed layouts included.
    std::filesystem::remove_all(out, ec);
    return ok ? 0 : 1;
}
