/*
 * Drives the main window through its actions, buttons and ScriptedDialogs, and checks what each
 * command leaves behind. The checks cover the menu structure, the default fields, the logger
 * lines, the chart's series, the data set in form.state() and the exact bytes of the exchange
 * files. Each test builds its own dialogs and window, and init removes the exchange files first,
 * so a test reads only what its own window wrote. Answers to the open dialog are queued on the
 * dialogs, which record every message, error and information they were asked to show.
 */
#include "ScriptedDialogs.h"
#include "MainWindow.h"

#include "AnalysisCommands.h"
#include "AnalysisConsole.h"
#include "GeneralSettingsPanel.h"
#include "HistogramSettingsDialog.h"
#include "MainChart.h"
#include "EventLogger.h"
#include "MenuCommands.h"
#include "RecordingCommands.h"
#include "TestFiles.h"
#include "WorkbenchFixture.h"
#include "exchange/ExchangeLock.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace quorvex;
using quorvex::testing::readFile;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::writeFile;

class WorkbenchWindowTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Every test writes into exchange_, so it is checked once, before any test runs.
        QVERIFY(exchange_.isValid());
        useWorkbenchEnvironment();
    }

    void init() {
        // Only these five files are removed. A directory left in the exchange folder would
        // survive, which is why unwritableExchangeFilesStopTheImport removes its own.
        for (const char* name : {"spikes.tvn", "stim.tvn", "param.tvn", "popspikes.tvn",
                                 "cspikes.tvn"})
            QFile::remove(exchangeFile(QString::fromLatin1(name)));
    }

    // The menus are the menu table, item for item and in order, so that the help topics,
    // which are checked against the table, cover every command the window has.
    void menusAreTheMenuTable() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        QStringList shown;
        // A std::function rather than a plain lambda, so that the walk can call itself for
        // submenus. The walk is depth first: a submenu entry comes before its items, and those
        // items come before the entry's next sibling.
        std::function<void(const QList<QAction*>&, const QString&)> walk =
            [&](const QList<QAction*>& actions, const QString& parent) {
                for (QAction* a : actions) {
                    if (a->isSeparator()) continue;
                    QMenu* sub = a->menu();
                    // A submenu entry is named by its menu's object name, and its items take that
                    // name as their parent, which matches how the table names parents.
                    const QString name = sub ? sub->objectName() : a->objectName();
                    shown << name + " | " + a->text() + " | " + parent +
                                 (sub ? " | menu" : " | command");
                    if (sub) walk(sub->actions(), name);
                }
            };
        walk(form.menuBar()->actions(), QString());
        QStringList table;
        for (const MenuItem& item : MenuItems())
            table << QString::fromLatin1(item.objectName) + " | " +
                         QString::fromUtf8(item.caption) + " | " +
                         QString::fromLatin1(item.parent ? item.parent : "") +
                         (item.submenu ? " | menu" : " | command");
        QCOMPARE(shown, table);
    }

    void startsEmptyWithDefaults() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // The same twelve defaults, in Field order, that SettingsComeBackTest calls kDefaults.
        const QStringList expected = {"10", "10", "10", "10", "4", "20", "0,01", "0,00",
                                      "0,00", "0", "1000", "2000"};
        for (int i = 1; i <= 12; ++i)
            QCOMPARE(form.settingsPanel()->edit(GeneralSettingsPanel::Field(i - 1))->text(), expected[i - 1]);
        for (const char* name : {"visualizationMenu", "classificationMenu", "conditionedSpikesMenu"})
            QVERIFY2(!form.menu(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(form.menu("fileMenu")->isEnabled());
        // isVisibleTo(&form) answers before the window is shown, so no show or event loop is
        // needed.
        QVERIFY(!form.findChild<QToolButton*>("plotRasterButton")->isVisibleTo(&form));
        QVERIFY(!form.findChild<QTabWidget*>("mainTabs")->isTabEnabled(1));
        // Shown since its program, freqclust2, exists (hidden in the first design).
        QVERIFY(form.action("rateHistogramsAction")->isVisible());
        QCOMPARE(form.windowTitle(), QString("Quorvex"));
    }

    void opensPairsFileLogsDrawsAndWritesExchangeFiles() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // CRLF line ends. The times 1.0 and 1.25 carry 1000 and 2000 and end up in stim.tvn rather
        // than among the spikes.
        const QString path = input("pairs.txt", "0.5 12.3\r\n0.75 12.3\r\n1.0 1000\r\n1.25 2000\r\n");
        openPairsFile(dialogs, form, path);

        QCOMPARE(dialogs.total(), 0);
        QCOMPARE(form.loggerLines(),
                 QStringList({native(path) + "  opened", "Plotting Raster Plot...",
                              "Recording time: 1,25 seconds", "1 active cells"}));
        const DataSet& d = form.state().data;
        QCOMPARE(d.UnitCount, 63);
        // Bins come to 200 per second of recording time, as here 1.25 s gives 250 and in
        // secondImportShowsOnlyTheNewDataSet 0.4 s gives 80.
        QCOMPARE(d.PopBinCount, 250);
        QVERIFY(!d.MulticolumnMode);
        for (const char* name : {"visualizationMenu", "classificationMenu", "conditionedSpikesMenu"})
            QVERIFY2(form.menu(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(form.findChild<QToolButton*>("plotRasterButton")->isVisibleTo(&form));
        QVERIFY(form.findChild<QToolButton*>("clearChartButton")->isVisibleTo(&form));

        QCOMPARE(readFile(exchangeFile("spikes.tvn")),
                 QByteArray("1\r\n63 2  5.00000000000000E-0001  7.50000000000000E-0001 "));
        QCOMPARE(readFile(exchangeFile("stim.tvn")),
                 QByteArray(" 1.00000000000000E+0000  1.00000000000000E+0003\r\n"
                            " 1.25000000000000E+0000  2.00000000000000E+0003\r\n"));

        // The trace steps above the raster: twelve points, ordered by x as the chart holds
        // them, and the raster holds the two spikes of unit 63.
        QCOMPARE(form.chart()->stimulusSeries()->dataCount(), 12);
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), std::size_t(2));
        QCOMPARE(form.chart()->rasterSeries()->rows().front().y, 63.0);

        // The status bar names the time and the unit under the mouse.
        QCOMPARE(form.recordings()->RasterPositionText(0.5, 62.8),
                 QString("0,5000 s, unit 63 (electrode 12.3), 2 spikes"));
        QCOMPARE(form.recordings()->RasterPositionText(1.25, 64.2), QString("1,2500 s"));
        QCOMPARE(form.recordings()->RasterPositionText(0.1, 0.2), QString("0,1000 s"));
    }

    // A second run on the same exchange directory: the window says at start who holds it,
    // opens nothing there while it is held, and works once it is free.
    void aBusyExchangeDirectoryIsSaidAndLeftAlone() {
        // The lock is taken by this test process, so the holder named in the message carries this
        // process's pid.
        ExchangeLock other = ExchangeLock::Acquire(exchange_.path().toStdString(), "quorvex-batch");
        QVERIFY(other.held());
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QString holder = QStringLiteral("is in use by process %1 (quorvex-batch)")
                                   .arg(QCoreApplication::applicationPid());
        QVERIFY(form.loggerLines().join('\n').contains(holder));
        form.show();
        // The message is shown only once the window is shown, so QTRY_COMPARE lets the event loop
        // run until it arrives.
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].contains(holder), qPrintable(dialogs.messages[0]));

        const QByteArray spikesBefore = readFile(exchangeFile("spikes.tvn"));
        // The open is refused before the dialog is asked, so the path queued here stays in
        // openAnswers, as checked below.
        openPairsFile(dialogs, form, input("good.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY(dialogs.messages[1].contains(holder));
        QVERIFY(!form.state().RecordingOpen);
        QCOMPARE(readFile(exchangeFile("spikes.tvn")), spikesBefore);
        QCOMPARE(dialogs.openAnswers.size(), 1); // no file was even asked for

        other.release();
        // The leftover answer is cleared, so the next open reads the path queued with it and not
        // the stale one.
        dialogs.openAnswers.clear();
        openPairsFile(dialogs, form, input("good.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        // The count stays at 2, so an open with the lock released shows no message.
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY(form.state().RecordingOpen);
        QCOMPARE(form.state().data.SpikeCount(63), 2);
    }

    void cancelledOrFailedOpenKeepsTheOpenDataSet() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        openPairsFile(dialogs, form, input("good.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        const QByteArray spikesBefore = readFile(exchangeFile("spikes.tvn"));
        const QByteArray stimBefore = readFile(exchangeFile("stim.tvn"));
        const QStringList logBefore = form.loggerLines();
        const std::size_t pointsBefore = form.chart()->rasterSeries()->pointCount();

        // No answer is queued, so the dialog gives the cancel answer.
        form.action("openPairsElectrodeTimeAction")->trigger(); // the dialog answers "cancel"
        const QString bad = input("bad.txt", "0.5 12.3\n0.7x5 12.3\n");
        openPairsFile(dialogs, form, bad);

        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains("bad.txt"), qPrintable(dialogs.errors[0]));
        QVERIFY2(dialogs.errors[0].contains("line 2"), qPrintable(dialogs.errors[0]));
        QVERIFY2(dialogs.errors[0].contains("0.7x5"), qPrintable(dialogs.errors[0]));
        // Unit count, spikes, log, chart, exchange files and menu state all stay as the first file
        // left them.
        QCOMPARE(form.state().data.UnitCount, 63);
        QCOMPARE(form.state().data.SpikeCount(63), 2);
        QCOMPARE(form.loggerLines(), logBefore);
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), pointsBefore);
        QCOMPARE(readFile(exchangeFile("spikes.tvn")), spikesBefore);
        QCOMPARE(readFile(exchangeFile("stim.tvn")), stimBefore);
        QVERIFY(form.menu("visualizationMenu")->isEnabled());
    }

    void unwritableExchangeFilesStopTheImport() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        openPairsFile(dialogs, form, input("first.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        const QByteArray spikesBefore = readFile(exchangeFile("spikes.tvn"));
        const QStringList logBefore = form.loggerLines();

        // A directory where stim.tvn belongs cannot be written, not even by root.
        QFile::remove(exchangeFile("stim.tvn"));
        // A directory where stim.tvn belongs cannot be opened for writing, so writing stim.tvn
        // fails after spikes.tvn has already been written.
        QVERIFY(QDir(exchange_.path()).mkdir("stim.tvn"));
        openPairsFile(dialogs, form, input("second.txt", "0.2 2.1\n0.4 1000\n"));
        // Removed right after the open, before any check can end the test, since init's
        // QFile::remove cannot remove a directory.
        QVERIFY(QDir(exchange_.path()).rmdir("stim.tvn"));

        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains("stim.tvn"), qPrintable(dialogs.errors[0]));
        QCOMPARE(form.state().data.UnitCount, 63);
        QCOMPARE(form.loggerLines(), logBefore);
        // The raster still holds the first file's two spikes.
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), std::size_t(2));
        // spikes.tvn had already been rewritten for the second file: it is put back.
        QCOMPARE(readFile(exchangeFile("spikes.tvn")), spikesBefore);
    }

    void multicolumnWithoutStimulusWarnsAndLogs() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // The header line u1, u2 gives two units. The value "1,5" uses a comma mark, and no value
        // matches a User Identifier, hence the warning.
        const QString path = input("multi.txt", "u1\tu2\t\r\n0.5\t1,5\t\r\n0.75\t\t\r\n");
        dialogs.openAnswers.enqueue(path);
        form.action("openMulticolumnAction")->trigger();

        QCOMPARE(dialogs.messages,
                 QStringList({"No stimulus information found, please verify the User "
                              "Identifiers in the General Settings panel"}));
        QCOMPARE(form.loggerLines(),
                 QStringList({native(path) + "  opened", "Plotting Raster Plot...",
                              "Line 1 of " + path + " is the header of the columns (\"u1, "
                                                    "u2\"): skipped",
                              "No stimulus information found...",
                              "Please, verify the User Identifiers on the General Settings Panel",
                              "and reload the file if processes to run will require stimulus "
                              "info..."}));
        QVERIFY(form.state().data.MulticolumnMode);
        QCOMPARE(form.state().data.UnitCount, 2);
        // stim.tvn is written but empty when no stimulus was found.
        QCOMPARE(readFile(exchangeFile("stim.tvn")), QByteArray());
    }

    void saveChangesWritesParamFileOrRefuses() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        QTest::mouseClick(form.findChild<QPushButton*>("saveChangesButton"), Qt::LeftButton);
        // The twelve fields as a fresh window writes them: integer fields as they stand, decimal
        // fields in the fixed exponent form. The last two lines are not the texts 1000 and 2000.
        QCOMPARE(readFile(exchangeFile("param.tvn")),
                 QByteArray("10\r\n10\r\n10\r\n10\r\n4\r\n20\r\n"
                            " 1.00000000000000E-0002\r\n 0.00000000000000E+0000\r\n"
                            " 0.00000000000000E+0000\r\n0\r\n 0.00000000000000E+0000\r\n2\r\n"));
        QCOMPARE(form.loggerLines(),
                 QStringList({"Parameters saved at " + native(exchangeFile("param.tvn"))}));
        // Each rejected save below must leave these bytes untouched.
        const QByteArray written = readFile(exchangeFile("param.tvn"));

        struct Case {
            int edit;
            QString text;
            QString info, error;
        };
        const Case cases[] = {
            {7, "0", "Bin \"0.0\" is not allowed", {}},
            {7, "0,00", "Bin \"0.0\" is not allowed", {}},
            // The message names the field, so the user knows which of twelve to mend.
            {1, "abc", {}, "Matlab Figures_X: 'abc' is not a valid integer value"},
            {8, "0.5", {}, "Start Time: '0.5' is not a valid floating point value"},
            {6, "2e3", {}, "Min spks/channel: '2e3' is not a valid integer value"},
        };
        // c.edit counts fields from 1, hence Field(c.edit - 1). The old text is put back after
        // each click, so every case starts from a panel that saves.
        for (const Case& c : cases) {
            dialogs.informations.clear();
            dialogs.errors.clear();
            const QString old = form.settingsPanel()->edit(GeneralSettingsPanel::Field(c.edit - 1))->text();
            form.settingsPanel()->edit(GeneralSettingsPanel::Field(c.edit - 1))->setText(c.text);
            form.findChild<QPushButton*>("saveChangesButton")->click();
            form.settingsPanel()->edit(GeneralSettingsPanel::Field(c.edit - 1))->setText(old);
            // A zero bin is refused through an information. A field that cannot be read is refused
            // through an error, and a dotted "0.5" counts as unreadable.
            QCOMPARE(dialogs.informations, c.info.isEmpty() ? QStringList() : QStringList{c.info});
            QCOMPARE(dialogs.errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
            QCOMPARE(readFile(exchangeFile("param.tvn")), written);
            // The one logger line is from the first save, so no refused save logs anything.
            QCOMPARE(form.loggerLines().size(), 1);
        }
    }

    void saveBeforeAnyImportWritesEmptyFiles() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        form.action("saveAllAction")->trigger();
        QCOMPARE(readFile(exchangeFile("stim.tvn")), QByteArray());
        // With no recording, spikes.tvn and cspikes.tvn each hold a zero count, while stim.tvn is
        // written empty.
        QCOMPARE(readFile(exchangeFile("spikes.tvn")), QByteArray("0\r\n"));
        QCOMPARE(readFile(exchangeFile("cspikes.tvn")), QByteArray("0\r\n"));
        QVERIFY(!QFile::exists(exchangeFile("popspikes.tvn")));
        QCOMPARE(form.loggerLines(),
                 QStringList({"Saving stimulus information at " + native(exchangeFile("stim.tvn")),
                              "Saving spikes matrix at " + native(exchangeFile("spikes.tvn")),
                              // No population response yet: nothing written, nothing logged.
                              "Saving conditioned spikes at cspikes.tvn"}));
    }

    void clearGraphKeepsDataAndRastersRedraws() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // Electrode 1.0 gives one spike and electrode 3.0 gives two, counted as unit 15. The
        // record at 2.0 carries 1000, a stimulus.
        openPairsFile(dialogs, form, input("p.txt", "0.5 1.0\n0.6 3.0\n0.7 3.0\n2.0 1000\n"));
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), std::size_t(3));
        form.action("clearGraphAction")->trigger();
        QCOMPARE(form.chart()->stimulusSeries()->dataCount(), 0);
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), std::size_t(0));
        // Clearing the chart leaves the data set as it was.
        QCOMPARE(form.state().data.SpikeCount(15), 2);
        // The rasters command redraws all three spikes and the stimulus trace from the kept data.
        form.action("rastersAction")->trigger();
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), std::size_t(3));
        QCOMPARE(form.chart()->stimulusSeries()->dataCount(), 8);
        // The two tool buttons clear and redraw as the two actions do.
        form.findChild<QToolButton*>("clearChartButton")->click();
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), std::size_t(0));
        form.findChild<QToolButton*>("plotRasterButton")->click();
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), std::size_t(3));
    }

    void recordsOfElectrodeZeroAreDroppedAndReportedOnce() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // Three records on electrode 0.0 and one on -1.0 are dropped. The record on 1.2 stays and
        // the last record is a stimulus.
        const QString path =
            input("zero.txt", "0.1 0.0\n0.2 0.0\n0.3 1.2\n0.4 -1.0\n0.5 0.0\n0.6 1000\n");
        openPairsFile(dialogs, form, path);
        QCOMPARE(dialogs.total(), 0);
        const QStringList log = form.loggerLines();
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[1], QString("Plotting Raster Plot..."));
        // All four are reported in one line, which names both rejected electrode values.
        QVERIFY2(log[2].startsWith("Dropped 4 "), qPrintable(log[2]));
        QVERIFY2(log[2].contains("0.0") && log[2].contains("-1.0"), qPrintable(log[2]));
        QCOMPARE(log[3], QString("Recording time: 0,6 seconds"));
        QCOMPARE(log[4], QString("1 active cells"));
        // The one kept electrode, 1.2, gives the unit count 7.
        QCOMPARE(form.state().data.UnitCount, 7);
    }

    void firstScreenPointsToTheSamplesUntilARecordingOpens() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QString hint = form.chart()->hintText();
        // The hint names File > Open and the samples folder of the source tree.
        QVERIFY2(hint.contains("File > Open"), qPrintable(hint));
        QVERIFY2(hint.contains(native(QUORVEX_SOURCE_DIR "/data/samples")), qPrintable(hint));
        // A file that cannot be read opens nothing, so the hint stays.
        openPairsFile(dialogs, form, input("bad.txt", "0.5 12.3\n0.75\n"));
        QCOMPARE(dialogs.errors.size(), 1);
        QCOMPARE(form.chart()->hintText(), hint);
        openPairsFile(dialogs, form, input("good.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        QCOMPARE(form.chart()->hintText(), QString());
    }

    void eventLoggerKeepsItsNewestLineInView() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        form.resize(900, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QByteArray many;
        // Forty spike lines, enough to make the logger scroll at this window size.
        for (int i = 1; i <= 40; ++i)
            many += QByteArray::number(i * 0.1) + " 12.3\n";
        for (const char* name : {"first.txt", "second.txt"}) {
            openPairsFile(dialogs, form, input(name, many));
            // The user scrolls back to read the first recording's lines meanwhile.
            form.eventLogger()->verticalScrollBar()->setValue(0);
        }
        openPairsFile(dialogs, form, input("third.txt", many + "9.0 1000\n"));
        // Lets pending scrolling take effect before the bar is read.
        QApplication::processEvents();
        QScrollBar* bar = form.eventLogger()->verticalScrollBar();
        // The bar must have room to move, or value == maximum would prove nothing.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(form.loggerLines().last(), QString("1 active cells"));
    }

    void secondImportShowsOnlyTheNewDataSet() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // The first file sets unit 63 and a recording time of 10.0. The second has only electrode
        // 2.1, unit 11, and ends at 0.4.
        openPairsFile(dialogs, form, input("long.txt", "0.5 12.3\n9.0 12.3\n10.0 1000\n"));
        openPairsFile(dialogs, form, input("short.txt", "0.2 2.1\n0.4 1000\n"));
        const DataSet& d = form.state().data;
        QCOMPARE(d.UnitCount, 11);
        QCOMPARE(d.RecordingTime, 0.4);
        QCOMPARE(d.PopBinCount, 80);
        // Nothing of the first data set is left: unit 63 has no spikes and the raster holds only
        // the new spike.
        QCOMPARE(d.SpikeCount(63), 0);
        QCOMPARE(form.chart()->rasterSeries()->pointCount(), std::size_t(1));
        QVERIFY(form.menu("classificationMenu")->isEnabled());
    }
};

QTEST_MAIN(WorkbenchWindowTest)
#include "WorkbenchWindowTest.moc"
