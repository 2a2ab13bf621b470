// Replot time of the main chart's raster with a full data set, against QCustomPlot's own
// scatter graph with and without adaptive sampling. Runs offscreen.
#include "BenchSupport.h"
#include "MainChart.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>

using namespace quorvex;

namespace {

double medianMs(const std::function<void()>& f, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                         .count());
    }
    return quorvex::bench::Median(ms);
}

// Renders the plot at scale 1 and counts the pixels that are exactly RGB (0, 128, 0), the colour
// given to the comparison graph's dots, so the printed counts let the outputs of the drawing
// methods be compared by how much of the chart they colour.
int greenPixels(QCustomPlot& plot) {
    const QImage image = plot.toPixmap(0, 0, 1.0).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The comparison gives a bool, which adds 1 for a match and 0 otherwise.
            n += qRed(c) == 0 && qGreen(c) == 128 && qBlue(c) == 0;
        }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The unit count is fixed at 500; the spikes per unit come from the first argument, 5000 if it
    // is absent, so the default data set holds 2,500,000 spikes.
    const int units = 500, spikes = argc > 1 ? std::atoi(argv[1]) : 5000;
    DataSet d;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> time(0.0001, 900.0);
    for (int u = 1; u <= units; ++u) {
        auto& column = d.SpikeTimes[u];
        for (int k = 0; k < spikes; ++k)
            column.push_back(time(rng));
        std::sort(column.begin(), column.end());
    }
    d.UnitCount = units;
    std::printf("data set: %d units x %d spikes = %zu spikes, chart 800 x 600\n", units, spikes,
                d.TotalSpikes());

    MainChart chart;
    chart.resize(800, 600);
    // The stimulus trace is drawn with no stimuli before the raster, and the first replot is the
    // first timed one.
    chart.drawStimulusTrace(units, {}, false);
    chart.drawRaster(d);
    const double exact = medianMs([&] { chart.replot(); }, 21);
    std::printf("exact raster replot:           median %8.2f ms, %d lit pixels\n", exact,
                greenPixels(chart));
    // Zoomed in to a few units, where spikes are drawn as ticks between row lines, and to a
    // narrow time window of many units.
    const struct {
        const char* what;
        double t0, t1, u0, u1;
    } zooms[] = {{"zoomed in, 10 units x 900 s", 0.0, 900.0, 200.5, 210.5},
                 {"zoomed in, 3 units x 60 s", 100.0, 160.0, 250.5, 253.5},
                 {"zoomed in, 500 units x 10 s", 300.0, 310.0, 0.5, 500.5}};
    for (const auto& z : zooms) {
        chart.xAxis->setRange(z.t0, z.t1);
        chart.yAxis->setRange(z.u0, z.u1);
        const double ms = medianMs([&] { chart.replot(); }, 21);
        std::printf("exact raster replot, %-28s median %8.2f ms, %d lit pixels\n", z.what, ms,
                    greenPixels(chart));
    }
    chart.showFullView();

    // QCustomPlot's own graph for comparison: one dot per spike at (time, unit number), no
    // connecting line and no antialiasing, timed once with adaptive sampling off and once with it
    // on.
    for (bool sampling : {false, true}) {
        QCustomPlot plot;
        plot.resize(800, 600);
        plot.setNotAntialiasedElements(QCP::aeAll);
        QCPGraph* g = plot.addGraph();
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDot, QColor(0, 128, 0), 1));
        g->setAdaptiveSampling(sampling);
        QVector<double> keys, values;
        for (int u = 1; u <= units; ++u)
            for (double t : d.SpikeTimes[u]) {
                keys.push_back(t);
                values.push_back(u);
            }
        g->setData(keys, values);
        // Fits both axes to the range of the data before the timing.
        plot.rescaleAxes();
        // Five runs with sampling off, where every replot draws all the dots; 21 with sampling on,
        // as for the raster.
        const double ms = medianMs([&] { plot.replot(); }, sampling ? 21 : 5);
        std::printf("scatter graph, sampling %-3s:   median %8.2f ms, %d lit pixels\n",
                    sampling ? "on" : "off", ms, greenPixels(plot));
    }
    return 0;
}
