// Times whole runs of a classification program (unitclust unless --program names another,
// such as build/unitclust/autoclust) on a pairs spike file: the file is
// imported as the workbench imports it, the exchange files are written the way the workbench
// writes them, and the program runs headless (figures saved as PNG and SVG) with its
// milestone timing switched on. Reports the median of each milestone and of the whole run.
//
//   bench_unitclust_bench --pairs FILE [--runs 7] [--program PATH] [--keep DIR]
//       [--ton 0] [--toff 1] [--bin 0.001] [--clases 4] [--spikad 20]
//       [--grafx 10] [--grafy 10] [--elecx 10] [--elecy 10] [--lag 0] [--starts 1]
//
// Full scale: bench_generate_dataset --pairs big.txt --stim 2000 gives 500 units x 5000
// spikes and 1000 stimuli (one 1000 and one 2000 mark each; the program aligns on the first
// record of every pair).

#include "BenchSupport.h"
#include "exchange/ExchangeFiles.h"
#include "ProgramEnvironment.h"
#include "SpikeFileImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using quorvex::bench::Median;

// Settings of one bench run. `param` is the record written as param.tvn before every run. `starts`
// stays text and goes unchanged into QUORVEX_KMEANS_STARTS.
struct Options {
    std::string pairs;
    std::string program;
    std::string keep;
    int runs = 7;
    std::string starts = "1";
    quorvex::ParamRecord param;
};

// Prints the reason and the usage line to stderr and exits with status 2, which keeps command-line
// mistakes apart from Fail's status 1.
[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_unitclust_bench --pairs FILE [--runs N] [--program PATH]"
                 " [--keep DIR] [--ton T] [--toff T] [--bin B] [--clases K] [--spikad N]"
                 " [--grafx N] [--grafy N] [--elecx N] [--elecy N] [--lag L] [--starts N]\n",
                 why);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    // Defaults are set before the arguments are read, so any option given overrides them.
    o.param.grafx = 10;
    o.param.grafy = 10;
    o.param.elecx = 10;
    o.param.elecy = 10;
    o.param.clases = 4;
    o.param.spikad = 20;
    o.param.bin = 0.001;
    o.param.ton = 0.0;
    o.param.toff = 1.0;
    o.param.lag_max = 0;
    o.param.multicolumnFlag = 0.0;
    // Each integer and real option maps to the field it sets, so one branch below handles all of
    // them.
    const std::map<std::string, int*> ints{
        {"--runs", &o.runs},         {"--clases", &o.param.clases}, {"--spikad", &o.param.spikad},
        {"--grafx", &o.param.grafx}, {"--grafy", &o.param.grafy},   {"--elecx", &o.param.elecx},
        {"--elecy", &o.param.elecy}, {"--lag", &o.param.lag_max}};
    const std::map<std::string, double*> reals{
        {"--ton", &o.param.ton}, {"--toff", &o.param.toff}, {"--bin", &o.param.bin}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so an option given last with nothing after it ends in the
        // usage message.
        if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--pairs")
            o.pairs = value;
        else if (arg == "--program")
            o.program = value;
        else if (arg == "--keep")
            o.keep = value;
        else if (arg == "--starts")
            o.starts = value;
        else if (ints.count(arg))
            *ints.at(arg) = std::atoi(value.c_str());
        else if (reals.count(arg))
            *reals.at(arg) = std::atof(value.c_str());
        else
            Usage(("unknown option " + arg).c_str());
    }
    if (o.pairs.empty()) Usage("give --pairs");
    // With no --program, the program is sought at <directory of argv[0]>/../unitclust/unitclust.
    if (o.program.empty())
        o.program = (fs::path(argv[0]).parent_path() / ".." / "unitclust" / "unitclust").string();
    return o;
}

