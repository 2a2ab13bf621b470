#include "ClassificationRun.h"

#include "ClassMapFigure.h"
#include "GridLocation.h"
#include "KmeansFeatures.h"
#include "KmeansStarts.h"
#include "MilestoneTimer.h"
#include "Psth.h"
#include "RunSeed.h"
#include "UnitSelection.h"

#include "exchange/AtomicFileWrite.h"
#include "exchange/ExchangeDirectory.h"
#include "exchange/ExchangeReaders.h"
#include "exchange/ResultFiles.h"
#include "exchange/RoutineTable.h"
#include "exchange/UnitCode.h"

#include "qvrt/Console.h"
#include "qvrt/ExchangeDirectory.h"
#include "qvrt/FileTable.h"
#include "qvrt/Graphics.h"
#include "qvrt/InputChecks.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/Program.h"
#include "qvrt/RandomGenerator.h"
#include "qvrt/RuntimeError.h"
#include "qvrt/WallClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::unitclust {

namespace {

using qvrt::Console;
namespace fs = std::filesystem;

// Every setting is checked before it sizes a page, a grid or a curve: a bin of 0 or NaN
// would put every unit in one class and still end marked as finished.
void CheckSettings(const fs::path& path, const AnalysisSettings& s) {
    qvrt::checkedWhole(path, s.grafx, 1, 1000, "grafx (Matlab Figures_X)");
    qvrt::checkedWhole(path, s.grafy, 1, 1000, "grafy (Matlab Figures_Y)");
    qvrt::checkedWhole(path, s.elecx, 1, 10000, "elecx (Electrodes_X)");
    qvrt::checkedWhole(path, s.elecy, 1, 10000, "elecy (Electrodes_Y)");
    qvrt::checkMatrixSize(path, s.elecx, s.elecy, "The electrode grid");
    qvrt::checkedWhole(path, s.clases, 1, 1e6, "clases (K-Means Classes)");
    qvrt::checkedFinite(path, s.spikad, "spikad (Min spks/channel)");
    // Whether a bin of 0 is usable each analysis says itself, in its own words.
    qvrt::checkedFinite(path, s.bin, "bin (Bin size)");
    qvrt::checkedFinite(path, s.ton, "ton (Start Time)");
    qvrt::checkedFinite(path, s.toff, "toff (Stop Time)");
    qvrt::checkedFinite(path, s.lag_max, "lag_max (Maximum Lag)");
    qvrt::checkedFinite(path, s.multicolumnFlag, "cols");
}

AnalysisSettings ReadSettings(const fs::path& path) {
    const ParamFile file = ReadParamFile(path);
    std::array<double, 11> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = file.value(i);
        Console::echo(kParamNames[i], v[i]);
    }
    const AnalysisSettings s{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
    CheckSettings(path, s);
    return s;
}

struct Units {
    std::vector<double> cel;
    std::vector<double> num;
    std::vector<std::vector<double>> spikes; // each unit's own times, no zero fill
};

Units ReadSpikes(const fs::path& path) {
    Units u;
    std::vector<SpikeTrain> trains = ReadSpikesTvn(path);
    u.cel.reserve(trains.size());
    u.num.reserve(trains.size());
    u.spikes.reserve(trains.size());
    for (SpikeTrain& train : trains) {
        u.cel.push_back(train.code);
        u.num.push_back(static_cast<double>(train.times.size()));
        u.spikes.push_back(std::move(train.times));
        // The curves scan each train in time order.
        if (!std::is_sorted(u.spikes.back().begin(), u.spikes.back().end()))
            std::sort(u.spikes.back().begin(), u.spikes.back().end());
    }
    return u;
}

double RecordingEnd(const Units& units, const std::vector<double>& stim) {
    double end = 0.0001; // the workbench's length of a recording without any time
    for (const auto& spikes : units.spikes)
        if (!spikes.empty()) end = std::max(end, spikes.back());
    // Records are time, code pairs: the times are the even positions.
    for (std::size_t i = 0; i < stim.size(); i += 2)
        if (std::isfinite(stim[i])) end = std::max(end, stim[i]);
    return end;
}

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// The run-time's starting centres: its permutation of 1..n, shifted to 0-based positions.
std::vector<int> RuntimeRandperm(int n) {
    const qvrt::Matrix p = qvrt::randperm(static_cast<std::size_t>(n));
    std::vector<int> out;
    out.reserve(p.numel());
    for (const double v : p)
        out.push_back(static_cast<int>(v) - 1);
    return out;
}

// The result writers open and close their files themselves. The console still shows the id
// the run-time gives the file, as a user comparing runs expects. It is taken by opening the
// file to append, which leaves what it holds: the new results replace it whole once written.
void EchoResultFileId(const fs::path& path) {
    const int fid = qvrt::openFile(path, "a");
    Console::echo("fid", fid);
    if (fid < 0) throw qvrt::RuntimeError("Cannot open \"" + path.string() + "\" for writing.");
    qvrt::closeFile(fid);
}

// The figure counts the units that have no cell on the grid; this line names them, all on one
// line so that it is not lost among the echoes. The grid is written "10 x 10" here: the
// workbench reads the console in the user's locale, which need not know the sign the figure
// uses.
std::string OutsideGridLine(const std::vector<int>& outside, const std::vector<double>& cel,
                            bool multicolumn, int elecx, int elecy) {
    std::string units;
    for (const int i : outside) {
        const double code = cel[static_cast<std::size_t>(i)];
        if (!units.empty()) units += ", ";
        units += qvrt::shortestText(code);
        if (!multicolumn) units += " (" + qvrt::format("%.1f", UnitLabel(code, false)) + ")";
    }
    const std::string grid = std::to_string(elecx) + " x " + std::to_string(elecy) + " grid";
    if (outside.size() == 1)
        return "Unit " + units + " lies outside the " + grid + " and is not on the class map.";
    return "Units " + units + " lie outside the " + grid + " and are not on the class map.";
}

void Check(bool ok, const std::string& error) {
    if (!ok) throw qvrt::RuntimeError(error);
}

KmeansResult Classify(const UnitCurves& curves, int clases) {
    const double seed = ChooseSeed(Environment("QUORVEX_SEED"), qvrt::wallClock());
    Console::echo("seed", SeedText(seed));
    int starts = 1;
    CurveNormalisation normalisation = kDefaultNormalisation;
    try {
        starts = ChooseKmeansStarts(Environment("QUORVEX_KMEANS_STARTS"));
        normalisation = ChooseNormalisation(Environment(kNormalisationVariable));
    } catch (const std::invalid_argument& e) {
        throw qvrt::RuntimeError(e.what());
    }
    Console::echo("starts", starts);
    Console::echo("normalisation", NormalisationName(normalisation));
    const KmeansFeatures features = FeaturesOf(curves, normalisation);
    qvrt::seedRandom(seed);
    KmeansOptions options;
    options.randperm = RuntimeRandperm;
    options.echo = [](std::string_view name, double value) { Console::echo(name, value); };
    MultiStartResult km = BestOfStarts(starts, "batch", features.values.data(), features.col,
                                       features.dim, clases, options);
    // The error of the run kept, so that runs with more starts can be compared.
    Console::echo("err", km.best.err);
    return std::move(km.best);
}

// The result matrix file's text is a million numbers: its second half is made on another
// thread from the moment the curves are there, while this one classifies the units and then
// makes the first half. The file is written in its usual place among the results.
struct MatrixText {
    fs::path file;
    int split = 0;
    std::future<std::string> tail;
};

void StartMatrixText(MatrixText& matrix, const fs::path& file, const UnitCurves& curves) {
    matrix.file = file;
    matrix.split = curves.r / 2;
    matrix.tail = std::async(std::launch::async, [&matrix, &curves] {
        std::string text;
        AppendResultMatrixRows(text, curves.values, curves.r, curves.col, matrix.split, curves.r);
        return text;
    });
}

void WriteMatrix(MatrixText& matrix, const UnitCurves& curves) {
    std::string error;
    Check(CheckResultMatrix(matrix.file.string(), curves.values, curves.r, curves.col, &error),
          error);
    std::string text;
    // Room for the whole file ("%7.4f " a value), so that the second half goes on without a copy.
    text.reserve(static_cast<std::size_t>(curves.r) * static_cast<std::size_t>(curves.col) * 8);
    AppendResultMatrixRows(text, curves.values, curves.r, curves.col, 0, matrix.split);
    text += matrix.tail.get();
    Check(WriteFileAtomically(matrix.file.string(), text, &error), error);
}

void WriteResults(const CurveAnalysis& analysis, const fs::path& dir, MatrixText& matrix,
                  const UnitCurves& curves, const std::vector<double>& cel, bool multicolumn,
                  int clases, const std::vector<int>& clusters) {
    const RoutineInfo& routine = RoutineAt(analysis.routine);
    std::string error;
    EchoResultFileId(matrix.file);
    WriteMatrix(matrix, curves);
    const fs::path dimensionFile = dir / "param.data";
    EchoResultFileId(dimensionFile);
    std::vector<int> codes;
    codes.reserve(cel.size());
    for (const double c : cel)
        codes.push_back(static_cast<int>(std::lround(c)));
    Check(WriteDimensionFile(dimensionFile.string(), curves.r, codes, &error), error);
    const fs::path classFile = dir / "Classes" / routine.classFile;
    std::vector<double> labels;
    labels.reserve(cel.size());
    for (const double c : cel)
        labels.push_back(UnitLabel(c, multicolumn));
    Check(WriteClassFile(classFile.string(), analysis.title(), clases, clusters, labels, &error),
          error);
    Console::disp("File " + classFile.lexically_normal().make_preferred().string() + " written");
}

void DrawClassMapOf(const CurveAnalysis& analysis, const std::vector<int>& clusters,
                    const std::vector<double>& cel, const AnalysisSettings& s,
                    const std::string& recording) {
    const bool multicolumn = s.multicolumnFlag != 0;
    const std::vector<double> classes(clusters.begin(), clusters.end());
    const int elecx = static_cast<int>(s.elecx);
    const int elecy = static_cast<int>(s.elecy);
    const GridLocation grid =
        multicolumn ? locespcols(classes, cel, elecx, elecy) : locesp(classes, cel, elecx, elecy);
    if (!grid.outside.empty())
        Console::disp(OutsideGridLine(grid.outside, cel, multicolumn, elecx, elecy));
    qvrt::figure();
    DrawClassMap(grid.map, static_cast<int>(s.clases),
                 TitleWithRecording(analysis.title(), recording),
                 OutsideGridNote(grid.outside.size(), elecx, elecy));
}

} // namespace

