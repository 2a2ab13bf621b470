// The Bursts menu end to end: what the dialogs accept and refuse, what is drawn over the raster,
// the statistics table and its file, the STTC window, and that nothing of a run outlives the
// recording it was started on.
#include "BurstAnalysis.h"
#include "BurstChoices.h"
#include "BurstCommands.h"
#include "BurstParametersDialog.h"
#include "BurstStatisticsModel.h"
#include "BurstStatisticsPanel.h"
#include "BurstTables.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "ResultsBrowserPanel.h"
#include "ScriptedDialogs.h"
#include "SttcWindow.h"
#include "TestFiles.h"
#include "exchange/ResultFiles.h"
#include "WorkbenchFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <map>

using namespace quorvex;
using quorvex::testing::ScriptedDialogs;

namespace {

// Planted bursts: five spikes 20 ms apart from each start, lone spikes at least 0.4 s from
// everything else of their unit (above the 0.3 s end ISI), so maximum interval with its
// defaults finds exactly the planted bursts.
struct Unit {
    // Written as the second column of each line; code is the unit code the workbench is expected
    // to give that electrode.
    const char* electrode; // as the pairs file writes it
    int code;
    // Kept as text so the recording carries these times exactly as written; each burst start grows
    // into kBurstSpikes spikes kBurstStep apart.
    std::vector<const char*> burstStarts;
    std::vector<const char*> lone;
};
// Units 5, 10 and 50 burst near 2 s and near 6 s. Units 5 and 50 also burst near 10 s, which makes
// only two units there. Unit 15 has one burst, so it has no inter-burst interval, and unit 56
// never bursts.
const std::vector<Unit> kUnits = {
    {"1.0", 5, {"2.000", "6.000", "10.000"}, {"0.500", "4.000", "8.000", "12.000"}},
    {"2.0", 10, {"2.005", "6.005"}, {"1.000", "9.000", "13.000"}},
    {"3.0", 15, {"12.500"}, {"0.200", "5.000"}},
    {"10.0", 50, {"2.010", "6.010", "10.010"}, {"3.000"}},
    {"11.1", 56, {}, {"1.500", "3.500", "5.500", "7.500", "9.500"}},
};
constexpr int kBurstSpikes = 5;
constexpr double kBurstStep = 0.02;

// Builds the recording as one "time electrode" line per spike, sorted by time through the
// multimap, which keeps equal times in insertion order.
QByteArray PlantedRecording() {
    std::multimap<double, QByteArray> lines;
    for (const Unit& u : kUnits) {
        for (const char* start : u.burstStarts)
            for (int k = 0; k < kBurstSpikes; ++k) {
                // Computed in double and printed to three decimals: start 2.005 gives 2.005,
                // 2.025, 2.045, 2.065 and 2.085.
                const double t = QByteArray(start).toDouble() + k * kBurstStep;
                lines.insert({t, QByteArray::number(t, 'f', 3) + ' ' + u.electrode + '\n'});
            }
        for (const char* t : u.lone)
            lines.insert({QByteArray(t).toDouble(), QByteArray(t) + ' ' + u.electrode + '\n'});
    }
    QByteArray text;
    for (const auto& [t, line] : lines)
        text += line;
    return text;
}

struct Span {
    int code;
    double start, end;
};
// One expected bar per planted burst, from its first spike to its last, start + 4 × 0.02 s; for
// example, 6.005 to 6.085.
std::vector<Span> PlantedBursts() {
    std::vector<Span> out;
    for (const Unit& u : kUnits)
        for (const char* start : u.burstStarts) {
            const double s = QByteArray(start).toDouble();
            out.push_back({u.code, s, s + (kBurstSpikes - 1) * kBurstStep});
        }
    return out;
}

constexpr double kTimeTolerance = 1e-9;
constexpr int kDismissed = 50; // a bursting unit, in both planted network bursts

// Codes must match in order, and every value must be equal under ==, with no tolerance.
void CompareMatrices(const bursts::SttcMatrix& shown, const bursts::SttcMatrix& expected) {
    QCOMPARE(shown.codes, expected.codes);
    QCOMPARE(shown.values.size(), expected.values.size());
    for (std::size_t k = 0; k < expected.values.size(); ++k)
        QVERIFY(shown.values[k] == expected.values[k]);
}

} // namespace

class BurstsMenuTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    struct Workbench {
        // Declared before window, which is given its address, so the scripted dialogs are built
        // first and destroyed last.
        ScriptedDialogs dialogs;
        MainWindow window{&dialogs};
        Workbench() {
            window.resize(1100, 760);
            window.show();
        }
        BurstCommands* bursts() const { return window.bursts(); }
        BurstParametersDialog* dialog(BurstCommand c) const { return bursts()->dialog(c); }
        void trigger(const char* action) { window.action(QString::fromLatin1(action))->trigger(); }
        // Waits until every run started has come back, those asked again included.
        void waitForAllRuns() { QTRY_COMPARE_WITH_TIMEOUT(bursts()->runsGoing(), 0, 20000); }
        // Waits for the next run to come back; false when it was dropped.
        bool waitForRun() {
            // The spy is made before waiting, so only a run that ends from now on counts; its
            // first argument says whether the result was kept.
            QSignalSpy ended(bursts(), &BurstCommands::runEnded);
            // qFatal ends the whole test program, not just the current test function.
            if (!ended.wait(20000)) qFatal("no burst run came back");
            return ended.first().first().toBool();
        }
    };

    QString planted_;

    void open(Workbench& w, const QString& path) {
        // Opens the file through the scripted open dialog, then checks that the window counts a
        // recording as open.
        quorvex::testing::openPairsFile(w.dialogs, w.window, path);
        QVERIFY(w.window.state().RecordingOpen);
    }

    // As a user does it: a classification run, its results plotted in Edit Plot Mode, the
    // unit's chart chosen and Dismiss Units confirmed.
    void dismissInEditPlotMode(Workbench& w, int code) {
        const QString program = exchangeFile(QStringLiteral("autoclust"));
        // QFile::copy does not overwrite, so a copy left by an earlier test is removed first.
        QFile::remove(program);
        QVERIFY(QFile::copy(QStringLiteral(FAKE_ANALYSIS_PATH), program));
        QFile(program).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
        // The fake program's behaviour is chosen through this environment variable before the
        // autocorrelation action starts it.
        qputenv("QUORVEX_FAKE_BEHAVIOUR", "mark");
        w.trigger("autocorrelationAction");
        QVERIFY(w.dialogs.errors.isEmpty());
        std::vector<int> codes;
        for (const Unit& u : kUnits)
            codes.push_back(u.code);
        // Writes the result files the browser plots: three rows for each of the five units, every
        // value 0.5.
        const int rows = 3;
        const std::vector<double> values(codes.size() * rows, 0.5);
        std::string error;
        QVERIFY(WriteDimensionFile(exchangeFile("param.data").toStdString(), rows, codes, &error));
        QVERIFY(WriteResultMatrixFile(exchangeFile("autocm.data").toStdString(), values, rows,
                                      int(codes.size()), &error));
        ResultsBrowserPanel* panel = w.window.resultsBrowser();
        panel->findChild<QPushButton*>(QStringLiteral("plotButton"))->click();
        // The removal actions are numbered from 1 by the unit's place in codes, so code 50 is
        // selectUnitForRemoving4.
        const int slot = int(std::find(codes.begin(), codes.end(), code) - codes.begin()) + 1;
        panel->findChild<QAction*>(QStringLiteral("selectUnitForRemoving%1").arg(slot))->trigger();
        // The confirmation that Dismiss Units asks is answered yes in advance, before the click.
        w.dialogs.questionAnswers.enqueue(true);
        panel->findChild<QPushButton*>(QStringLiteral("dismissUnitsButton"))->click();
        QVERIFY2(w.dialogs.errors.isEmpty(), qPrintable(w.dialogs.errors.join('\n')));
        QCOMPARE(w.window.state().data.SpikeCount(code), 0);
    }

