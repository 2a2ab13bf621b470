// Writes synthetic spike files in the two layouts the workbench opens, at full scale by
// default: 500 units of 5000 spikes and 1999 stimulus marks. Times have four decimals and
// lines end in CR LF, as the acquisition software writes them.
//
//   bench_generate_dataset --pairs pairs.txt --multicolumn multi.txt
//       [--units 500] [--spikes 5000] [--stim 1999] [--seed 1]
//       [--electrode-first] [--no-stim-column] [--decimal-comma]

#include "BenchSupport.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Caps both --units and the multicolumn file's column count, where the stimulus column takes one
// of the 500 slots, so that file holds at most 499 units when it has one.
constexpr int kMaxColumns = 500;
// Times are kept as whole ticks of 0.1 ms, so every written time is exact and never depends on
// floating-point formatting.
constexpr std::uint64_t kTicksPerSecond = 10000; // four decimals
constexpr double kMeanRateHz = 10.0;
constexpr std::uint64_t kRefractoryTicks = 20; // 2 ms: no two spikes of a unit closer

struct Options {
    std::string pairsPath;
    std::string multicolumnPath;
    int units = 500;
    int spikes = 5000;
    int stim = 1999;
    std::uint64_t seed = 1;
    bool electrodeFirst = false;
    bool stimColumn = true;
    bool decimalComma = false;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_generate_dataset [--pairs FILE] [--multicolumn FILE]\n"
                 "         [--units N (1..500)] [--spikes N per unit] [--stim N records]\n"
                 "         [--seed N] [--electrode-first] [--no-stim-column] "
                 "[--decimal-comma]\n",
                 why);
    std::exit(2);
}

// Flags that take a value advance i through the value lambda; the three switch flags take none, so
// flags and values can come in any order.
Options ParseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        auto number = [&]() -> long long {
            const std::string v = value();
            long long n = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // Rejects anything from_chars does not consume completely, such as "12x", "-3" or
            // "1.5"; zero is allowed, so --spikes 0 or --stim 0 is accepted.
            if (ec != std::errc() || end != v.data() + v.size() || n < 0)
                Usage(("not a count: " + v).c_str());
            return n;
        };
        if (arg == "--pairs")
            o.pairsPath = value();
        else if (arg == "--multicolumn")
            o.multicolumnPath = value();
        else if (arg == "--units")
            o.units = static_cast<int>(number());
        else if (arg == "--spikes")
            o.spikes = static_cast<int>(number());
        else if (arg == "--stim")
            o.stim = static_cast<int>(number());
        else if (arg == "--seed")
            o.seed = static_cast<std::uint64_t>(number());
        else if (arg == "--electrode-first")
            o.electrodeFirst = true;
        else if (arg == "--no-stim-column")
            o.stimColumn = false;
        else if (arg == "--decimal-comma")
            o.decimalComma = true;
        else
            Usage(("unknown option " + arg).c_str());
    }
    if (o.pairsPath.empty() && o.multicolumnPath.empty())
        Usage("give --pairs and/or --multicolumn");
    // Only the unit count is bounded here; the spike and stimulus counts just need to be
    // non-negative.
    if (o.units < 1 || o.units > kMaxColumns) Usage("--units must lie in 1..500");
    return o;
}

// Spike trains of one recording: every unit fires at about the same mean rate with a
// refractory gap, so all trains span roughly the same stretch of time, sorted by nature.
struct Recording {
    std::vector<std::vector<std::uint64_t>> unitTicks; // [0] is unit index 1
    std::vector<std::uint64_t> stimTicks;
};

// Runs one seeded generator through every unit in turn and then the stimulus jitter, so the same
// options and seed always give the same recording in both layouts.
Recording Generate(const Options& o) {
    Recording r;
    std::mt19937_64 rng(o.seed);
    const double meanGap = static_cast<double>(kTicksPerSecond) / kMeanRateHz;
    // At 10 Hz the mean gap is 1000 ticks; the exponential part has mean 980 so that, with the
    // 20-tick refractory gap added, the mean stays near 1000 ticks. That gives 5000 spikes in
    // about 500 s.
    std::exponential_distribution<double> gap(1.0 / (meanGap - kRefractoryTicks));
    std::uint64_t longest = 0;
    r.unitTicks.resize(static_cast<std::size_t>(o.units));
    for (auto& ticks : r.unitTicks) {
        ticks.reserve(static_cast<std::size_t>(o.spikes));
        std::uint64_t t = 0;
        for (int k = 0; k < o.spikes; ++k) {
            // Each step adds at least 20 ticks, so every train is strictly increasing and needs no
            // sort; the exponential draw is truncated toward zero.
            t += kRefractoryTicks + static_cast<std::uint64_t>(gap(rng));
            ticks.push_back(t);
        }
        longest = std::max(longest, t);
    }
    // Stimulus marks spread evenly over the recording with a little jitter.
    std::uniform_int_distribution<std::uint64_t> jitter(0, 50);
    // The max guards the division when --stim is 0, in which case no marks are made. At full
    // scale, about 5,000,000 ticks over 1999 marks gives a spacing of about 2501 ticks, roughly
    // 0.25 s.
    const double spacing = static_cast<double>(longest) / std::max(o.stim, 1);
    for (int k = 0; k < o.stim; ++k)
        r.stimTicks.push_back(1 + static_cast<std::uint64_t>(k * spacing) + jitter(rng));
    return r;
}

