#include "UnitclustRoutine.h"

#include "ClassMapFigure.h"
#include "GridLocation.h"
#include "HistogramPages.h"
#include "Kmeans.h"
#include "MilestoneTimer.h"
#include "Psth.h"
#include "RunSeed.h"
#include "UnitLabel.h"
#include "UnitSelection.h"

#include "ResultFiles.h"

#include "qvrt/Console.h"
#include "qvrt/ExchangeDirectory.h"
#include "qvrt/FileTable.h"
#include "qvrt/Graphics.h"
#include "qvrt/InputChecks.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RandomGenerator.h"
#include "qvrt/RuntimeError.h"
#include "qvrt/WallClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvex::unitclust {

namespace {

using qvrt::Console;
namespace fs = std::filesystem;

int OpenForReading(const fs::path& path) {
    const int fid = qvrt::openFile(path, "r");
    if (fid < 0) throw qvrt::RuntimeError("Cannot open \"" + path.string() + "\" for reading.");
    return fid;
}

// One "%f" scan of a single value; a file that ends early is an error naming what was due.
double ScanOne(int fid, const fs::path& path, const std::string& what) {
    const qvrt::Matrix v = qvrt::scanReals(fid, 1);
    if (v.empty()) throw qvrt::RuntimeError("\"" + path.string() + "\" ends before " + what + ".");
    return v.value();
}

struct Settings {
    double grafx, grafy, elecx, elecy, clases, spikad, bin, ton, toff, lag_max, cols;
};

// Every setting is checked before it sizes a page, a grid or a histogram: a bin of 0 or NaN
// would put every unit in one class and still end marked as finished.
void CheckSettings(const fs::path& path, const Settings& s) {
    qvrt::checkedWhole(path, s.grafx, 1, 1000, "grafx (Matlab Figures_X)");
    qvrt::checkedWhole(path, s.grafy, 1, 1000, "grafy (Matlab Figures_Y)");
    qvrt::checkedWhole(path, s.elecx, 1, 10000, "elecx (Electrodes_X)");
    qvrt::checkedWhole(path, s.elecy, 1, 10000, "elecy (Electrodes_Y)");
    qvrt::checkMatrixSize(path, s.elecx, s.elecy, "The electrode grid");
    qvrt::checkedWhole(path, s.clases, 1, 1e6, "clases (K-Means Classes)");
    qvrt::checkedFinite(path, s.spikad, "spikad (Min spks/channel)");
    qvrt::checkedFinite(path, s.bin, "bin (Bin size)");
    if (!(s.bin > 0))
        throw qvrt::RuntimeError("\"" + path.string() + "\": bin (Bin size) is " +
                                 qvrt::shortestText(s.bin) + "; it must be greater than 0.");
    qvrt::checkedFinite(path, s.ton, "ton (Start Time)");
    qvrt::checkedFinite(path, s.toff, "toff (Stop Time)");
    qvrt::checkedFinite(path, s.lag_max, "lag_max (Maximum Lag)");
    qvrt::checkedFinite(path, s.cols, "cols");
}

Settings ReadSettings(const fs::path& path) {
    static constexpr std::array<const char*, 11> kNames{"grafx",  "grafy",   "elecx", "elecy",
                                                        "clases", "spikad",  "bin",   "ton",
                                                        "toff",   "lag_max", "cols"};
    std::array<double, 11> v{};
    const int fid = OpenForReading(path);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        v[i] = ScanOne(fid, path, kNames[i]);
        Console::echo(kNames[i], v[i]);
    }
    qvrt::closeFile(fid);
    const Settings s{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
    CheckSettings(path, s);
    return s;
}

struct Units {
    std::vector<double> cel;
    std::vector<double> num;
    std::vector<std::vector<double>> spikes; // each unit's own times, no zero fill
};

// Counts are checked against what the rest of the file can hold before anything is reserved:
// a unit count of 1e30 or a spike count of NaN must not size memory or be read as times.
Units ReadSpikes(const fs::path& path) {
    Units u;
    const int fid = OpenForReading(path);
    const std::size_t count =
        qvrt::checkedWhole(path, ScanOne(fid, path, "the number of units"), 0,
                           static_cast<double>(qvrt::numbersLeft(fid) / 2), "the number of units");
    u.cel.reserve(count);
    u.num.reserve(count);
    u.spikes.reserve(count);
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string unit = "unit " + std::to_string(i);
        u.cel.push_back(qvrt::checkedWhole(path, ScanOne(fid, path, "the code of " + unit), 1, 1e9,
                                           "the code of " + unit));
        const std::size_t n = qvrt::checkedWhole(
            path, ScanOne(fid, path, "the spike count of " + unit), 0,
            static_cast<double>(qvrt::numbersLeft(fid)), "the spike count of " + unit);
        u.num.push_back(static_cast<double>(n));
        const qvrt::Matrix times = n > 0 ? qvrt::scanReals(fid, n) : qvrt::Matrix();
        // A file cut short would otherwise classify a unit on fewer spikes than it claims.
        if (times.numel() < n)
            throw qvrt::RuntimeError("\"" + path.string() + "\" ends within the spike times of " +
                                     unit + ": " + std::to_string(times.numel()) + " of " +
                                     std::to_string(n) + " read.");
        qvrt::checkAllFinite(path, times.values(), "the spike times of " + unit);
        u.spikes.emplace_back(times.begin(), times.end());
    }
    qvrt::closeFile(fid);
    return u;
}

