#include "BrowserTexts.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "RecordingCommands.h"
#include "ScriptedDialogs.h"
#include "WorkbenchFixture.h"

#include <QAction>
#include <QStatusBar>
#include <QtTest>

#include <cmath>

using namespace quorvex;
using quorvex::testing::ScriptedDialogs;

namespace {

// One unit on each of four electrodes far apart: codes 6 (1.1), 63 (12.3), 64 (12.4) and
// 251 (50.1), with 1, 2, 3 and 1 spikes; the exact raster has 251 rows for them.
const QByteArray kSparse = "0.25 1.1\n0.5 12.3\n0.6 12.4\n0.75 12.3\n0.8 12.4\n0.9 12.4\n"
                           "1.0 1000\n1.25 2000\n2.0 50.1\n";

QList<double> rowHeights(const MainChart& chart) {
    QList<double> ys;
    for (const RasterRow& row : chart.rasterSeries()->rows())
        ys << row.y;
    return ys;
}

double lowestTracePoint(const MainChart& chart) {
    double lowest = INFINITY;
    for (auto it = chart.stimulusSeries()->data()->constBegin();
         it != chart.stimulusSeries()->data()->constEnd(); ++it)
        lowest = std::min(lowest, it->value);
    return lowest;
}

} // namespace

// The compact raster: the units with spikes one row each, still named as the units they are.
class CompactRasterTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    // The row axis labels as drawn, each against the unit of its row.
    static void checkAxisNamesTheUnits(MainChart& chart, bool multicolumn) {
        chart.replot();
        const QVector<double> ticks = chart.yAxis->tickVector();
        const QVector<QString> labels = chart.yAxis->tickVectorLabels();
        QVERIFY(!ticks.isEmpty());
        QCOMPARE(labels.size(), ticks.size());
        for (int i = 0; i < ticks.size(); ++i) {
            const int unit = chart.rowMap().unitAt(ticks[i]);
            QVERIFY2(unit > 0, qPrintable(QString::number(ticks[i])));
            QCOMPARE(labels[i], UnitLabel(unit, multicolumn, chart.locale()));
        }
    }

private slots:
    void initTestCase() { useWorkbenchEnvironment(); }

    void compactRasterIsToggledFromTheChartsContextMenu() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        openPairsFile(dialogs, form, input("sparse.txt", kSparse));
        MainChart* chart = form.chart();
        QAction* compact = form.action("compactRasterAction");
        QVERIFY(compact);
        QCOMPARE(chart->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(chart->actions().contains(compact));
        QVERIFY(compact->isCheckable());

        // Off at start: rows follow the codes.
        QVERIFY(!compact->isChecked());
        QCOMPARE(rowHeights(*chart), QList<double>({6, 63, 64, 251}));
        QCOMPARE(lowestTracePoint(*chart), 251.0);
        checkAxisNamesTheUnits(*chart, false);

        compact->trigger();
        QVERIFY(chart->compactRaster());
        QCOMPARE(rowHeights(*chart), QList<double>({1, 2, 3, 4}));
        QCOMPARE(chart->rasterSeries()->pointCount(), std::size_t(7));
        // The trace stands above the top row, which is now row 4.
        QCOMPARE(lowestTracePoint(*chart), 4.0);
        QVERIFY(chart->yAxis->range().upper < 10);
        checkAxisNamesTheUnits(*chart, false);
        QCOMPARE(chart->yAxis->tickVectorLabels(),
                 QVector<QString>({"1,1", "12,3", "12,4", "50,1"}));

        // The status bar names the unit of the row under the mouse, not the row.
        emit chart->hovered(0.5, 2.2);
        QCOMPARE(form.statusBar()->currentMessage(),
                 QString("0,5000 s, unit 63 (electrode 12.3), 2 spikes"));
        emit chart->hovered(2.0, 3.9);
        QCOMPARE(form.statusBar()->currentMessage(),
                 QString("2,0000 s, unit 251 (electrode 50.1), 1 spikes"));
        for (const double between : {2.5, 0.2, 4.6, 63.0}) {
            emit chart->hovered(1.0, between);
            QCOMPARE(form.statusBar()->currentMessage(), QString("1,0000 s"));
        }

        // Every drawing of the recording keeps to the rows chosen.
        form.action("clearGraphAction")->trigger();
        form.action("rastersAction")->trigger();
        QCOMPARE(rowHeights(*chart), QList<double>({1, 2, 3, 4}));

        compact->trigger();
        QVERIFY(!chart->compactRaster());
        QCOMPARE(rowHeights(*chart), QList<double>({6, 63, 64, 251}));
        emit chart->hovered(0.5, 63.2);
        QCOMPARE(form.statusBar()->currentMessage(),
                 QString("0,5000 s, unit 63 (electrode 12.3), 2 spikes"));
    }

    // A multicolumn recording is named by its columns; Edit Plot Mode's unit circles land on
    // the unit's compact row.
    void columnsAndUnitCirclesFollowTheCompactRows() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        dialogs.openAnswers.enqueue(
            input("columns.txt", "a\tb\tc\td\te\t\n0.1\t\t\t0.4\t\t\n0.2\t\t\t\t\t\n"
                                 "\t\t\t0.6\t0.7\t\n"));
        form.action("openMulticolumnAction")->trigger();
        QVERIFY(form.state().RecordingOpen);
        MainChart* chart = form.chart();
        chart->compactRasterAction()->trigger();
        QCOMPARE(rowHeights(*chart), QList<double>({1, 2, 3}));
        checkAxisNamesTheUnits(*chart, true);
        QCOMPARE(chart->yAxis->tickVectorLabels(), QVector<QString>({"1", "4", "5"}));

        chart->drawUnitRaster(form.state().data, 4);
        QCOMPARE(chart->rasterSeries()->rows().back().y, 2.0);
        const std::span<const double> unit4 = chart->rasterSeries()->rows().back().x;
        QCOMPARE(std::vector<double>(unit4.begin(), unit4.end()), std::vector<double>({0.4, 0.6}));
    }

    // A drawing that is not the raster is left as it is; the next raster takes the setting.
    void otherDrawingsAreLeftAlone() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        openPairsFile(dialogs, form, input("sparse.txt", kSparse));
        form.action("populationResponseAction")->trigger();
        MainChart* chart = form.chart();
        const int populationPoints = chart->populationSeries()->dataCount();
        QVERIFY(populationPoints > 0);
        chart->compactRasterAction()->trigger();
        QCOMPARE(chart->populationSeries()->dataCount(), populationPoints);
        QVERIFY(chart->rows() == MainChart::Rows::SpikeCounts);
        form.action("rastersAction")->trigger();
        QCOMPARE(rowHeights(*chart), QList<double>({1, 2, 3, 4}));
    }
};

QTEST_MAIN(CompactRasterTest)
#include "CompactRasterTest.moc"