private slots:
    void initTestCase() {
        useWorkbenchEnvironment();
        // Written once for the whole run; each test opens it again in a fresh Workbench.
        planted_ = input(QStringLiteral("planted.txt"), PlantedRecording());
    }
    // Runs before every test function, so no choice stored by one test reaches the next.
    void init() { forgetPreferences(); }

    void menuSitsBeforeHelpAndWaitsForARecording() {
        Workbench w;
        QMenu* menu = w.window.menu(QStringLiteral("burstsMenu"));
        QVERIFY(menu);
        const QList<QAction*> bar = w.window.menuBar()->actions();
        const int at = bar.indexOf(menu->menuAction());
        QCOMPARE(bar.value(at - 1), w.window.menu(QStringLiteral("conditionedSpikesMenu"))->menuAction());
        QCOMPARE(bar.value(at + 1), w.window.menu(QStringLiteral("helpMenu"))->menuAction());
        // The menu has four actions and stays disabled until a recording is open.
        QCOMPARE(menu->actions().size(), 4);
        QVERIFY(!menu->isEnabled());
        open(w, planted_);
        QVERIFY(menu->isEnabled());
    }

    // Each row gives the command, the method index, the field index, the text typed in, the
    // parameter name the error must contain, and further words it must contain. An empty why only
    // checks the name.
    void dialogRefusesNamingTheParameter_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("why");
        const int unit = int(BurstCommand::UnitBursts), network = int(BurstCommand::NetworkBursts),
                  sttc = int(BurstCommand::SpikeTimeTiling);
        // Commas are the decimal mark in these fields, as "0,25" is accepted later, so "2,5" fails
        // only for not being whole.
        QTest::newRow("not whole") << unit << 0 << 4 << "2,5" << "mi_min_spikes" << "whole number";
        QTest::newRow("not a number") << unit << 0 << 0 << "abc" << "mi_start_isi" << "";
        QTest::newRow("empty") << unit << 1 << 0 << " " << "logisi_cutoff" << "is empty";
        QTest::newRow("above range") << unit << 1 << 1 << "1,5" << "logisi_void" << "between";
        QTest::newRow("network") << network << 0 << 0 << "1" << "isin_spikes" << "between";
        QTest::newRow("sttc") << sttc << 0 << 3 << "101" << "sttc_percentile" << "between";
    }
    void dialogRefusesNamingTheParameter() {
        QFETCH(int, command);
        QFETCH(int, method);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, named);
        QFETCH(QString, why);
        Workbench w;
        open(w, planted_);
        BurstParametersDialog* d = w.dialog(BurstCommand(command));
        d->open();
        d->methodBox()->setCurrentIndex(method);
        d->edit(method, field)->setText(text);
        QSignalSpy accepted(d, &BurstParametersDialog::choiceAccepted);
        d->okButton()->click();
        // A refusal shows exactly one error, keeps the dialog open, emits no choice and starts no
        // run.
        QCOMPARE(w.dialogs.errors.size(), 1);
        QVERIFY2(w.dialogs.errors[0].contains(named), qPrintable(w.dialogs.errors[0]));
        QVERIFY2(w.dialogs.errors[0].contains(why), qPrintable(w.dialogs.errors[0]));
        QVERIFY(d->isVisible());
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(w.bursts()->runsGoing(), 0);
    }

    // The first Workbench is destroyed at the end of the block, so the second one can only find
    // the choice in the stored settings.
    void choiceIsKeptAndResetGivesDefaults() {
        {
            Workbench w;
            open(w, planted_);
            BurstParametersDialog* d = w.dialog(BurstCommand::UnitBursts);
            d->open();
            d->methodBox()->setCurrentIndex(1);
            d->edit(1, 0)->setText(QStringLiteral("0,25"));
            d->okButton()->click();
            QVERIFY(w.dialogs.errors.isEmpty());
            // Waits for the started run to come back before the workbench is destroyed.
            w.waitForRun();
        }
        Workbench again;
        BurstParametersDialog* d = again.dialog(BurstCommand::UnitBursts);
        d->open();
        QCOMPARE(d->methodBox()->currentIndex(), 1);
        QCOMPARE(d->edit(1, 0)->text(), QStringLiteral("0,25"));
        const BurstSettings stored = StoredBurstSettings();
        QCOMPARE(stored.method, bursts::BurstMethod::LogIsi);
        QCOMPARE(stored.logIsi.cutoff, 0.25);
        // Reset brings back the default, which shows as "0,1" for the log ISI cutoff.
        d->resetButton()->click();
        QCOMPARE(d->edit(1, 0)->text(), QStringLiteral("0,1"));
        d->reject();
    }

    void detectBurstsDrawsABarUnderEveryBurst() {
        Workbench w;
        open(w, planted_);
        w.trigger("detectBurstsAction");
        w.dialog(BurstCommand::UnitBursts)->okButton()->click();
        QVERIFY(w.waitForRun());
        MainChart* chart = w.window.chart();
        const std::vector<Span> planted = PlantedBursts();
        // Both raster layouts must put a bar under the right row at the right time.
        for (const bool compact : {false, true}) {
            chart->setCompactRaster(compact);
            const auto& bars = chart->burstBars()->spans();
            QCOMPARE(bars.size(), planted.size());
            for (const Span& p : planted) {
                // The row the chart gives the unit, which must be positive; bars are matched to
                // planted bursts by row and start time.
                const int row = chart->rowMap().rowOf(p.code);
                QVERIFY(row > 0);
                const auto bar = std::find_if(bars.begin(), bars.end(), [&](const auto& b) {
                    return b.row == row && std::abs(b.start - p.start) < kTimeTolerance;
                });
                QVERIFY2(bar != bars.end(), qPrintable(QString::number(p.code)));
                QVERIFY(std::abs(bar->end - p.end) < kTimeTolerance);
                // Under its row's spikes and above the next row down.
                const QRectF r = chart->burstBars()->pixelRect(*bar);
                // Pixel y grows downward: the bar's top lies below its row's line, and its bottom
                // lies above the line of the next row down, row - 1.
                QVERIFY(r.top() > chart->yAxis->coordToPixel(row));
                QVERIFY(r.bottom() < chart->yAxis->coordToPixel(row - 1));
                QVERIFY(r.width() >= 1.0);
            }
        }
        // The bars make a single legend entry, named after the method used.
        QCOMPARE(chart->legend->itemCount(), 1);
        QCOMPARE(chart->burstBars()->name(), QStringLiteral("Bursts (maximum interval)"));
        // Zoomed far out, a burst still takes a pixel.
        chart->xAxis->setRange(0, 1e6);
        // Even at a range of a million seconds, a bar is at least one pixel wide.
        QVERIFY(chart->burstBars()->pixelRect(chart->burstBars()->spans()[0]).width() >= 1.0);
    }

    void networkBurstsAreBandsAndTheThresholdIsLogged() {
        Workbench w;
        open(w, planted_);
        BurstParametersDialog* d = w.dialog(BurstCommand::NetworkBursts);
        // A set threshold: the planted bursts of three units, not the one of two units.
        d->open();
        // 0.1 s, which the log below reports as 100 ms.
        d->edit(0, 1)->setText(QStringLiteral("0,1"));
        d->okButton()->click();
        QVERIFY(w.waitForRun());
        const auto& bands = w.window.chart()->networkBands()->spans();
        QCOMPARE(bands.size(), std::size_t(2));
        for (std::size_t k = 0; k < 2; ++k) {
            const double start = k == 0 ? 2.0 : 6.0;
            QVERIFY(std::abs(bands[k].start - start) < kTimeTolerance);
            // Each band runs from unit 5's first spike to the last burst spike of unit 50, which
            // starts 0.01 s later: 2.0 to 2.09 and 6.0 to 6.09.
            QVERIFY(std::abs(bands[k].end - (start + 0.01 + 4 * kBurstStep)) < kTimeTolerance);
        }
        QCOMPARE(w.window.chart()->networkBands()->name(), QStringLiteral("Network bursts (ISI_N)"));
        QVERIFY(w.window.loggerLines().contains(QStringLiteral("ISI_N span threshold 100 ms, as set")));

        // Threshold 0: the log says whether the valley rule found one, as the library decides.
        d->open();
        // Reset puts the threshold back to its default of 0, so the valley rule decides it.
        d->resetButton()->click();
        d->okButton()->click();
        QVERIFY(w.waitForRun());
        const auto trains = BurstTrains(w.window.state().data);
        // The library's own valley rule is applied to the same trains, so the expected log line
        // follows whatever it finds.
        const bursts::SpanThreshold found =
            bursts::ValleyThreshold(bursts::HistogramOfSpans(trains, 10));
        const QString expected = found.fromValley
                                     ? QStringLiteral("from the valley of the span histogram")
                                     : QStringLiteral("no valley in the span histogram");
        QVERIFY2(w.window.loggerLines().filter(expected).size() == 1,
                 qPrintable(w.window.loggerLines().join('\n')));
        // Bands stay over the population response; bars do not.
        w.trigger("populationResponseAction");
        // After switching to the population response, the bands must still be there.
        QVERIFY(!w.window.chart()->networkBands()->spans().empty());
    }

    void statisticsTableIsTheLibrarysAndSortsOnNumbers() {
        Workbench w;
        open(w, planted_);
        w.trigger("burstStatisticsAction");
        QVERIFY(w.waitForRun());
        BurstStatisticsPanel* panel = w.bursts()->statisticsPanel();
        QVERIFY(panel->isVisible());
        const auto trains = BurstTrains(w.window.state().data);
        const double time = w.window.state().data.RecordingTime;
        // The table must equal a direct library run with the default maximum-interval parameters
        // over the same trains and recording time.
        const UnitBurstRun expected =
            RunUnitBursts(trains, bursts::MaxIntervalParameters{}, time, 1);
        BurstStatisticsModel* model = panel->model();
        QCOMPARE(model->rowCount(), int(kUnits.size()));
        for (int r = 0; r < model->rowCount(); ++r) {
            const auto values = bursts::BurstStatisticsValues(expected.statistics[r]);
            for (int c = 0; c < int(values.size()); ++c) {
                // UserRole holds the number and is invalid where the library gives no value; the
                // displayed text is then empty.
                const QVariant cell = model->index(r, c).data(Qt::UserRole);
                QCOMPARE(cell.isValid(), values[c].has_value());
                if (values[c]) QCOMPARE(cell.toDouble(), *values[c]);
                if (!values[c]) QVERIFY(model->index(r, c).data().toString().isEmpty());
            }
        }
        QCOMPARE(expected.statistics[2].bursts, std::size_t(1)); // code 15: no inter-burst interval
        QVERIFY(panel->networkLine().startsWith(QStringLiteral("Network bursts (ISI_N): ")));

        // Sorted on a column with empty cells, both ways: numbers in order, empties last.
        const int column = 9; // mean inter-burst interval
        QCOMPARE(QString::fromLatin1(bursts::BurstStatisticsColumns()[column].name),
                 QStringLiteral("mean_interburst_interval"));
        BurstStatisticsSortModel* sorted = panel->sortModel();
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            sorted->sort(column, order);
            QList<QVariant> cells;
            for (int r = 0; r < sorted->rowCount(); ++r)
                cells << sorted->index(r, column).data(Qt::UserRole);
            int filled = 0;
            // Counts the leading valid cells. Three are expected: units 5, 10 and 50 have two
            // bursts or more, unit 15 has one and unit 56 has none.
            while (filled < cells.size() && cells[filled].isValid())
                ++filled;
            QCOMPARE(filled, 3);
            for (int r = filled; r < cells.size(); ++r)
                QVERIFY(!cells[r].isValid());
            for (int r = 1; r < filled; ++r)
                QVERIFY(order == Qt::AscendingOrder ? cells[r - 1].toDouble() <= cells[r].toDouble()
                                                    : cells[r - 1].toDouble() >= cells[r].toDouble());
        }
        // The unit column by code, not by text: 10.0 after 2.0 (codes 50 and 10).
        sorted->sort(0, Qt::AscendingOrder);
        QList<int> codes;
        for (int r = 0; r < sorted->rowCount(); ++r)
            codes << sorted->index(r, 0).data(Qt::UserRole).toInt();
        QCOMPARE(codes, (QList<int>{5, 10, 15, 50, 56}));

        const QString csv = inputs_.filePath(QStringLiteral("stats.csv"));
        // The save dialog's answer is queued before the click that asks for it.
        w.dialogs.saveAnswers.enqueue(csv);
        panel->saveButton()->click();
        QVERIFY(w.dialogs.errors.isEmpty());
        const QStringList lines =
            QString::fromUtf8(quorvex::testing::readFile(csv)).split('\n', Qt::SkipEmptyParts);
        // A header line, one line per unit and the network row last.
        QCOMPARE(lines.size(), 1 + int(kUnits.size()) + 1);
        QCOMPARE(lines[0], QString::fromStdString(BurstStatisticsCsvHeader()));
        QVERIFY(lines.last().startsWith(QLatin1String(kNetworkRowName)));
        QVERIFY(w.window.loggerLines().last().contains(QStringLiteral("stats.csv")));
        // Print List adds header lines beyond the units, hence more than the units plus two.
        QVERIFY(panel->lines().size() > int(kUnits.size()) + 2);
    }

    void sttcWindowShowsTheLibrarysMatrix() {
        Workbench w;
        open(w, planted_);
        w.trigger("spikeTimeTilingAction");
        w.dialog(BurstCommand::SpikeTimeTiling)->okButton()->click();
        QVERIFY(w.waitForRun());
        SttcWindow* window = w.bursts()->sttcWindow();
        const auto trains = BurstTrains(w.window.state().data);
        const bursts::SttcMatrix expected =
            bursts::AllPairsSttcPerPairMerge(trains, 0.05, w.window.state().data.RecordingTime);
        QCOMPARE(window->matrix().codes, expected.codes);
        const int n = int(expected.size());
        QCOMPARE(window->colorMap()->data()->keySize(), n);
        bool someDefined = false;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const auto& v = expected.at(i, j);
                // The colour map is indexed key first, so matrix entry (i, j) sits at cell (j, i);
                // an undefined pair shows as NaN.
                const double cell = window->colorMap()->data()->cell(j, i);
                if (v) {
                    someDefined = true;
                    QCOMPARE(cell, *v);
                } else {
                    QVERIFY(std::isnan(cell));
                }
            }
        // At least one pair must have a defined STTC, or the loop above proves nothing.
        QVERIFY(someDefined);
        // Every pair with a defined STTC has a point; distances on the 8-across grid.
        QVERIFY(window->pairsGraph()->dataCount() > 0);
        QVERIFY(window->note().isEmpty());
    }

    void multicolumnUnitsHaveNoDistance() {
        Workbench w;
        // A tab-separated file of three columns, opened through the multicolumn action, gives
        // units with no electrode.
        const QString file = input(QStringLiteral("columns.txt"),
                                   "a\tb\tc\n0.10\t0.11\t0.5\n0.20\t0.21\t\n0.30\t0.31\t\n");
        w.dialogs.openAnswers.enqueue(file);
        w.trigger("openMulticolumnAction");
        QVERIFY(w.window.state().data.MulticolumnMode);
        w.trigger("spikeTimeTilingAction");
        w.dialog(BurstCommand::SpikeTimeTiling)->okButton()->click();
        QVERIFY(w.waitForRun());
        QCOMPARE(w.bursts()->sttcWindow()->pairsGraph()->dataCount(), 0);
        QVERIFY(w.bursts()->sttcWindow()->note().contains(QStringLiteral("no known electrode")));
    }

    void surrogatesStopWhenAsked() {
        Workbench w;
        open(w, planted_);
        BurstParametersDialog* d = w.dialog(BurstCommand::SpikeTimeTiling);
        d->open();
        d->checkBox(0, 1)->setChecked(true);
        // A million surrogates, so the run is surely still going when Stop is pressed.
        d->edit(0, 2)->setText(QStringLiteral("1000000"));
        d->okButton()->click();
        // This wait returns with the matrix; the surrogate run keeps going after it.
        QVERIFY(w.waitForRun()); // the matrix
        SttcWindow* window = w.bursts()->sttcWindow();
        QVERIFY(window->stopButton()->isVisible());
        QSignalSpy ended(w.bursts(), &BurstCommands::runEnded);
        window->stopButton()->click();
        QVERIFY(ended.wait(20000));
        // Stopping ends the run with a note, no significant points and the progress bar hidden.
        QVERIFY(window->note().contains(QStringLiteral("stopped")));
        QVERIFY(window->significantGraph()->dataCount() == 0);
        QVERIFY(!window->progressBar()->isVisible());
    }

    // Every view shown, the STTC with its surrogates; after the dismissal each shows what a
    // fresh run over the units left gives, and nothing of the dismissed unit.
    void dismissedUnitsLeaveEveryView() {
        Workbench w;
        open(w, planted_);
        w.trigger("detectBurstsAction");
        w.dialog(BurstCommand::UnitBursts)->okButton()->click();
        QVERIFY(w.waitForRun());
        BurstParametersDialog* network = w.dialog(BurstCommand::NetworkBursts);
        network->open();
        network->edit(0, 1)->setText(QStringLiteral("0,1"));
        network->okButton()->click();
        QVERIFY(w.waitForRun());
        w.trigger("burstStatisticsAction");
        QVERIFY(w.waitForRun());
        BurstParametersDialog* sttcDialog = w.dialog(BurstCommand::SpikeTimeTiling);
        sttcDialog->open();
        sttcDialog->checkBox(0, 1)->setChecked(true);
        // Only 20 surrogates, so this run finishes on its own.
        sttcDialog->edit(0, 2)->setText(QStringLiteral("20"));
        sttcDialog->okButton()->click();
        // Waits for every run, the surrogates included, before taking the state to compare
        // against.
        w.waitForAllRuns();
        SttcWindow* sttc = w.bursts()->sttcWindow();
        QVERIFY(sttc->connections().has_value());
        MainChart* chart = w.window.chart();
        const auto bandsBefore = chart->networkBands()->spans();
        const int dismissedRow = chart->rowMap().rowOf(kDismissed);
        QVERIFY(dismissedRow > 0);
        auto barsOfDismissed = [&] {
            const auto& bars = chart->burstBars()->spans();
            return std::count_if(bars.begin(), bars.end(),
                                 [&](const auto& b) { return b.row == dismissedRow; });
        };
        // Unit 50 has one bar for each of its three planted bursts.
        QCOMPARE(barsOfDismissed(), 3);
        const std::size_t ticksBefore = chart->rasterSeries()->pointCount();
        const std::size_t dismissedSpikes = w.window.state().data.SpikeCount(kDismissed);
        QVERIFY(dismissedSpikes > 0);

        dismissInEditPlotMode(w, kDismissed);
        // The raster and the bars lose the unit at once; nothing computed with it stays
        // while the rest is redone.
        QCOMPARE(chart->rasterSeries()->pointCount(), ticksBefore - dismissedSpikes);
        for (const RasterRow& row : chart->rasterSeries()->rows())
            QVERIFY(row.y != dismissedRow || row.x.empty());
        QCOMPARE(barsOfDismissed(), 0);
        QCOMPARE(chart->burstBars()->spans().size(), PlantedBursts().size() - 3);
        // Network bands and the statistics table are cleared while they are redone; the STTC
        // matrix stays, without unit 50.
        QVERIFY(chart->networkBands()->spans().empty());
        QCOMPARE(w.bursts()->statisticsPanel()->model()->rowCount(), 0);
        QVERIFY(!sttc->matrix().codes.empty());
        QVERIFY(!std::count(sttc->matrix().codes.begin(), sttc->matrix().codes.end(), kDismissed));
        // Once the redone runs are back, each view is compared with a fresh library run over the
        // remaining trains.
        w.waitForAllRuns();

        const DataSet& data = w.window.state().data;
        const auto trains = BurstTrains(data);
        QCOMPARE(trains.size(), kUnits.size() - 1);
        const BurstSettings settings = StoredBurstSettings();
        const NetworkBurstRun fresh = RunNetworkBursts(trains, {}, settings, data.RecordingTime);
        const auto& bands = chart->networkBands()->spans();
        QCOMPARE(bands.size(), fresh.result.bursts.size());
        for (std::size_t k = 0; k < bands.size(); ++k) {
            QCOMPARE(bands[k].start, fresh.result.bursts[k].start);
            QCOMPARE(bands[k].end, fresh.result.bursts[k].end);
        }
        // Unit 50's spikes ended both bands before: without them they end sooner, or are gone.
        QVERIFY(bands.size() < bandsBefore.size() || bands[0].end < bandsBefore[0].end);
        QVERIFY(chart->networkBands()->name().startsWith(QStringLiteral("Network bursts")));

        const BurstStatisticsTable table =
            ComputeBurstStatisticsTable(trains, settings, data.RecordingTime);
        BurstStatisticsModel* model = w.bursts()->statisticsPanel()->model();
        QCOMPARE(model->rowCount(), int(table.rows.size()));
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(model->table().rows[r].code, table.rows[r].code);
        QCOMPARE(model->table().network.count, table.network.count);
        QVERIFY(model->table().network.meanUnits == table.network.meanUnits);
        QVERIFY(model->table().network.percentOfSpikes == table.network.percentOfSpikes);

        bursts::SttcParameters sttcParameters = settings.sttc;
        const SttcRun expected = RunSttc(trains, sttcParameters, data.RecordingTime);
        CompareMatrices(sttc->matrix(), expected.matrix);
        QVERIFY(sttc->connections().has_value());
        const auto& pairs = *sttc->connections();
        QCOMPARE(pairs.size(), expected.connections->pairs.size());
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const auto& want = expected.connections->pairs[k];
            QCOMPARE(pairs[k].codeA, want.codeA);
            QCOMPARE(pairs[k].codeB, want.codeB);
            QVERIFY(pairs[k].threshold == want.threshold);
            QCOMPARE(pairs[k].significant, want.significant);
        }
        // The colour map is as wide as the number of remaining units, four.
        QCOMPARE(sttc->colorMap()->data()->keySize(), int(trains.size()));
    }

    // Runs still going when units are dismissed read them: their results are dropped and the
    // runs are asked again, so what comes to the screen is of the units left.
    void runsGoingWhenUnitsAreDismissedAreDoneAgain() {
        Workbench w;
        open(w, planted_);
        w.trigger("detectBurstsAction");
        w.dialog(BurstCommand::UnitBursts)->okButton()->click();
        w.trigger("spikeTimeTilingAction");
        w.dialog(BurstCommand::SpikeTimeTiling)->okButton()->click();
        // The event loop has not turned: both runs are still going.
        QCOMPARE(w.bursts()->runsGoing(), 2);
        dismissInEditPlotMode(w, kDismissed);
        w.waitForAllRuns();
        QCOMPARE(w.window.chart()->burstBars()->spans().size(), PlantedBursts().size() - 3);
        const int row = w.window.chart()->rowMap().rowOf(kDismissed);
        for (const auto& bar : w.window.chart()->burstBars()->spans())
            QVERIFY(bar.row != row);
        const DataSet& data = w.window.state().data;
        // The STTC shown must be that of the remaining units, so the run that read unit 50 was
        // dropped and asked again.
        CompareMatrices(w.bursts()->sttcWindow()->matrix(),
                        bursts::AllPairsSttcPerPairMerge(BurstTrains(data), 0.05,
                                                         data.RecordingTime));
    }

    // Every column of a row in sight on a 1400 px screen, the units in the header tooltips.
    void statisticsWindowFitsItsColumns() {
        Workbench w;
        open(w, planted_);
        w.trigger("burstStatisticsAction");
        QVERIFY(w.waitForRun());
        BurstStatisticsPanel* panel = w.bursts()->statisticsPanel();
        BurstStatisticsModel* model = panel->model();
        // A row fits in 1400 px less 20, whatever screen this runs on.
        QVERIFY2(panel->rowWidth() <= 1400 - 20, qPrintable(QString::number(panel->rowWidth())));
        const QRect screen = panel->screen()->availableGeometry();
        // The panel takes the full row width when the screen has room for it, and otherwise no
        // more than the screen.
        if (screen.width() >= panel->rowWidth())
            QCOMPARE(panel->width(), panel->rowWidth());
        else
            QVERIFY(panel->frameGeometry().width() <= screen.width());
        // That wide, a row needs no scrolling, whatever the screen this test runs on.
        panel->resize(panel->rowWidth(), panel->height());
        QTRY_COMPARE(panel->view()->horizontalScrollBar()->maximum(), 0);
        const auto columns = bursts::BurstStatisticsColumns();
        for (int c = 0; c < int(columns.size()); ++c) {
            const QString tip = model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
            QVERIFY(tip.startsWith(QString::fromUtf8(columns[c].caption)));
            // Columns with a unit show it in brackets at the end of the tooltip and on a second
            // header line.
            if (columns[c].unit[0] != '\0') {
                const QString unit = QStringLiteral("[%1]").arg(QString::fromUtf8(columns[c].unit));
                QVERIFY(tip.endsWith(unit));
                QVERIFY(model->headerData(c, Qt::Horizontal).toString().endsWith('\n' + unit));
            }
        }
        // Print List keeps both header lines in their columns.
        const QStringList lines = panel->lines();
        // Print List keeps both header lines in their columns: lines[2] starts with the unit
        // header, and lines[3] holds the units, such as [Hz].
        QVERIFY(lines[2].startsWith(QStringLiteral("Unit")));
        QVERIFY(lines[3].contains(QStringLiteral("[Hz]")));
    }

    void resultOfTheLastRecordingIsDropped() {
        Workbench w;
        open(w, planted_);
        w.trigger("detectBurstsAction");
        QSignalSpy ended(w.bursts(), &BurstCommands::runEnded);
        w.dialog(BurstCommand::UnitBursts)->okButton()->click();
        // Opened before the run's result is handed back: the event loop has not turned.
        const QString other = input(QStringLiteral("other.txt"), "0.5 1.0\n1.5 1.0\n");
        // A second recording is opened while the first one's run is still going.
        open(w, other);
        QVERIFY(ended.wait(20000));
        // The result is dropped: runEnded reports false, and nothing is drawn or shown in the
        // legend.
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(w.window.chart()->burstBars()->spans().empty());
        QVERIFY(!w.window.chart()->legend->visible());
    }

    void openingARecordingClearsWhatWasShown() {
        Workbench w;
        open(w, planted_);
        w.trigger("detectBurstsAction");
        w.dialog(BurstCommand::UnitBursts)->okButton()->click();
        QVERIFY(w.waitForRun());
        w.trigger("burstStatisticsAction");
        QVERIFY(w.waitForRun());
        QVERIFY(!w.window.chart()->burstBars()->spans().empty());
        // Reopening even the same file clears the bars and the statistics table.
        open(w, planted_);
        QVERIFY(w.window.chart()->burstBars()->spans().empty());
        QCOMPARE(w.bursts()->statisticsPanel()->model()->rowCount(), 0);
    }
};

QTEST_MAIN(BurstsMenuTest)
#include "BurstsMenuTest.moc"
