#include "MainChart.h"
#include "RasterMask.h"

#include <QtTest>
#include <random>
#include <set>

using namespace quorvex;

// The raster must light exactly the pixels that hold a spike: none dropped by sampling,
// none invented.
class RasterPixelTest : public QObject {
    Q_OBJECT

    static DataSet randomDataSet(int units, int spikesPerUnit, unsigned seed) {
        DataSet d;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> time(0.1, 30.0);
        for (int u = 1; u <= units; ++u) {
            if (u % 7 == 0)
                continue; // some silent units
            for (int k = 0; k < spikesPerUnit; ++k)
                d.SpikeTimes[u].push_back(time(rng));
            std::sort(d.SpikeTimes[u].begin(), d.SpikeTimes[u].end());
        }
        d.UnitCount = units;
        return d;
    }

    static bool isRasterGreen(QRgb c) {
        return qRed(c) == 0 && qGreen(c) == 128 && qBlue(c) == 0;
    }

    // The axis lines are drawn over the plot area's border pixels, so only the inside of the
    // area can show every spike.
    static QRect innerArea(const MainChart& chart) {
        return chart.axisRect()->rect().adjusted(1, 1, -1, -1);
    }

    // Pixels the chart should light, in widget coordinates, from its own axes: one per
    // spike, or a vertical tick per spike when the rows are far enough apart.
    static std::set<std::pair<int, int>> expectedPixels(const MainChart& chart, const DataSet& d) {
        const double spacing =
            std::abs(chart.yAxis->coordToPixel(1.0) - chart.yAxis->coordToPixel(0.0));
        const int half = RasterTickHalfHeight(spacing);
        std::set<std::pair<int, int>> expected;
        for (int u = 1; u <= d.UnitCount; ++u) {
            // The rows the chart drew in, exact or compact: either has one for every unit
            // with spikes, or spikes would go missing.
            const int row = chart.rowMap().rowOf(u);
            if (!d.SpikeTimes[u].empty() && row == 0) return {};
            for (double t : d.SpikeTimes[u]) {
                const int x = int(std::floor(chart.xAxis->coordToPixel(t)));
                const int y = int(std::floor(chart.yAxis->coordToPixel(row)));
                for (int dy = -half; dy <= half; ++dy)
                    if (innerArea(chart).contains(x, y + dy))
                        expected.insert({x, y + dy});
            }
        }
        return expected;
    }

    static void checkRendering(MainChart& chart, const DataSet& d) {
        const QImage image = chart.toPixmap(0, 0, 1.0).toImage();
        const auto expected = expectedPixels(chart, d);
        QVERIFY(!expected.empty());
        for (const auto& [x, y] : expected)
            QVERIFY2(isRasterGreen(image.pixel(x, y)),
                     qPrintable(QString("spike pixel %1,%2 not drawn: %3 area %4,%5").arg(x).arg(y).arg(image.pixel(x, y), 0, 16).arg(innerArea(chart).left()).arg(innerArea(chart).top())));
        int green = 0;
        const QRect inner = innerArea(chart);
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                green += isRasterGreen(image.pixel(x, y));
        QCOMPARE(green, int(expected.size()));
    }

private slots:
    void everySpikePixelIsLitAndNoOther() {
        const DataSet d = randomDataSet(40, 400, 7);
        MainChart chart;
        chart.resize(500, 360);
        chart.drawStimulusTrace(d.UnitCount, {}, false);
        chart.drawRaster(d);
        checkRendering(chart, d);
    }

    // The compact raster, for a recording with one unit on every fifth code and some units
    // silent, draws every spike in its unit's row as well.
    void compactRasterLightsEverySpikePixel() {
        DataSet sparse;
        const DataSet d = randomDataSet(80, 300, 5);
        for (int u = 5; u <= 400; u += 5)
            sparse.SpikeTimes[u] = d.SpikeTimes[u / 5];
        sparse.UnitCount = 400;
        MainChart chart;
        chart.resize(500, 360);
        chart.setCompactRaster(true);
        chart.drawStimulusTrace(chart.rowMapFor(sparse).rowCount(), {}, false);
        chart.drawRaster(sparse);
        QVERIFY(chart.rowMap().compact());
        QCOMPARE(chart.rowMap().rowCount(), 80 - 80 / 7);
        checkRendering(chart, sparse);
        chart.xAxis->setRange(3.0, 7.5);
        chart.yAxis->setRange(10.5, 30.5);
        checkRendering(chart, sparse);
    }

    // The recording's raster draws from the data set's own columns, with no second copy of
    // its spikes; a conditioned raster keeps its own, since its columns are replaced by the
    // next pass while it is still on screen.
    void rasterOfTheRecordingViewsItsColumnsConditionedRasterKeepsACopy() {
        const DataSet d = randomDataSet(20, 50, 3);
        MainChart chart;
        chart.resize(420, 300);
        chart.drawRaster(d);
        const auto& rows = chart.rasterSeries()->rows();
        QCOMPARE(rows.size(), std::size_t(20 - 20 / 7));
        for (const RasterRow& row : rows) {
            const auto& column = d.SpikeTimes[chart.rowMap().unitAt(row.y)];
            QCOMPARE(row.x.data(), column.data());
            QCOMPARE(row.x.size(), column.size());
        }
        QCOMPARE(chart.rasterSeries()->pointCount(), d.TotalSpikes());

        std::vector<std::vector<double>> conditioned = {{}, {1.5, 2.5}, {3.5}};
        chart.drawConditionedRaster(conditioned, QStringLiteral("conditioned"));
        conditioned.assign({{}, {9.0, 9.0}, {9.0}});
        const RasterRow& first = chart.rasterSeries()->rows()[rows.size() - 2];
        const RasterRow& second = chart.rasterSeries()->rows().back();
        QCOMPARE(std::vector<double>(first.x.begin(), first.x.end()), std::vector<double>({1.5, 2.5}));
        QCOMPARE(std::vector<double>(second.x.begin(), second.x.end()), std::vector<double>({3.5}));

        chart.clearRaster();
        QVERIFY(chart.rasterSeries()->rows().empty());
        QCOMPARE(chart.rasterSeries()->pointCount(), std::size_t(0));
    }

