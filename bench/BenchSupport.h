#pragma once

// What every benchmark here needs: the median of its runs, and the options of those that
// read a spike file.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::bench {

// A time in ten-thousandths of a second as acquisition software writes it: "12.0345".
inline std::string TenThousandthsText(std::int64_t tick) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%04lld", static_cast<long long>(tick / 10000),
                  static_cast<long long>(tick % 10000));
    return buf;
}

// Writes a generated file whole, saying which one could not be written.
inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// An option's value as a count of at least 1; nullopt for anything else, for the usage line.
inline std::optional<long long> PositiveCount(const std::string& value) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < 1) return std::nullopt;
    return n;
}

// The middle value, or the mean of the two middle values of an even count; 0 for no runs.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Wall-clock and CPU-time medians: on a shared machine the process's own CPU time is the
// steadier figure (and shows how much threads share), the wall clock what the user waits for.
struct Timing {
    double wall = 0.0;
    double cpu = 0.0;
};

inline Timing MedianSeconds(int runs, const std::function<void()>& work) {
    std::vector<double> wall, cpu;
    for (int run = 0; run < runs; ++run) {
        const std::clock_t c0 = std::clock();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC);
    }
    return {Median(wall), Median(cpu)};
}

// --pairs FILE, --multicolumn FILE (where the benchmark takes one), --runs N and
// --electrode-first. usage prints the benchmark's own usage with the reason and exits.
struct SpikeFileArgs {
    std::string pairs, multicolumn;
    int runs = 7;
    bool electrodeFirst = false;
};

inline SpikeFileArgs ParseSpikeFileArgs(int argc, char** argv, bool takesMulticolumn,
                                        void (*usage)(const char* why)) {
    SpikeFileArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--electrode-first") {
            args.electrodeFirst = true;
            continue;
        }
        if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--pairs")
            args.pairs = value;
        else if (arg == "--multicolumn" && takesMulticolumn)
            args.multicolumn = value;
        else if (arg == "--runs")
            args.runs = std::max(1, std::atoi(value.c_str()));
        else
            usage(("unknown option " + arg).c_str());
    }
    return args;
}

} // namespace quorvex::bench
