// Times whole runs of the three activity programs, headless (figures saved as PNG and SVG), on
// a full-scale spike file written with the workbench's own writer: 500 units of 5000 spikes at
// about 10 Hz, so the last spike lies near 500 s and bin 0.01 s gives some 50,000 bins over a
// 10 x 10 array (600 unit columns). Also times the counting in process, the part the programs
// share, to show how the run splits between reading, counting and drawing.
//
//   bench_activity_bench [--runs 5] [--units 500] [--spikes 5000] [--bin 0.01]
//       [--span 0] [--frame-bins 20] [--dir BUILD_DIR] [--keep DIR]
//
// colactivity and rowactivity run from the first bin to --span seconds (0: the whole
// recording, ton = toff = 0); frameactivity draws one frame per bin, so it runs over a window
// of --frame-bins bins from 100 s.

#include "ActivitySettings.h"
#include "BenchSupport.h"
#include "Cuenta.h"
#include "ElectrodeGrid.h"
#include "exchange/ExchangeFiles.h"
#include "ProgramEnvironment.h"
#include "SpikeMatrixReader.h"

#include "qvrt/Extremes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using quorvex::bench::Median;

struct Options {
    int runs = 5;
    int units = 500;
    int spikes = 5000;
    double bin = 0.01;
    int frameBins = 20;
    double span = 0; // toff of the column and row runs; 0 = the whole recording
    std::string dir;
    std::string keep;
};

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Fail("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--runs")
            o.runs = std::atoi(value.c_str());
        else if (arg == "--units")
            o.units = std::clamp(std::atoi(value.c_str()), 1, 600);
        else if (arg == "--spikes")
            o.spikes = std::atoi(value.c_str());
        else if (arg == "--bin")
            o.bin = std::atof(value.c_str());
        else if (arg == "--span")
            o.span = std::atof(value.c_str());
        else if (arg == "--frame-bins")
            o.frameBins = std::atoi(value.c_str());
        else if (arg == "--dir")
            o.dir = value;
        else if (arg == "--keep")
            o.keep = value;
        else
            Fail("unknown option " + arg +
                 "\nusage: bench_activity_bench [--runs N] [--units N] [--spikes N] [--bin B]"
                 " [--span S] [--frame-bins N] [--dir BUILD_DIR] [--keep DIR]");
    }
    if (o.dir.empty()) o.dir = (fs::path(argv[0]).parent_path() / "..").string();
    // The programs start in the exchange directory, so a relative path would miss them.
    o.dir = fs::absolute(o.dir).lexically_normal().string();
    return o;
}

// Poisson-like trains at 10 Hz with a 2 ms refractory gap, times on a 0.1 ms grid as the
// acquisition writes them.
std::vector<std::vector<double>> SpikeTrains(const Options& o) {
    std::mt19937_64 rng(1);
    std::exponential_distribution<double> gap(10.0);
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(o.units) + 1);
    for (int u = 1; u <= o.units; ++u) {
        auto& col = columns[static_cast<std::size_t>(u)];
        double t = 0;
        for (int s = 0; s < o.spikes; ++s) {
            t += 0.002 + gap(rng);
            col.push_back(std::round(t * 1e4) / 1e4);
        }
    }
    return columns;
}

