// How long the window is busy for each conditioned-spikes and population command on a full
// data set, from the click to the chart repainted: computation, list, chart drawing and one
// replot. Runs offscreen; medians of several runs.
//
//   bench_gui_conditioned_bench --pairs FILE [--runs 5]
//
// Make the input with bench_generate_dataset (full scale by default).

#include "BenchSupport.h"
#include "ChooseVelocitiesDialog.h"
#include "ConditionedSpikesCommands.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "UserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace quorvex;

namespace {

// Opens the given file and shows nothing: the data set has stimulus records, so no box
// comes up.
class SilentDialogs : public UserDialogs {
public:
    QString file;
    QString openFileName(QWidget*, const QString&, const QString&) override { return file; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    void message(QWidget*, const QString&) override {}
    void information(QWidget*, const QString&) override {}
    void error(QWidget*, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

double MedianSeconds(int runs, const std::function<void()>& work) {
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return bench::Median(seconds);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString pairs;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--pairs")
            pairs = QString::fromLocal8Bit(argv[i + 1]);
        else if (arg == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    if (pairs.isEmpty()) {
        std::fprintf(stderr, "usage: bench_gui_conditioned_bench --pairs FILE [--runs N]\n");
        return 2;
    }

    // Opening writes the exchange files; they go to a scratch directory.
    QTemporaryDir exchange;
    qputenv("QUORVEX_EXCHANGE_DIR", exchange.path().toLocal8Bit());
    // Opening a file puts it on the recent recordings: the user's stay as they are.
    QTemporaryDir preferences;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path());
    SilentDialogs dialogs;
    dialogs.file = pairs;
    MainWindow window(&dialogs);
    window.resize(1100, 700);
    window.show();
    window.action("openPairsTimeElectrodeAction")->trigger();
    const WorkbenchState& state = window.state();
    MainChart* chart = window.chart();
    ConditionedSpikesCommands& commands = *window.conditionedSpikes();
    std::printf("data set: %d unit columns, %zu spikes, %zu stimulus records\n",
                state.data.UnitCount, state.data.TotalSpikes(), state.data.StimTable.size());
    if (state.data.UnitCount == 0) return 1;

    ChooseVelocitiesDialog* dialog = commands.chooseVelocitiesDialog();
    auto oneWindow = [&] {
        commands.OneWindow();
        dialog->maxVelocityEdit()->setText("1000");
        dialog->minVelocityEdit()->setText("0");
        dialog->okButton()->click();
        chart->replot();
    };
    const double one = MedianSeconds(runs, oneWindow);
    const std::size_t drawn = chart->rasterSeries()->pointCount();
    const double sweep = MedianSeconds(runs, [&] { commands.SweepWindows(); });
    oneWindow();
    const double csPopulation = MedianSeconds(runs, [&] {
        commands.CSPopulationResponse();
        chart->replot();
    });
    const double population = MedianSeconds(runs, [&] {
        commands.PopulationResponse();
        chart->replot();
    });
    std::printf("median of %d runs, click to repainted chart:\n", runs);
    std::printf("  One Window 1000-0 Hz      %8.4f s  (%zu conditioned spikes drawn)\n", one,
                drawn);
    std::printf("  Sweep Windows             %8.4f s\n", sweep);
    std::printf("  Population Response       %8.4f s\n", population);
    std::printf("  CS Population Response    %8.4f s\n", csPopulation);
    return 0;
}