    void zoomedViewStillExact() {
        const DataSet d = randomDataSet(40, 400, 11);
        MainChart chart;
        chart.resize(420, 300);
        chart.drawRaster(d);
        chart.xAxis->setRange(5.0, 9.5);
        chart.yAxis->setRange(10.5, 30.5);
        checkRendering(chart, d);
        chart.showFullView();
        checkRendering(chart, d);
    }

    // Zoomed in to a few units, each spike is a tick of most of its row, and the rows are
    // parted by lines half-way between them, never through a row.
    void zoomedInSpikesAreTicksBetweenRowLines() {
        DataSet d;
        d.SpikeTimes[5] = {2.0};
        d.SpikeTimes[6] = {3.0};
        d.UnitCount = 8;
        MainChart chart;
        chart.resize(400, 300);
        chart.drawRaster(d);
        chart.xAxis->setRange(0.0, 5.0);
        chart.yAxis->setRange(3.5, 8.5); // five rows over some 250 pixels
        const QImage image = chart.toPixmap(0, 0, 1.0).toImage();
        const double spacing = std::abs(chart.yAxis->coordToPixel(1.0) - chart.yAxis->coordToPixel(0.0));
        QVERIFY(spacing > 30);
        const int x = int(std::floor(chart.xAxis->coordToPixel(2.0)));
        const int y = int(std::floor(chart.yAxis->coordToPixel(5.0)));
        int lit = 0;
        for (int dy = -int(spacing); dy <= int(spacing); ++dy)
            lit += isRasterGreen(image.pixel(x, y + dy));
        QVERIFY2(lit >= int(spacing * 0.6) && lit < int(spacing), qPrintable(QString::number(lit)));
        // The separator half-way between rows 5 and 6 is drawn, but not on a row itself.
        const int xEmpty = int(std::floor(chart.xAxis->coordToPixel(1.0)));
        const int between = int(std::round(chart.yAxis->coordToPixel(5.5)));
        auto isLine = [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 230; };
        QVERIFY(isLine(image.pixel(xEmpty, between)) || isLine(image.pixel(xEmpty, between - 1)));
        QVERIFY(!isLine(image.pixel(xEmpty, int(chart.yAxis->coordToPixel(6.0)))));
        checkRendering(chart, d);
    }

    void unitRasterUsesCirclesAndKeepsTheRaster() {
        DataSet d;
        d.SpikeTimes[2] = {1.0, 2.0};
        d.SpikeTimes[3] = {1.5};
        d.UnitCount = 3;
        MainChart chart;
        chart.resize(300, 200);
        chart.drawRaster(d);
        chart.drawStimulusTrace(3, {}, true);
        chart.drawUnitRaster(d, 3);
        QCOMPARE(chart.rasterSeries()->pointCount(), std::size_t(4));
        QCOMPARE(chart.rasterSeries()->markerStyle(), MarkerStyle::Circle);
        // A circle leaves its centre unlit and lights a ring around it.
        const QImage image = chart.toPixmap(0, 0, 1.0).toImage();
        const int x = int(std::floor(chart.xAxis->coordToPixel(1.5)));
        const int y = int(std::floor(chart.yAxis->coordToPixel(3)));
        QVERIFY(!isRasterGreen(image.pixel(x, y)));
        QVERIFY(isRasterGreen(image.pixel(x + 2, y)));
        QVERIFY(isRasterGreen(image.pixel(x, y + 2)));
        QVERIFY(isRasterGreen(image.pixel(x - 2, y)));
    }

    void stimulusTraceFollowsTheTable() {
        MainChart chart;
        chart.drawStimulusTrace(63, {{1.0, 100}, {1.25, 200}}, false);
        // Ordered by x as the chart keeps them: the three points at x = 0 first.
        const double expected[][2] = {{0, 63},       {0, 66.15},    {0, 63},      {0, 69.3},
                                      {1.0, 66.15},  {1.0, 63},     {1.0, 66.15}, {1.0, 69.3},
                                      {1.25, 69.3},  {1.25, 66.15}, {1.25, 69.3}, {1.25, 63}};
        QCOMPARE(chart.stimulusSeries()->dataCount(), 12);
        auto it = chart.stimulusSeries()->data()->constBegin();
        for (const auto& p : expected) {
            QCOMPARE(it->key, p[0]);
            QVERIFY2(std::abs(it->value - p[1]) < 1e-9, qPrintable(QString::number(it->value)));
            ++it;
        }
    }
};

QTEST_MAIN(RasterPixelTest)
#include "RasterPixelTest.moc"