double ElapsedMs(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = Parse(argc, argv);

    QTemporaryDir scratch;
    const fs::path exchange =
        o.keep.empty() ? fs::path(scratch.path().toStdString()) : fs::path(o.keep);
    fs::create_directories(exchange);
    const fs::path figures = exchange / "figures";

    std::string error;
    const auto trains = SpikeTrains(o);
    if (!quorvex::WriteSpikesFile((exchange / "spikes.tvn").string(), trains, &error)) Fail(error);
    double last = 0;
    for (const auto& col : trains)
        if (!col.empty()) last = std::max(last, col.back());
    std::printf("spikes.tvn: %d units x %d spikes, last spike %.1f s, %.1f MB; bin %g s, "
                "10 x 10 electrodes, %d runs each\n",
                o.units, o.spikes, last,
                static_cast<double>(fs::file_size(exchange / "spikes.tvn")) / 1e6, o.bin, o.runs);

    // In process: one reading, the count and a sweep over every bin's grid.
    {
        std::vector<double> read, count, sweep;
        std::size_t entries = 0, rows = 0;
        for (int run = 0; run < o.runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            qvrt::Matrix pop;
            quorvex::activity::ReadSpikeMatrix(exchange / "spikes.tvn", pop, 0, 600);
            read.push_back(ElapsedMs(clock));
            clock.restart();
            const auto counts =
                quorvex::activity::cuenta(pop, o.bin, qvrt::maxOf(pop).value / o.bin);
            count.push_back(ElapsedMs(clock));
            rows = counts.rows();
            entries = 0;
            for (std::size_t n = 1; n <= counts.cols(); ++n)
                entries += counts.column(n).size();
            clock.restart();
            double total = 0;
            quorvex::activity::ForEachBinGrid(
                counts, {10, 10}, 1, static_cast<long long>(rows),
                [&total](std::size_t, const qvrt::Matrix& c) { total += qvrt::sumAll(c); });
            sweep.push_back(ElapsedMs(clock));
            if (total <= 0) Fail("the sweep found no spike");
        }
        std::printf("in process (median ms): read spikes.tvn %.1f, cuenta %.1f (%zu bins, %zu "
                    "occupied cells, %.1f MB instead of %.1f MB dense), grids of all bins %.1f\n",
                    Median(read), Median(count), rows, entries,
                    static_cast<double>(entries * sizeof(quorvex::activity::CountMatrix::Entry)) /
                        1e6,
                    static_cast<double>(rows) * 600 * 8 / 1e6, Median(sweep));
    }

    // The programs run as the workbench runs them (GLIBC_TUNABLES=glibc.malloc.hugetlb=0 in
    // the benchmark's own environment measures them without huge pages).
    QProcessEnvironment env = quorvex::AnalysisProgramEnvironment();
    env.insert("QUORVEX_EXCHANGE_DIR", QString::fromStdString(exchange.string()));
    env.insert("QUORVEX_FIGURE_DIR", QString::fromStdString(figures.string()));
    env.remove("QUORVEX_FIGURE_FRAMES");
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");

    struct Program {
        const char* name;
        double ton, toff;
    };
    const double frameStart = 100.0;
    const std::vector<Program> programs{
        {"colactivity", 0, o.span},
        {"rowactivity", 0, o.span},
        {"frameactivity", frameStart, frameStart + o.frameBins * o.bin}};
    for (const Program& prog : programs) {
        quorvex::ParamRecord param;
        param.elecx = 10;
        param.elecy = 10;
        param.bin = o.bin;
        param.ton = prog.ton;
        param.toff = prog.toff;
        const std::string path = (fs::path(o.dir) / "activity" / prog.name).string();
        std::vector<double> whole;
        for (int run = 0; run < o.runs; ++run) {
            if (!quorvex::WriteParamFile((exchange / "param.tvn").string(), param, &error))
                Fail(error);
            fs::remove_all(figures);
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(QString::fromStdString(exchange.string()));
            p.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer clock;
            clock.start();
            p.start(QString::fromStdString(path), {});
            if (!p.waitForFinished(1200000)) Fail(std::string("did not finish: ") + path);
            whole.push_back(ElapsedMs(clock));
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                Fail(std::string(prog.name) + " failed: " + p.readAllStandardError().toStdString());
        }
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        std::printf("%-14s window %g..%g s: median whole run %.0f ms (min %.0f, max %.0f); "
                    "largest child so far %.0f MB\n",
                    prog.name, prog.ton, prog.toff, Median(whole),
                    *std::min_element(whole.begin(), whole.end()),
                    *std::max_element(whole.begin(), whole.end()),
                    static_cast<double>(usage.ru_maxrss) / 1024);
    }
    return 0;
}
