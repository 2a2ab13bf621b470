// Times what the user waits for after choosing a spike file in the workbench: File > Open >
// Pairs > "Time,Electrode" through to the raster drawn on screen (file read, exchange files
// written, stimulus trace and raster plotted, the chart repainted). Runs offscreen with the
// main window at its usual size and a temporary exchange directory; the file dialog answers
// with the given file.
//
//   bench_gui_open_bench --pairs FILE [--runs 7]
//
// Make the input with bench_generate_dataset --pairs FILE (500 units x 5000 spikes).

#include "BenchSupport.h"
#include "GivenAnswers.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "SpikeFileImport.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using quorvex::bench::Median;
using Clock = std::chrono::steady_clock;
using Window = quorvex::MainWindow;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string pairs;
    int runs = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--pairs")
            pairs = argv[i + 1];
        else if (arg == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    if (pairs.empty()) {
        std::fprintf(stderr, "usage: bench_gui_open_bench --pairs FILE [--runs N]\n");
        return 2;
    }
    QTemporaryDir exchange;
    qputenv("QUORVEX_EXCHANGE_DIR", exchange.path().toLocal8Bit());
    // Opening a file puts it on the recent recordings: the user's stay as they are.
    QTemporaryDir preferences;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path());
    QApplication app(argc, argv);

    quorvex::bench::GivenAnswers dialogs;
    dialogs.open = QString::fromStdString(pairs);
    Window window(&dialogs);
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    QAction* open = window.action(QStringLiteral("openPairsTimeElectrodeAction"));
    if (!open) {
        std::fprintf(stderr, "no Time,Electrode open command found\n");
        return 1;
    }

    std::vector<double> whole, read, cpu;
    for (int run = 0; run < runs; ++run) {
        const std::clock_t c0 = std::clock();
        const auto t0 = Clock::now();
        open->trigger();
        // The chart paints now rather than at the next turn of the event loop.
        window.chart()->repaint();
        const auto t1 = Clock::now();
        const std::clock_t c1 = std::clock();
        if (dialogs.failed) return 1;
        whole.push_back(Seconds(t0, t1));
        cpu.push_back(static_cast<double>(c1 - c0) / CLOCKS_PER_SEC);
        QApplication::processEvents();

        // The file read alone, for the split between reading and drawing.
        const auto r0 = Clock::now();
        const quorvex::ImportOutcome outcome =
            quorvex::ReadPairsFile(pairs, quorvex::ImportOptions{});
        read.push_back(Seconds(r0, Clock::now()));
        if (!outcome.ok()) return 1;
    }
    const auto& d = window.state().data;
    std::printf("pairs: %s, %zu spikes in %d unit columns, chart %d x %d\n", pairs.c_str(),
                d.TotalSpikes(), d.UnitCount, window.chart()->width(), window.chart()->height());
    std::printf("  median of %d runs: open to raster drawn %.3f s (CPU %.3f s); of it the file "
                "read alone %.3f s\n",
                runs, Median(whole), Median(cpu), Median(read));
    return 0;
}
