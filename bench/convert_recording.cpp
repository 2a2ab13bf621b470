// Writes a pairs file's recording in the other formats the workbench opens, with the
// workbench's own writers: how the samples in data/samples were made.
//
//   bench_convert_recording --pairs FILE [--until SECONDS] [--nwb OUT] [--sorter-folder DIR]
//       [--csv OUT] [--sample-rate HZ]
//
// --until keeps the spikes and stimulus records up to that time, for a small sample. The
// sorter folder holds times as samples at --sample-rate (10000 by default: four-decimal times
// lie on its grid and read back exactly).

#include "SpikeFileImport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace {

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_convert_recording --pairs FILE [--until SECONDS] [--nwb OUT]\n"
                 "         [--sorter-folder DIR] [--csv OUT] [--sample-rate HZ]\n",
                 why);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::string pairs, nwb, folder, csv;
    double until = std::numeric_limits<double>::infinity();
    double rate = 10000.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--pairs")
            pairs = value;
        else if (arg == "--until")
            until = std::atof(value.c_str());
        else if (arg == "--nwb")
            nwb = value;
        else if (arg == "--sorter-folder")
            folder = value;
        else if (arg == "--csv")
            csv = value;
        else if (arg == "--sample-rate")
            rate = std::atof(value.c_str());
        else
            Usage(("unknown option " + arg).c_str());
    }
    if (pairs.empty()) Usage("give --pairs");
    quorvex::ImportOutcome read = quorvex::ReadPairsFile(pairs, {});
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", read.error->describe().c_str());
        return 1;
    }
    quorvex::DataSet& d = read.data;
    // The first stretch of the recording, read as if the file ended there.
    for (auto& column : d.SpikeTimes)
        std::erase_if(column, [&](double t) { return t > until; });
    std::erase_if(d.StimTable, [&](const quorvex::StimRecord& r) { return r.Time > until; });
    std::string error;
    quorvex::NwbExport what;
    what.sessionDescription =
        "Spike times of " + std::filesystem::path(pairs).filename().string() + ", by Quorvex";
    if (!nwb.empty() && !quorvex::WriteNwbFile(nwb, d, what, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!folder.empty() && !quorvex::WriteSorterFolder(folder, d, rate, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!csv.empty() && !quorvex::WriteSpikesCsv(csv, d, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%zu spikes, %zu stimulus records\n", d.TotalSpikes(), d.StimTable.size());
    return 0;
}
