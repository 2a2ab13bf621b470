// Times opening a full-scale recording from an NWB file and from a spike sorter's output
// folder, and measures the memory one open takes.
//
//   bench_formats_bench --pairs FILE [--runs 7] [--dir DIR]
//
// FILE is read with the pairs reader (make it with bench_generate_dataset --pairs FILE
// --stim 2000: 500 units x 5000 spikes), written as an NWB file with the workbench's NWB writer
// and as a sorter folder of .npy arrays (samples at 10 kHz, on which the four-decimal times lie
// exactly), into DIR (a temporary directory, removed afterwards, when not given). Each is then
// opened --runs times; the median wall time is reported, with the CPU time. Each open's
// memory is measured in a child process (this program again, with --open-only), from its
// peak resident size just before the open and just after: the open's peak over what the
// process held before, against the spike data's own size (8 bytes a spike).

#include "BenchSupport.h"
#include "SpikeFileImport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using quorvex::bench::Median;
using Clock = std::chrono::steady_clock;

constexpr double kSampleRate = 10000.0;

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "%s\nusage: bench_formats_bench --pairs FILE [--runs N] [--dir DIR]\n",
                 why);
    std::exit(2);
}

long PeakKb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

quorvex::ImportOutcome Open(const std::string& format, const std::string& path) {
    return format == "nwb" ? quorvex::ReadNwbFile(path, {}) : quorvex::ReadSorterFolder(path, {});
}

// The child: one open, the peak resident size before and after it.
int OpenOnly(const std::string& format, const std::string& path) {
    const long before = PeakKb();
    const quorvex::ImportOutcome outcome = Open(format, path);
    const long after = PeakKb();
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s\n", outcome.error->describe().c_str());
        return 1;
    }
    std::printf("%ld %ld %zu\n", before, after, outcome.data.TotalSpikes());
    return 0;
}

struct Memory {
    long beforeKb = 0;
    long afterKb = 0;
    std::size_t spikes = 0;
};

bool MeasureInChild(const char* self, const std::string& format, const std::string& path,
                    Memory& m) {
    const std::string command = std::string("'") + self + "' --open-only " + format + " '" +
                                path + "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return false;
    const int read = std::fscanf(child, "%ld %ld %zu", &m.beforeKb, &m.afterKb, &m.spikes);
    return pclose(child) == 0 && read == 3;
}

bool SameSpikes(const quorvex::DataSet& a, const quorvex::DataSet& b) {
    for (int u = 1; u <= quorvex::kMaxUnits; ++u)
        if (a.SpikeTimes[u] != b.SpikeTimes[u]) return false;
    return true;
}

double MB(std::uintmax_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

std::uintmax_t SizeOf(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::is_directory(p, ec)) return std::filesystem::file_size(p, ec);
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(p, ec))
        total += entry.file_size(ec);
    return total;
}

} // namespace

int main(int argc, char** argv) {
    std::string pairs;
    std::string dir;
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--open-only" && i + 2 < argc) return OpenOnly(argv[i + 1], argv[i + 2]);
        if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--pairs")
            pairs = value;
        else if (arg == "--runs")
            runs = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--dir")
            dir = value;
        else
            Usage(("unknown option " + arg).c_str());
    }
    if (pairs.empty()) Usage("give --pairs");

    bool temporary = false;
    if (dir.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvex-formats-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        dir = pattern;
        temporary = true;
    }
    std::filesystem::create_directories(dir);

    const quorvex::ImportOutcome source = quorvex::ReadPairsFile(pairs, {});
    if (!source.ok()) {
        std::fprintf(stderr, "%s\n", source.error->describe().c_str());
        return 1;
    }
    const quorvex::DataSet& data = source.data;
    const std::size_t spikes = data.TotalSpikes();
    std::printf("source: %s: %d units, %zu spikes, %zu stimulus records\n", pairs.c_str(),
                data.ActiveCells(), spikes, data.StimTable.size());

    const std::string nwb = (std::filesystem::path(dir) / "big.nwb").string();
    const std::string folder = (std::filesystem::path(dir) / "big-sorter").string();
    std::string error;
    auto t0 = Clock::now();
    if (!quorvex::WriteNwbFile(nwb, data, {}, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto t1 = Clock::now();
    if (!quorvex::WriteSorterFolder(folder, data, kSampleRate, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto t2 = Clock::now();
    std::printf("written: %s (%.1f MB) in %.3f s, %s (%.1f MB) in %.3f s\n", nwb.c_str(),
                MB(SizeOf(nwb)), std::chrono::duration<double>(t1 - t0).count(), folder.c_str(),
                MB(SizeOf(folder)), std::chrono::duration<double>(t2 - t1).count());

    bool ok = true;
    const double spikeMB = MB(spikes * sizeof(double));
    struct Format {
        const char* name;
        const char* label;
        std::string path;
        double targetSeconds;
    };
    for (const Format& f : {Format{"nwb", "NWB", nwb, 0.3},
                            Format{"sorter", "sorter folder", folder, 0.15}}) {
        std::vector<double> wall, cpu;
        quorvex::ImportOutcome last;
        for (int run = 0; run < runs; ++run) {
            last = quorvex::ImportOutcome{};
            const std::clock_t c0 = std::clock();
            const auto w0 = Clock::now();
            last = Open(f.name, f.path);
            const auto w1 = Clock::now();
            const std::clock_t c1 = std::clock();
            if (!last.ok()) {
                std::fprintf(stderr, "%s\n", last.error->describe().c_str());
                return 1;
            }
            wall.push_back(std::chrono::duration<double>(w1 - w0).count());
            cpu.push_back(static_cast<double>(c1 - c0) / CLOCKS_PER_SEC);
        }
        const bool same = SameSpikes(last.data, data);
        ok = ok && same;
        std::printf("%s: open median of %d runs %.3f s (min %.3f, max %.3f; CPU %.3f s), "
                    "target %.2f s: %s; spikes %s the pairs file's\n",
                    f.label, runs, Median(wall), *std::min_element(wall.begin(), wall.end()),
                    *std::max_element(wall.begin(), wall.end()), Median(cpu), f.targetSeconds,
                    Median(wall) <= f.targetSeconds ? "met" : "NOT met",
                    same ? "equal to" : "DIFFERENT from");
        Memory m;
        if (!MeasureInChild(argv[0], f.name, f.path, m)) {
            std::fprintf(stderr, "%s: the child open failed\n", f.label);
            ok = false;
            continue;
        }
        const double peakMB = static_cast<double>(m.afterKb - m.beforeKb) * 1024.0 / 1e6;
        std::printf("%s: peak memory of one open %.1f MB over the %.1f MB the process held "
                    "before (spike data %.1f MB, limit twice that, %.1f MB): %.2f x the spike "
                    "data: %s\n",
                    f.label, peakMB, static_cast<double>(m.beforeKb) * 1024.0 / 1e6, spikeMB,
                    2 * spikeMB, peakMB / spikeMB, peakMB <= 2 * spikeMB ? "met" : "NOT met");
    }
    if (temporary) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return ok ? 0 : 1;
}
