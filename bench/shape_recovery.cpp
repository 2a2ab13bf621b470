// How well each classification program sorts units by the shape of their curve when the units
// fire at rates a factor of ten apart. For every program, bench_generate_shapes plants four
// shapes in 48 units; the file is imported as the workbench imports it, and the program runs
// headless with 4 classes under every Curve Normalisation, from 1 and from 10 k-means starts,
// seeded 1 to N. Each classification is scored by its adjusted Rand index (1: the planted
// shapes exactly, 0: no better than chance) against the shapes, over all units and over the
// slower and the faster half of them: where the rate drives k-means, the fast units of each
// shape get classes of their own and the slow ones share what is left.
//
//   bench_shape_recovery [--programs DIR] [--seeds 10] [--only PROGRAM] [--data-seed 1]
//                        [--keep DIR]
//
// --programs: where the built classification programs are (default: the build tree's
// unitclust/); --keep: leave each program's exchange directory, spike file and truth file in
// DIR/<program> for a look at the figures and result files of its last run.

#include "AdjustedRand.h"
#include "BenchSupport.h"
#include "ProgramEnvironment.h"
#include "SpikeFileImport.h"
#include "exchange/CurveNormalisation.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ResultFiles.h"
#include "exchange/RoutineTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

using quorvex::bench::AdjustedRandIndex;
using quorvex::bench::Median;

constexpr int kClasses = 4;
// "The same as without normalisation" compares with the runs made first.
static_assert(quorvex::kNormalisations[0] == quorvex::CurveNormalisation::None);
constexpr int kStarts[] = {1, 10};

// Settings that let each curve show its planted shapes: the PSTH and the stimulus
// correlogram over the half second the responses last; the autocorrelogram in bins fine
// enough for the 20-ms dead time and the 3-5 ms bursts and out to past one cycle of the 8-Hz
// oscillation, but no further, as every lag beyond the dead time adds flat floor that the
// normalisations weigh against it; the interval histograms over the intervals of the four
// processes (bursts at 200-333 Hz, dead time 40 ms); the rate curve over the whole
// recording; the hazard to 250 ms.
struct ProgramSettings {
    const char* program;
    double bin, ton, toff;
    int lag;
    const char* shown;
};

const ProgramSettings kPrograms[] = {
    {"unitclust", 0.02, 0.0, 0.5, 0, "window 0-0.5 s, 20-ms bins"},
    {"autoclust", 0.005, 0.0, 0.0, 30, "5-ms bins, Maximum Lag 30 (+-0.15 s)"},
    {"stimclust", 0.02, 0.0, 0.0, 25, "20-ms bins, Maximum Lag 25 (+-0.5 s)"},
    {"freqclust", 5.0, 0.0, 350.0, 0, "0-350 Hz in 5-Hz steps"},
    {"intervclust", 4.0, 0.0, 200.0, 0, "0-200 ms in 4-ms steps"},
    {"ratecurve", 5.0, 0.0, 0.0, 0, "5-s bins over the recording"},
    {"freqclust2", 0.005, 0.0, 0.25, 0, "5-ms bins to 0.25 s"},
};

struct Options {
    fs::path programs;
    fs::path generator;
    fs::path keep;
    int seeds = 10;
    std::string only;
    std::string dataSeed = "1";
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_shape_recovery [--programs DIR] [--seeds N] [--only PROGRAM]"
                 " [--data-seed N] [--keep DIR]\n",
                 why);
    std::exit(2);
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

Options Parse(int argc, char** argv) {
    Options o;
    const fs::path here = fs::absolute(fs::path(argv[0])).parent_path();
    o.programs = here / ".." / "unitclust";
    o.generator = here / "bench_generate_shapes";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--programs")
            o.programs = value;
        else if (arg == "--keep")
            o.keep = value;
        else if (arg == "--only")
            o.only = value;
        else if (arg == "--data-seed")
            o.dataSeed = value;
        else if (arg == "--seeds") {
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), o.seeds);
            if (ec != std::errc() || end != value.data() + value.size() || o.seeds < 1)
                Usage(("not a positive count: " + value).c_str());
        } else
            Usage(("unknown option " + arg).c_str());
    }
    if (!o.only.empty() &&
        std::none_of(std::begin(kPrograms), std::end(kPrograms),
                     [&](const ProgramSettings& p) { return o.only == p.program; }))
        Usage(("no classification program is named " + o.only).c_str());
    return o;
}