// Writes whole seconds, the decimal mark, then exactly four zero-padded digits: tick 123456 gives
// "12.3456" and tick 7 gives "0.0007". The largest 64-bit value needs 25 characters, which fits
// the buffer.
void PutTime(std::string& out, std::uint64_t tick, char decimalMark) {
    char buf[32];
    char* p = std::to_chars(buf, buf + sizeof buf, tick / kTicksPerSecond).ptr;
    *p++ = decimalMark;
    const std::uint64_t frac = tick % kTicksPerSecond;
    p[0] = static_cast<char>('0' + frac / 1000);
    p[1] = static_cast<char>('0' + frac / 100 % 10);
    p[2] = static_cast<char>('0' + frac / 10 % 10);
    p[3] = static_cast<char>('0' + frac % 10);
    out.append(buf, p + 4);
}

// Unit index u is electrode u div 5, sub-unit u mod 5: written "electrode.sub-unit".
std::string ElectrodeCode(int unit) {
    // For example, unit 1 gives "0.1", unit 5 gives "1.0" and unit 499 gives "99.4".
    return std::to_string(unit / 5) + "." + std::to_string(unit % 5);
}

std::string PairsText(const Options& o, const Recording& r) {
    struct Record {
        std::uint64_t tick;
        // The negative sentinels cannot collide with unit indices, which run from 1.
        int code; // unit index, or -1000/-2000 for the stimulus marks
    };
    std::vector<Record> records;
    records.reserve(static_cast<std::size_t>(o.units) * o.spikes + r.stimTicks.size());
    for (int u = 1; u <= o.units; ++u)
        for (std::uint64_t t : r.unitTicks[u - 1])
            records.push_back({t, u});
    for (std::size_t k = 0; k < r.stimTicks.size(); ++k)
        records.push_back({r.stimTicks[k], k % 2 == 0 ? -1000 : -2000});
    // The stable sort keeps the append order on equal ticks. A unit with a lower index comes
    // first, and spikes come before a stimulus mark at the same time.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.tick < b.tick; });

    // Codes are built once per unit rather than once per line; slot 0 is unused because units are
    // numbered from 1.
    std::vector<std::string> codes(static_cast<std::size_t>(o.units) + 1);
    for (int u = 1; u <= o.units; ++u)
        codes[u] = ElectrodeCode(u);
    const std::string mark1 = "1000";
    const std::string mark2 = "2000";
    std::string out;
    out.reserve(records.size() * 16);
    for (const Record& rec : records) {
        const std::string& code = rec.code == -1000   ? mark1
                                  : rec.code == -2000 ? mark2
                                                      : codes[rec.code];
        if (o.electrodeFirst) {
            out += code;
            out += '\t';
            // The pairs layout always uses '.'; --decimal-comma affects only the multicolumn file.
            PutTime(out, rec.tick, '.');
        } else {
            PutTime(out, rec.tick, '.');
            out += '\t';
            out += code;
        }
        out += "\r\n";
    }
    return out;
}

std::string MulticolumnText(const Options& o, const Recording& r) {
    const char mark = o.decimalComma ? ',' : '.';
    // Columns: an optional stimulus column headed "1000" first, then as many units as fit.
    std::vector<const std::vector<std::uint64_t>*> columns;
    std::string out;
    if (o.stimColumn) {
        columns.push_back(&r.stimTicks);
        // Every header cell, including the last one, is followed by a tab, so the header line ends
        // in a tab before CR LF.
        out += "1000\t";
    }
    for (int u = 1; u <= o.units && static_cast<int>(columns.size()) < kMaxColumns; ++u) {
        columns.push_back(&r.unitTicks[u - 1]);
        out += std::string("u").append(std::to_string(u)).append("\t");
    }
    out += "\r\n";
    // The row count is the longest column. Shorter columns leave empty cells in the later rows but
    // still emit their tab, so every row has the same number of tabs.
    std::size_t rows = 0;
    for (const auto* c : columns)
        rows = std::max(rows, c->size());
    out.reserve(out.size() + rows * columns.size() * 10);
    for (std::size_t row = 0; row < rows; ++row) {
        for (const auto* c : columns) {
            if (row < c->size()) PutTime(out, (*c)[row], mark);
            out += '\t';
        }
        out += "\r\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = ParseArguments(argc, argv);
    const Recording r = Generate(o);
    int status = 0;
    // Both files come from the same recording, so a spike has the same time in each. A failed
    // write sets the status to 1 but does not stop the other file being written.
    if (!o.pairsPath.empty()) {
        const std::string text = PairsText(o, r);
        if (quorvex::bench::WriteWholeFile(o.pairsPath, text))
            std::printf("%s: pairs, %d units x %d spikes, %d stimulus marks, %.1f MB\n",
                        o.pairsPath.c_str(), o.units, o.spikes, o.stim, text.size() / 1e6);
        else
            status = 1;
    }
    if (!o.multicolumnPath.empty()) {
        const std::string text = MulticolumnText(o, r);
        // Repeats the column cap from MulticolumnText so that the summary reports how many units
        // actually went in.
        const int unitColumns = std::min(o.units, kMaxColumns - (o.stimColumn ? 1 : 0));
        if (quorvex::bench::WriteWholeFile(o.multicolumnPath, text))
            std::printf("%s: multicolumn, %s%d unit columns x %d spikes, %.1f MB\n",
                        o.multicolumnPath.c_str(), o.stimColumn ? "stimulus column + " : "",
                        unitColumns, o.spikes, text.size() / 1e6);
        else
            status = 1;
    }
    return status;
}
