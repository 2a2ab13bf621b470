#include "ActivityRoutines.h"

#include "qvrt/Program.h"

#include "ActivitySettings.h"
#include "AnalysisWindow.h"
#include "Cuenta.h"
#include "ElectrodeGrid.h"
#include "HintonMap.h"
#include "MapLabels.h"
#include "SpikeMatrixReader.h"

#include "qvrt/Console.h"
#include "qvrt/ExchangeDirectory.h"
#include "qvrt/Extremes.h"
#include "qvrt/FigureDisplay.h"
#include "qvrt/Graphics.h"
#include "qvrt/InputChecks.h"
#include "qvrt/RuntimeError.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace quorvex::activity {

namespace {

using qvrt::Console;
namespace fs = std::filesystem;

// What the three programs share up to the counting: the first reading for the largest time,
// the settings, the window and the second reading over a matrix wide enough for the grid.
struct Inputs {
    ActivitySettings settings;
    ElectrodeLayout layout;
    AnalysisWindow window;
    double tiempo_max = 0;
    qvrt::Matrix pop;
};

Inputs ReadInputs() {
    const fs::path dir = qvrt::exchangeDir();
    Inputs in;
    {
        qvrt::Matrix mattotal;
        ReadSpikeMatrix(dir / "spikes.tvn", mattotal);
        in.tiempo_max = qvrt::maxOf(mattotal).value;
    }
    Console::echo("tiempo_max", in.tiempo_max);
    in.settings = ReadActivitySettings(dir / "param.tvn");
    in.window = ChooseWindow(in.settings, in.tiempo_max);
    in.layout = in.settings.layout();
    const double tallest = std::ceil(in.tiempo_max);
    const std::size_t minRows =
        tallest > 0 && tallest < 1e9 ? static_cast<std::size_t>(tallest) : 0;
    ReadSpikeMatrix(dir / "spikes.tvn", in.pop, minRows, in.layout.columns());
    return in;
}

enum class Across { ArrayColumns, ArrayRows };

// Ends the walk over the frames once the user has closed their window.
struct FramesWindowClosed {
    std::size_t bin;
};

// colactivity and rowactivity differ only in what a bin's grid is reduced to, the way round
// the map is drawn, its labels and rowactivity's echo of fin.
void RunArrayActivity(Across across) {
    const Inputs in = ReadInputs();
    const double binFinal = qvrt::maxOf(in.pop).value / in.settings.bin;
    Console::echo("bin_final", binFinal);
    if (across == Across::ArrayRows) Console::echo("fin", static_cast<double>(CountRows(binFinal)));
    const CountMatrix pop_cuenta = cuenta(in.pop, in.settings.bin, binFinal);
    Console::echoAnswer(pop_cuenta.size());

    CheckWindowStart(in.window, in.settings);
    const long long last = in.window.lastBin();
    const std::size_t lines = across == Across::ArrayColumns ? in.layout.elecx : in.layout.elecy;
    // A bin of a nanosecond over a long recording would ask for more rows than memory holds.
    qvrt::checkMatrixSize(qvrt::exchangeDir() / "param.tvn", static_cast<double>(last),
                          static_cast<double>(lines), "The analysis window");
    // Rows before the window exist and stay zero, as the table runs from the first bin.
    qvrt::Matrix pop_hinto =
        LineTotals(pop_cuenta, in.layout, in.window.firstBin(), last,
                   across == Across::ArrayColumns ? GridLines::Columns : GridLines::Rows);

    qvrt::figure();
    if (pop_hinto.empty())
        throw qvrt::RuntimeError("The analysis window holds no bin: it would run from bin " +
                                 std::to_string(in.window.firstBin()) + " to bin " +
                                 std::to_string(in.window.lastBin()) +
                                 ". Choose toff at least one bin after ton.");
    Console::echo("r", static_cast<double>(pop_hinto.rows()));
    Console::echo("c", static_cast<double>(pop_hinto.cols()));
    // Every column to its own busiest bin; a column without a spike becomes 0 / 0, not a
    // number, and the map leaves it empty.
    const qvrt::Matrix busiest = qvrt::columnMax(pop_hinto);
    for (std::size_t h = 1; h <= pop_hinto.cols(); ++h)
        for (std::size_t k = 1; k <= pop_hinto.rows(); ++k)
            pop_hinto.at(k, h) /= busiest(1, h);

    const qvrt::Matrix shown = pop_hinto.rowRange(static_cast<std::size_t>(in.window.firstBin()),
                                                  static_cast<std::size_t>(in.window.lastBin()));
    qvrt::Axes& ax = qvrt::gca();
    // The time axis reads in seconds: a bin number means nothing without the bin width.
    const TimeAxisTicks time =
        BinTimeTicks(in.window.firstBin(), in.window.lastBin(), in.settings.bin);
    if (across == Across::ArrayColumns) {
        hintonmap(shown);
        ax.setXLabel("Array columns");
        ax.setYLabel(kTimeAxisTitle);
        ax.setYTick(time.positions);
        ax.setYTickLabels(time.labels);
    } else {
        hintonmap(shown.transpose());
        ax.setXLabel(kTimeAxisTitle);
        ax.setYLabel("Array rows");
        ax.setXTick(time.positions);
        ax.setXTickLabels(time.labels);
    }
    qvrt::finishWithCompletionMark(qvrt::exchangeDir() / "param.tvn");
}

} // namespace

void RunColumnActivity() {
    RunArrayActivity(Across::ArrayColumns);
}

void RunRowActivity() {
    RunArrayActivity(Across::ArrayRows);
}

void RunFrameActivity() {
    const Inputs in = ReadInputs();
    const CountMatrix pop_cuenta =
        cuenta(in.pop, in.settings.bin, qvrt::maxOf(in.pop).value / in.settings.bin);
    Console::echoAnswer(pop_cuenta.size());

    CheckWindowStart(in.window, in.settings);
    // Every frame is a grid of its own; a tiny bin must not mean frames without end.
    qvrt::checkMatrixSize(qvrt::exchangeDir() / "param.tvn",
                          static_cast<double>(in.window.lastBin() - in.window.firstBin() + 1),
                          static_cast<double>(in.layout.elecx * in.layout.elecy),
                          "The frames of the window");
    try {
        ForEachBinGrid(pop_cuenta, in.layout, in.window.firstBin(), in.window.lastBin(),
                       [&](std::size_t k, const qvrt::Matrix& c) {
                           hintonmap(c);
                           qvrt::Axes& ax = qvrt::gca();
                           ax.setTitle(FrameTitle(static_cast<long long>(k), in.settings.bin), 12);
                           ax.setXLabel("Electrodes X ");
                           ax.setYLabel("Electrodes Y");
                           Console::echo("k", static_cast<double>(k));
                           if (!qvrt::waitForKey()) throw FramesWindowClosed{k};
                       });
    } catch (const FramesWindowClosed& closed) {
        // Closing the frames window is the documented way to stop a long sequence: the user
        // has seen what they wanted. The program writes no file of its own and the closed
        // window took its figure along, so nothing is left half done and the run ends as
        // finished, saying where it stopped.
        Console::disp("The frames window was closed at bin " + std::to_string(closed.bin) +
                      " (bins " + std::to_string(in.window.firstBin()) + " to " +
                      std::to_string(in.window.lastBin()) + "): the frames stop here.");
    }
    qvrt::finishWithCompletionMark(qvrt::exchangeDir() / "param.tvn");
}

} // namespace quorvex::activity