struct TruthUnit {
    std::string label;
    std::string shape;
    double scale = 0.0;
};

std::vector<TruthUnit> ReadTruth(const fs::path& path) {
    std::ifstream in(path);
    std::string header;
    std::getline(in, header);
    std::vector<TruthUnit> units;
    TruthUnit u;
    std::string code;
    while (in >> u.label >> code >> u.shape >> u.scale)
        units.push_back(u);
    if (units.empty()) Fail("no unit in the truth file " + path.string());
    return units;
}

// Whether each unit is among the faster half, by rank of its scale. Every shape has the same
// scales, so each half holds a quarter of every shape.
std::vector<bool> FasterHalf(const std::vector<TruthUnit>& units) {
    std::vector<std::size_t> order(units.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return units[a].scale < units[b].scale; });
    std::vector<bool> fast(units.size(), false);
    for (std::size_t rank = order.size() / 2; rank < order.size(); ++rank)
        fast[order[rank]] = true;
    return fast;
}

template <typename T>
std::vector<T> Among(const std::vector<T>& all, const std::vector<bool>& fast, bool wanted) {
    std::vector<T> some;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (fast[i] == wanted) some.push_back(all[i]);
    return some;
}

std::string LabelText(double label) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", label);
    return buf;
}

// The class (1..k) of each truth unit, from a class file's columns of unit labels.
std::vector<int> ClassesOf(const fs::path& classFile, const std::vector<TruthUnit>& units) {
    const quorvex::ClassTableRead table = quorvex::ReadClassFile(classFile.string(), kClasses);
    if (!table.ok()) Fail(table.error->describe());
    std::map<std::string, int> classOf;
    for (const auto& line : table.data.lines)
        for (int k = 0; k < kClasses; ++k)
            if (line[static_cast<std::size_t>(k)] != 0.0)
                classOf[LabelText(line[static_cast<std::size_t>(k)])] = k + 1;
    std::vector<int> classes;
    for (const TruthUnit& u : units) {
        const auto it = classOf.find(u.label);
        if (it == classOf.end())
            Fail("unit " + u.label + " is in no class of " + classFile.string());
        classes.push_back(it->second);
    }
    return classes;
}

struct Cell {
    std::vector<double> all, slow, fast;
    int sameAsNone = 0;
};

