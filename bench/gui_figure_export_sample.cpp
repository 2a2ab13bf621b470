// Opens a pairs file in the workbench window, as File > Open does, zooms the chart and saves it
// with File > "Export Figure…": the README's exported chart, and the time an export takes.
// Runs offscreen:
//   bench_gui_figure_export_sample --pairs FILE --out FIGURE [--from S --to S] [--scale N]
#include "GivenAnswers.h"
#include "MainChart.h"
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace quorvex;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quorvex::bench::GivenAnswers dialogs;
    double from = -1, to = -1;
    dialogs.figure.scale = kDefaultFigureScale;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--pairs")) dialogs.open = QString::fromLocal8Bit(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--out")) dialogs.figure.path = QString::fromLocal8Bit(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--from")) from = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--to")) to = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--scale")) dialogs.figure.scale = std::atof(argv[i + 1]);
    }
    if (dialogs.open.isEmpty() || dialogs.figure.path.isEmpty()) {
        std::fprintf(stderr, "usage: %s --pairs FILE --out FIGURE [--from S --to S] [--scale N]\n",
                     argv[0]);
        return 2;
    }
    MainWindow window(&dialogs);
    window.resize(1000, 640);
    window.show();
    window.action("openPairsTimeElectrodeAction")->trigger();
    if (window.state().RecordingPath.empty()) return 1;
    if (from < to) window.chart()->xAxis->setRange(from, to);
    window.chart()->replot();
    QElapsedTimer timer;
    timer.start();
    window.action("exportFigureAction")->trigger();
    const qint64 ms = timer.elapsed();
    if (dialogs.failed) return 1;
    std::printf("%s written in %lld ms (chart %d x %d)\n", qPrintable(dialogs.figure.path),
                static_cast<long long>(ms), window.chart()->width(), window.chart()->height());
    return 0;
}