std::vector<double> ReadAlignmentTimes(const fs::path& path) {
    const int fid = OpenForReading(path);
    const qvrt::Matrix stim = qvrt::scanReals(fid);
    qvrt::closeFile(fid);
    std::vector<double> st1 = AlignmentTimes(stim.values());
    qvrt::checkAllFinite(path, st1, "the stimulus times");
    return st1;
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
// the run-time gives the file, as a user comparing runs expects; taking it also truncates the
// file, so an old result can never survive a failed write unnoticed.
void EchoResultFileId(const fs::path& path) {
    const int fid = qvrt::openFile(path, "w");
    Console::echo("fid", fid);
    if (fid < 0) throw qvrt::RuntimeError("Cannot open \"" + path.string() + "\" for writing.");
    qvrt::closeFile(fid);
}

// A unit whose code would put it in grid column 0 is left off the map rather than ending the
// run; the user is told which one, since the map alone cannot show a missing unit.
std::string ColumnZeroNote(double code, bool multicolumn) {
    std::string text = "Unit " + qvrt::shortestText(code);
    if (!multicolumn) text += " (" + qvrt::format("%.1f", UnitLabel(code, false)) + ")";
    return text + " is left off the class map: its code falls in grid column 0.";
}

void Check(bool ok, const std::string& error) {
    if (!ok) throw qvrt::RuntimeError(error);
}

} // namespace