void PrintRow(const char* program, std::string_view normalisation, int starts, const Cell& c,
              int seeds) {
    const double least = *std::min_element(c.all.begin(), c.all.end());
    std::printf("%-12s %-8.*s %6d %9.3f %7.3f %9.3f %9.3f %8d/%d\n", program,
                static_cast<int>(normalisation.size()), normalisation.data(), starts, Median(c.all),
                least, Median(c.slow), Median(c.fast), c.sameAsNone, seeds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = Parse(argc, argv);
    QElapsedTimer wholeBench;
    wholeBench.start();

    QTemporaryDir scratch;
    const fs::path root =
        o.keep.empty() ? fs::path(scratch.path().toStdString()) : fs::absolute(o.keep);

    std::printf("Adjusted Rand index of the classes against the planted shapes over seeds 1-%d: "
                "median and least over all units, median over the slower and over the faster "
                "half; runs whose classes are those without normalisation (same seed and "
                "starts)\n",
                o.seeds);
    std::printf("%-12s %-8s %6s %9s %7s %9s %9s %10s\n", "program", "normal.", "starts", "median",
                "least", "slow half", "fast half", "as none");

    for (const ProgramSettings& settings : kPrograms) {
        if (!o.only.empty() && o.only != settings.program) continue;
        const quorvex::RoutineInfo* routine = quorvex::FindRoutineByProgram(settings.program);
        if (!routine || !routine->classFile)
            Fail(std::string("no class file for ") + settings.program);

        const fs::path dir = root / settings.program;
        const fs::path exchange = dir / "exchange";
        fs::create_directories(exchange / "Classes");
        const fs::path pairs = dir / "pairs.txt";
        const fs::path truthFile = dir / "truth.txt";
        QProcess generate;
        generate.start(QString::fromStdString(o.generator.string()),
                       {"--program", settings.program, "--pairs",
                        QString::fromStdString(pairs.string()), "--truth",
                        QString::fromStdString(truthFile.string()), "--seed",
                        QString::fromStdString(o.dataSeed)});
        if (!generate.waitForFinished(120000) || generate.exitStatus() != QProcess::NormalExit ||
            generate.exitCode() != 0)
            Fail("cannot generate the shapes with " + o.generator.string() + ": " +
                 QString::fromLocal8Bit(generate.readAllStandardError()).toStdString());
        const std::vector<TruthUnit> truth = ReadTruth(truthFile);
        std::vector<std::string> shapes;
        for (const TruthUnit& u : truth)
            shapes.push_back(u.shape);
        const std::vector<bool> fast = FasterHalf(truth);

        quorvex::ImportOptions importOptions;
        importOptions.decimalPoint = '.';
        const quorvex::ImportOutcome imported =
            quorvex::ReadPairsFile(pairs.string(), importOptions);
        if (!imported.ok()) Fail(imported.error->describe());
        std::string error;
        if (!quorvex::WriteSpikesFile((exchange / "spikes.tvn").string(), imported.data.SpikeTimes,
                                      &error) ||
            !quorvex::WriteStimFile((exchange / "stim.tvn").string(), imported.data.StimTable,
                                    &error))
            Fail(error);

        quorvex::ParamRecord param;
        param.grafx = 10;
        param.grafy = 10;
        param.elecx = 4;
        param.elecy = 4;
        param.clases = kClasses;
        param.spikad = 20;
        param.bin = settings.bin;
        param.ton = settings.ton;
        param.toff = settings.toff;
        param.lag_max = settings.lag;
        param.multicolumnFlag = 0.0;

        const fs::path program = o.programs / settings.program;
        const fs::path classFile = exchange / "Classes" / routine->classFile;
        QProcessEnvironment env = quorvex::AnalysisProgramEnvironment();
        env.insert("QUORVEX_EXCHANGE_DIR", QString::fromStdString(exchange.string()));
        env.insert("QUORVEX_FIGURE_DIR", QString::fromStdString((exchange / "figures").string()));
        if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");

        const QString generatorOutput = QString::fromLocal8Bit(generate.readAllStandardOutput());
        std::printf("# %s: %s; %s", settings.program, settings.shown,
                    generatorOutput.toStdString().c_str());
        std::fflush(stdout);

        std::map<int, std::vector<std::vector<int>>> unscaled; // starts -> classes per seed
        for (const quorvex::CurveNormalisation n : quorvex::kNormalisations) {
            const std::string_view name = quorvex::NormalisationName(n);
            env.insert(quorvex::kNormalisationVariable,
                       QString::fromUtf8(name.data(), static_cast<int>(name.size())));
            for (const int starts : kStarts) {
                env.insert("QUORVEX_KMEANS_STARTS", QString::number(starts));
                Cell cell;
                for (int seed = 1; seed <= o.seeds; ++seed) {
                    env.insert("QUORVEX_SEED", QString::number(seed));
                    // The run marks param.tvn finished, and a class file left by the run
                    // before must not pass for this one's.
                    if (!quorvex::WriteParamFile((exchange / "param.tvn").string(), param, &error))
                        Fail(error);
                    fs::remove(classFile);
                    QProcess p;
                    p.setProcessEnvironment(env);
                    p.setStandardOutputFile(QProcess::nullDevice());
                    p.start(QString::fromStdString(program.string()), {});
                    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit ||
                        p.exitCode() != 0)
                        Fail(program.string() + " failed (normalisation " + std::string(name) +
                             ", seed " + std::to_string(seed) + "): " +
                             QString::fromLocal8Bit(p.readAllStandardError()).toStdString());
                    const std::vector<int> classes = ClassesOf(classFile, truth);
                    cell.all.push_back(AdjustedRandIndex(classes, shapes));
                    cell.slow.push_back(
                        AdjustedRandIndex(Among(classes, fast, false), Among(shapes, fast, false)));
                    cell.fast.push_back(
                        AdjustedRandIndex(Among(classes, fast, true), Among(shapes, fast, true)));
                    auto& none = unscaled[starts];
                    if (n == quorvex::CurveNormalisation::None) none.push_back(classes);
                    // Class numbers depend on the start, so "the same" means the same split.
                    cell.sameAsNone +=
                        AdjustedRandIndex(classes, none[static_cast<std::size_t>(seed - 1)]) == 1.0;
                }
                PrintRow(settings.program, name, starts, cell, o.seeds);
            }
        }
    }
    std::printf("whole bench: %.1f s\n", static_cast<double>(wholeBench.elapsed()) / 1000.0);
    return 0;
}