// Prints the reason and exits with status 1.
void Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = Parse(argc, argv);

    // Without --keep, the exchange files go into a temporary directory that QTemporaryDir removes
    // on exit. With --keep, they are written into and left in the given directory.
    QTemporaryDir scratch;
    const fs::path exchange =
        o.keep.empty() ? fs::path(scratch.path().toStdString()) : fs::path(o.keep);
    fs::create_directories(exchange / "Classes");
    const fs::path figures = exchange / "figures";

    quorvex::ImportOptions importOptions;
    importOptions.decimalPoint = '.';
    // Reads the file with '.' as the decimal point, then writes spikes.tvn and stim.tvn into the
    // exchange directory for the program.
    const quorvex::ImportOutcome imported = quorvex::ReadPairsFile(o.pairs, importOptions);
    if (!imported.ok()) Fail(imported.error->describe());
    std::string error;
    if (!quorvex::WriteSpikesFile((exchange / "spikes.tvn").string(), imported.data.SpikeTimes,
                                  &error) ||
        !quorvex::WriteStimFile((exchange / "stim.tvn").string(), imported.data.StimTable, &error))
        Fail(error);

    // The programs run as the workbench runs them (GLIBC_TUNABLES=glibc.malloc.hugetlb=0 in
    // the benchmark's own environment measures them without huge pages).
    QProcessEnvironment env = quorvex::AnalysisProgramEnvironment();
    env.insert("QUORVEX_EXCHANGE_DIR", QString::fromStdString(exchange.string()));
    env.insert("QUORVEX_FIGURE_DIR", QString::fromStdString(figures.string()));
    env.insert("QUORVEX_SEED", "1");
    env.insert("QUORVEX_TIMING", "1");
    env.insert("QUORVEX_KMEANS_STARTS", QString::fromStdString(o.starts));
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");

    // Matches the program's timing lines on stderr. For "autoclust: timing: read spikes 41.7 ms",
    // capture 1 is "read spikes" and capture 2 is 41.7.
    const QRegularExpression milestone("\\w+: timing: (.+) ([0-9.]+) ms");
    std::map<std::string, std::vector<double>> marks;
    // Milestone names in the order they first appear, so the report follows the program's own
    // sequence rather than the map's alphabetical order.
    std::vector<std::string> order;
    std::vector<double> whole;
    for (int run = 0; run < o.runs; ++run) {
        // param.tvn is rewritten before every run, so each run starts from the same record. The
        // figure directory is emptied so that the count at the end covers the last run alone.
        if (!quorvex::WriteParamFile((exchange / "param.tvn").string(), o.param, &error))
            Fail(error);
        fs::remove_all(figures);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        // The clock spans process launch to exit, and each run may take up to 600 s. nsecsElapsed
        // / 1e6 turns the span into milliseconds.
        QElapsedTimer clock;
        clock.start();
        p.start(QString::fromStdString(o.program), {});
        if (!p.waitForFinished(600000)) Fail("the program did not finish: " + o.program);
        whole.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            Fail("the program failed: " + err.toStdString());
        // Each milestone appends one time per run; a milestone missing from some runs has fewer
        // samples behind its median.
        auto it = milestone.globalMatch(err);
        while (it.hasNext()) {
            const auto m = it.next();
            const std::string name = m.captured(1).toStdString();
            if (!marks.count(name)) order.push_back(name);
            marks[name].push_back(m.captured(2).toDouble());
        }
    }

    const auto& n = imported.data;
    std::size_t stimuli = 0;
    // Only stimulus records whose Time is not 0 are counted.
    for (const auto& r : n.StimTable)
        stimuli += r.Time != 0.0;
    std::printf("%s: %d units, %zu spikes, %zu stimulus records; window %g..%g s, bin %g s, "
                "%d classes, lag %d, %s k-means starts, %d runs\n",
                o.pairs.c_str(), n.ActiveCells(), n.TotalSpikes(), stimuli, o.param.ton,
                o.param.toff, o.param.bin, o.param.clases, o.param.lag_max, o.starts.c_str(),
                o.runs);
    std::printf("median milliseconds since the program's start:\n");
    for (const std::string& name : order)
        std::printf("  %-14s %9.1f\n", name.c_str(), Median(marks[name]));
    // Each step is the difference between consecutive milestone medians, not the median of the
    // per-run differences. For example, medians of 40 and 100 ms give a second step of 60 ms.
    double previous = 0.0;
    std::printf("median milliseconds per step:\n");
    for (const std::string& name : order) {
        const double at = Median(marks[name]);
        std::printf("  %-14s %9.1f\n", name.c_str(), at - previous);
        previous = at;
    }
    std::printf("  %-14s %9.1f  (process start to exit, figures saved)\n", "whole run",
                Median(whole));
    std::size_t saved = 0;
    // Counts only the .png files the last run saved; the SVG copies are not counted.
    for (const auto& entry : fs::directory_iterator(figures))
        saved += entry.path().extension() == ".png";
    std::printf("figures saved: %zu\n", saved);
    // Reports the size of each .data file in the exchange directory, in megabytes of 10^6 bytes.
    for (const auto& entry : fs::directory_iterator(exchange))
        if (entry.path().extension() == ".data")
            std::printf("%s: %.1f MB\n", entry.path().filename().c_str(),
                        static_cast<double>(entry.file_size()) / 1e6);
    return 0;
}