void RunUnitclust(const MilestoneTimer& timer) {
    const fs::path dir = qvrt::exchangeDir();
    const fs::path paramFile = dir / "param.tvn";

    // 1-2. Settings and window.
    const Settings s = ReadSettings(paramFile);
    const double ventana = s.toff - s.ton;
    Console::echo("ventana", ventana);
    if (ventana == 0) Console::disp("Error, choose a finite window");

    // 3-4. Spikes and the low-count filter.
    Units units = ReadSpikes(dir / "spikes.tvn");
    const UnitSelection selection = SelectUnits(units.num, s.spikad);
    Console::echo("rn", static_cast<double>(selection.nonulo.size()));
    if (selection.allBelow) {
        qvrt::print(1, "Error, neither column has more than %d spikes", s.spikad);
        units = {};
    } else {
        units.cel = KeepSelected(units.cel, selection);
        units.num = KeepSelected(units.num, selection);
        units.spikes = KeepSelected(units.spikes, selection);
    }
    const int col = static_cast<int>(units.cel.size());
    Console::echo("col", col);

    // 5-6. Alignment times; divisions by zero from here on stay quiet.
    const std::vector<double> st1 = ReadAlignmentTimes(dir / "stim.tvn");
    Console::setWarningsEnabled(false);
    timer.mark("read");

    // 7-8. One PSTH per unit.
    // A window that ends before it starts has no bin at all: nothing could be classified, and
    // empty result files must not pass for a finished run.
    if (ventana < 0)
        throw qvrt::RuntimeError("The window ends before it starts: Stop Time " +
                                 qvrt::shortestText(s.toff) + " is less than Start Time " +
                                 qvrt::shortestText(s.ton) + ".");
    // One histogram of floor(ventana / bin) + 1 bins per unit: a tiny bin must not ask for
    // more memory than the machine has.
    qvrt::checkMatrixSize(paramFile, std::floor(ventana / s.bin) + 1, std::max(col, 1),
                          "A window of " + qvrt::shortestText(ventana) + " s in bins of " +
                              qvrt::shortestText(s.bin) + " s");
    const PsthMatrix psth = BuildPsthMatrix(units.spikes, st1, {s.bin, s.ton, s.toff});
    for (const double n : psth.n)
        Console::echo("n", n);
    timer.mark("psth");

    // 9. Classification.
    Console::echo("r", psth.r);
    Console::echo("c", psth.col);
    Console::echoAnswer(qvrt::Matrix{{static_cast<double>(psth.r), 1.0}});
    if (col == 0)
        throw qvrt::RuntimeError("No unit has " + qvrt::shortestText(s.spikad) +
                                 " spikes or more: there is nothing to classify.");
    const double seed = ChooseSeed(Environment("QUORVEX_SEED"), qvrt::wallClock());
    Console::echo("seed", SeedText(seed));
    qvrt::seedRandom(seed);
    KmeansOptions options;
    options.randperm = RuntimeRandperm;
    options.echo = [](std::string_view name, double value) { Console::echo(name, value); };
    const KmeansResult km =
        som_kmeans("batch", psth.pst.data(), psth.col, psth.r, static_cast<int>(s.clases), options);
    timer.mark("kmeans");

    // 10. Result files.
    const bool multicolumn = s.cols != 0;
    std::string error;
    const fs::path matrixFile = dir / "psthm.data";
    EchoResultFileId(matrixFile);
    Check(WriteResultMatrixFile(matrixFile.string(), psth.pst, psth.r, psth.col, &error), error);
    const fs::path dimensionFile = dir / "param.data";
    EchoResultFileId(dimensionFile);
    std::vector<int> codes;
    codes.reserve(units.cel.size());
    for (const double c : units.cel)
        codes.push_back(static_cast<int>(std::lround(c)));
    Check(WriteDimensionFile(dimensionFile.string(), psth.r, codes, &error), error);
    const fs::path classFile = dir / "Classes" / "psthist.txt";
    std::vector<double> labels;
    labels.reserve(units.cel.size());
    for (const double c : units.cel)
        labels.push_back(UnitLabel(c, multicolumn));
    Check(WriteClassFile(classFile.string(), "PSTH classes", static_cast<int>(s.clases),
                         km.clusters, labels, &error),
          error);
    Console::disp("File " + classFile.lexically_normal().make_preferred().string() + " written");
    timer.mark("result files");

    // 11. Histogram pages.
    qvrt::Graphics::shared().setDefaultAxesFontSize(7);
    DrawHistogramPages(psth, units.cel, multicolumn, static_cast<int>(s.grafx),
                       static_cast<int>(s.grafy));

    // 12. Class map.
    const std::vector<double> classes(km.clusters.begin(), km.clusters.end());
    const int elecx = static_cast<int>(s.elecx);
    const int elecy = static_cast<int>(s.elecy);
    const GridLocation grid = multicolumn ? locespcols(classes, units.cel, elecx, elecy)
                                          : locesp(classes, units.cel, elecx, elecy);
    for (const int i : grid.columnZero)
        Console::disp(ColumnZeroNote(units.cel[static_cast<std::size_t>(i)], multicolumn));
    qvrt::figure();
    hintdifcols(grid.map);
    timer.mark("figures");

    // 13. Completion mark.
    Console::echo("fid", qvrt::writeCompletionMark(paramFile));
    timer.mark("end");
}

} // namespace quorvex::unitclust
