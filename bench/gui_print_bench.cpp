// Time to print a long list and the full raster into a 600 dpi PDF, the route every print
// command takes on a machine without a printer. Runs offscreen.
#include "BenchSupport.h"
#include "MainChart.h"
#include "PrinterChoice.h"
#include "Printing.h"
#include "UserDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

using namespace quorvex;

namespace {

// Answers nothing and shows nothing: the printer is given directly.
class SilentDialogs : public UserDialogs {
public:
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    void message(QWidget*, const QString&) override {}
    void information(QWidget*, const QString&) override {}
    void error(QWidget*, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

// Calls f the given number of times, timing each call on the steady clock in milliseconds, and
// returns the median of those times from BenchSupport, so one slow run does not move the figure.
double MedianMs(const std::function<void()>& f, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    return quorvex::bench::Median(ms);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Optional positional arguments: the first is the number of list lines (10000 if absent), the
    // second the number of runs (5 if absent).
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("bench.pdf");
    // Every print in this program goes to the one PDF path in the temporary directory, so the size
    // read after each timing is that of the file at that path after the last run.
    SetDefaultPrinterSource([&] { return PdfPrinter(pdf); });
    SilentDialogs dialogs;

    QStringList list;
    for (int i = 0; i < lines; ++i)
        list << QStringLiteral("C:\\recordings\\culture_%1.txt  opened; 60 active cells").arg(i);
    int pages = 0;
    const double listMs = MedianMs(
        [&] {
            // Only the page count of the last run is kept for the report.
            pages = PrintList(nullptr, dialogs, list, QFont(QStringLiteral("DejaVu Sans Mono"), 9))
                        .pages;
        },
        runs);
    std::printf("list of %d lines: %d pages, %.0f kB, median %.1f ms over %d runs\n", lines, pages,
                QFileInfo(pdf).size() / 1024.0, listMs, runs);

    // A fixed data set: 500 units numbered 1 to 500, each with 5000 times drawn uniformly over
    // (0.0001, 900) s and sorted, 2,500,000 spikes in all; seed 1 gives the same data on every run
    // of the program.
    DataSet d;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> time(0.0001, 900.0);
    for (int u = 1; u <= 500; ++u) {
        auto& column = d.SpikeTimes[u];
        for (int k = 0; k < 5000; ++k)
            column.push_back(time(rng));
        std::sort(column.begin(), column.end());
    }
    d.UnitCount = 500;
    MainChart chart;
    chart.resize(800, 600);
    chart.drawStimulusTrace(500, {}, false);
    chart.drawRaster(d);
    // The chart is drawn and replotted once before the timing, so every timed call prints a chart
    // that is already laid out.
    chart.replot();
    const double graphMs = MedianMs([&] { PrintChart(nullptr, dialogs, chart, QStringLiteral("big.txt  2024-01-01")); }, runs);
    std::printf("graph of %zu spikes (chart 800 x 600): %.0f kB, median %.1f ms over %d runs\n",
                d.TotalSpikes(), QFileInfo(pdf).size() / 1024.0, graphMs, runs);
    return 0;
}