std::string CountText(double count) {
    return std::abs(count) < 1e15 ? qvrt::format("%.0f", count) : qvrt::shortestText(count);
}

void CheckCurveSize(double rows, int units, const std::string& what, const std::string& settings,
                    const std::string& remedy) {
    const double resultRows = rows + 1;
    if (!(resultRows * std::max(units, 1) <= static_cast<double>(kMaxResultValues)))
        throw qvrt::RuntimeError(what + " would take " + CountText(resultRows) +
                                 " rows for " + std::to_string(units) + " units, more than " +
                                 std::to_string(kMaxResultValues) + " values, with " + settings +
                                 ": choose " + remedy + ".");
}

void RunClassification(const CurveAnalysis& analysis, const MilestoneTimer& timer) {
    const fs::path dir = qvrt::exchangeDir();
    const fs::path paramFile = dir / "param.tvn";

    const AnalysisSettings s = ReadSettings(paramFile);
    if (analysis.afterSettings) analysis.afterSettings(s);

    // Spikes and the low-count filter.
    Units units = ReadSpikes(dir / "spikes.tvn");
    const UnitSelection selection = SelectUnits(units.num, s.spikad);
    Console::echo("rn", static_cast<double>(selection.dropped.size()));
    std::vector<double> stim = ReadStimTvn(dir / "stim.tvn");
    const double recordingEnd = RecordingEnd(units, stim);
    if (selection.allBelow) {
        qvrt::print(1, "Error, neither column has more than %d spikes", s.spikad);
        units = {};
    } else {
        units.cel = KeepSelected(std::move(units.cel), selection);
        units.num = KeepSelected(std::move(units.num), selection);
        units.spikes = KeepSelected(std::move(units.spikes), selection);
    }
    const int col = static_cast<int>(units.cel.size());
    Console::echo("col", col);
    if (col == 0)
        throw qvrt::RuntimeError("No unit has " + qvrt::shortestText(s.spikad) +
                                 " spikes or more: there is nothing to classify.");

    // Alignment times; divisions by zero from here on stay quiet.
    const std::vector<double> st1 = AlignmentTimes(stim);
    qvrt::checkAllFinite(dir / "stim.tvn", st1, "the stimulus times");
    stim = {};
    Console::setWarningsEnabled(false);
    timer.mark("read");

    const UnitCurves curves = analysis.curves({s, units.spikes, st1, recordingEnd});
    // The spike times are not needed again; their memory serves the figures.
    units.spikes = {};
    MatrixText matrix;
    StartMatrixText(matrix, dir / RoutineAt(analysis.routine).matrixFile, curves);
    Console::echo("r", curves.r);
    Console::echo("c", curves.col);
    Console::echoAnswer(qvrt::Matrix{{static_cast<double>(curves.r), 1.0}});
    timer.mark("curves");

    const KmeansResult km = Classify(curves, static_cast<int>(s.clases));
    timer.mark("kmeans");

    const bool multicolumn = s.multicolumnFlag != 0;
    WriteResults(analysis, dir, matrix, curves, units.cel, multicolumn, static_cast<int>(s.clases),
                 km.clusters);
    timer.mark("result files");

    // The figures name the recording when the workbench or quorvex-batch says which it is.
    const std::string recording = Environment(kRecordingNameVariable).value_or("");
    qvrt::Graphics::shared().setDefaultAxesFontSize(7);
    DrawHistogramPages(curves, units.cel, km.clusters, multicolumn, static_cast<int>(s.grafx),
                       static_cast<int>(s.grafy),
                       PageTextsOf(RoutineAt(analysis.routine), recording));
    DrawClassMapOf(analysis, km.clusters, units.cel, s, recording);
    timer.mark("figures");

    Console::echo("fid", qvrt::finishWithCompletionMark(paramFile));
    timer.mark("end");
}

int RunClassificationProgram(const CurveAnalysis& analysis, int argc, char** argv) {
    const auto timer = MilestoneTimer::fromEnvironment(analysis.program());
    return qvrt::runProgram(analysis.program(), argc, argv,
                            [&] { RunClassification(analysis, timer); });
}

} // namespace quorvex::unitclust
