/*
 * Tests the conditioned-spikes features through Qt Test in three layers: the Choose Velocities
 * dialog alone, the Conditioned Spikes panel alone, then a full MainWindow with a small recording
 * open, driven by triggering named menu actions. ScriptedDialogs records every message, error and
 * question the code raises and hands out queued save-file answers, so tests read what a user would
 * have seen. Results are checked in the panel's text lines, the chart's series, the window's
 * WorkbenchState and the .tvn files written to the exchange directory. initTestCase must run
 * first, because it sets the environment variable that points the program at that directory.
 */
#include "ChooseVelocitiesDialog.h"
#include "ConditionedSpikesCommands.h"
#include "ConditionedSpikesPanel.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "ScratchPreferences.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WorkbenchFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvex;
using quorvex::testing::readFile;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::writeFile;

namespace {

// Compared with exact equality in withoutStimulusBothCommandsWarnAndGoOn, so any change to the
// program's wording must be copied here.
const QString kNeedsStimulus = QStringLiteral(
    "This routine requires of stimulus information for the calculation of the Conditioned "
    "Spikes correlated to Stimulus, please verify the User Identifiers on the General Settings "
    "panel in order to specify stimulus labels and reload the file.");

// Units 5-7 (electrode 1, sub-units 0-2) fire at 50 Hz with their first spikes 3 and 4 ms
// apart; unit 8 repeats a time (a zero interval) and then fires at 50 Hz too. The stimulus
// event's first mark is at 1.900 s.
const QByteArray kRecording = "1.900 1000\n1.950 2000\n"
                              "2.000 1.0\n2.003 1.1\n2.004 1.2\n"
                              "2.020 1.0\n2.023 1.1\n2.024 1.2\n"
                              "3.000 1.3\n3.000 1.3\n3.020 1.3\n";

// The main window with a recording open, driven through its menu actions.
struct Workbench {
    // Declared before window on purpose: members are built in declaration order, and window is
    // given &dialogs, so dialogs must already exist when window's constructor runs.
    ScriptedDialogs dialogs;
    MainWindow window{&dialogs};

    // Opens the file through the shared fixture helper, then records how many log lines and
    // messages already exist. newLog and newMessages therefore return only what later actions
    // produced, leaving out the lines written while opening.
    Workbench(const QString& file) {
        quorvex::testing::openPairsFile(dialogs, window, file);
        window.resize(1000, 700);
        window.show();
        logStart = window.loggerLines().size();
        messageStart = dialogs.messages.size();
    }

    ConditionedSpikesPanel* panel() const { return window.conditionedSpikesPanel(); }
    ChooseVelocitiesDialog* dialog() const {
        return window.conditionedSpikes()->chooseVelocitiesDialog();
    }
    MainChart* chart() const { return window.chart(); }
    const WorkbenchState& state() const { return window.state(); }
    // mid(logStart) drops the lines counted at construction. A test that opens another recording
    // keeps the old baseline, so the new recording's opening lines also show up here.
    QStringList newLog() const { return window.loggerLines().mid(logStart); }
    QStringList newMessages() const { return dialogs.messages.mid(messageStart); }
    // Actions are looked up by object name, so each string passed in must match the name
    // MainWindow gives its QAction.
    void trigger(const char* action) { window.action(QString::fromLatin1(action))->trigger(); }

    // Needs oneWindowAction to open the velocity dialog. Max is filled before min, then OK is
    // pressed. If either text is not a valid integer, the dialog stays open and no pass runs (see
    // velocityDialogChecksBothNumbersAndStaysOpenOnBadText).
    void oneWindow(const QString& max, const QString& min) {
        trigger("oneWindowAction");
        dialog()->maxVelocityEdit()->setText(max);
        dialog()->minVelocityEdit()->setText(min);
        dialog()->okButton()->click();
    }

    int logStart = 0;
    int messageStart = 0;
};

// Expected chart title whenever the CS population response is drawn with no pass or sweep run on
// the current recording.
const QString kNoConditionedSpikes =
    "No conditioned spikes: no One Window or Sweep Windows on this recording";
// Pass and sweep headers differ only in the spaces after "Velocity" (8 against 6), so they are
// kept as two exact constants.
const QString kPassColumns = "Velocity        Correlated CS   Channels with CS";
const QString kSweepColumns = "Velocity      Correlated CS   Channels with CS";

// Expected rows come from the same ConditionedReportLine formatter the program uses. Tests
// therefore check the four values, e.g. Line(51, 49, 1, 4) for window 49–51 Hz with 1 correlated
// and 4 columns, rather than the column layout.
QString Line(int max, int min, long long correlated, int columns) {
    return QString::fromStdString(ConditionedReportLine(max, min, correlated, columns));
}

} // namespace

class ConditionedSpikesTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    // Its path is exported in initTestCase; popspikes.tvn and cspikes.tvn are read back from here.
    QTemporaryDir exchange_;
    quorvex::testing::ScratchPreferences preferences_;

    // Every call writes to the same recording.txt, so it overwrites the last file. Expected header
    // lines name "recording.txt".
    QString recording(const QByteArray& text = kRecording) {
        const QString path = scratch_.filePath("recording.txt");
        writeFile(path, text);
        return path;
    }
    QString exchangeFile(const char* name) const {
        return exchange_.filePath(QString::fromLatin1(name));
    }

private slots:
    // QVERIFY returns early on failure, so if the temporary directory could not be made, the
    // variable is never set.
    void initTestCase() {
        QVERIFY(exchange_.isValid());
        qputenv("QUORVEX_EXCHANGE_DIR", exchange_.path().toLocal8Bit());
    }

    void velocityDialogChecksBothNumbersAndStaysOpenOnBadText() {
        ScriptedDialogs dialogs;
        ChooseVelocitiesDialog dialog(dialogs);
        QCOMPARE(dialog.windowTitle(), QString("Choose Velocities"));
        QVERIFY(dialog.okButton()->isDefault());
        QVERIFY(dialog.maxVelocityEdit()->text().isEmpty());
        QVERIFY(dialog.minVelocityEdit()->text().isEmpty());
        QSignalSpy chosen(&dialog, &ChooseVelocitiesDialog::velocitiesChosen);

        // Each refused pair must leave the dialog open and add one error. Only the newest error is
        // read, and the third row shows that max is reported when both fields could fail.
        struct Case {
            QString max, min, error;
        } refused[] = {
            {"", "", "'' is not a valid integer value"},
            {"60", "", "'' is not a valid integer value"},
            {"60,5", "40", "'60,5' is not a valid integer value"},
            {"60", "4O", "'4O' is not a valid integer value"},
        };
        dialog.showCentred();
        for (const Case& c : refused) {
            dialog.maxVelocityEdit()->setText(c.max);
            dialog.minVelocityEdit()->setText(c.min);
            dialog.okButton()->click();
            // value() gives an empty string when no error was recorded, so a missing error fails
            // the comparison instead of indexing out of range.
            QCOMPARE(dialogs.errors.value(dialogs.errors.size() - 1), c.error);
            QVERIFY(dialog.isVisible());
        }
        QCOMPARE(chosen.count(), 0);

        // A leading space and a negative number are accepted: " 60" and "-5" are emitted as 60 and
        // -5. The dialog does not require min to be below max.
        dialog.maxVelocityEdit()->setText(" 60");
        dialog.minVelocityEdit()->setText("-5");
        dialog.okButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].toInt(), 60);
        QCOMPARE(chosen[0][1].toInt(), -5);

        // Cancel hides the dialog without emitting, so the count stays at the single OK above.
        dialog.showCentred();
        dialog.cancelButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(chosen.count(), 1);
    }

    void panelListSaveClearAndClose() {
        ScriptedDialogs dialogs;
        QStringList log;
        // The panel logs through this callback, so the test reads its log lines straight from the
        // list.
        ConditionedSpikesPanel panel(dialogs, [&](const QString& l) { log << l; });
        QVERIFY(!panel.isVisible());
        // A new panel already holds the title line, which Save and Print include.
        QCOMPARE(panel.lines(), QStringList{"Conditioned Spikes Statistics"});
        panel.appendLines({"", "Velocity        Correlated CS   Channels with CS", "row"});
        QCOMPARE(panel.list()->toPlainText(),
                 QString("Conditioned Spikes Statistics\n\nVelocity        Correlated CS   "
                         "Channels with CS\nrow"));

        // Cancelled: nothing written, nothing logged.
        panel.saveListButton()->click();
        // The first click found no queued save answer and counts as a cancelled dialog: no file
        // and no log line.
        QVERIFY(log.isEmpty());
        const QString saved = scratch_.filePath("list.txt");
        dialogs.saveAnswers.enqueue(saved);
        panel.saveListButton()->click();
        // The saved file ends each line, the last included, with a newline.
        QCOMPARE(readFile(saved), QByteArray("Conditioned Spikes Statistics\n\nVelocity        "
                                             "Correlated CS   Channels with CS\nrow\n"));
        QCOMPARE(log, QStringList{"Conditioned Spikes List has been saved at " +
                                  QDir::toNativeSeparators(saved)});

        // The parent directory does not exist, so the write fails. The error must name the native
        // path, and the log stays at one line.
        const QString unwritable = scratch_.filePath("no such directory/list.txt");
        dialogs.saveAnswers.enqueue(unwritable);
        panel.saveListButton()->click();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(QDir::toNativeSeparators(unwritable)),
                 qPrintable(dialogs.errors[0]));
        QCOMPARE(log.size(), 1);

        // Clear List takes the title line too.
        panel.clearListButton()->click();
        QVERIFY(panel.lines().isEmpty());
        QVERIFY(panel.list()->toPlainText().isEmpty());

        // Print is enabled only while the list has lines; Clear above left it empty.
        QVERIFY(!panel.printListButton()->isEnabled());
        QStringList printed;
        QFont printedFont;
        // Replaces real printing so the test captures the lines and font handed to the printer.
        panel.setPrintFunction([&](const QStringList& lines, const QFont& font) {
            printed = lines;
            printedFont = font;
        });
        panel.appendLines({"a", "b"});
        QVERIFY(panel.printListButton()->isEnabled());
        panel.printListButton()->click();
        QCOMPARE(printed, QStringList({"a", "b"}));
        QCOMPARE(printedFont, panel.list()->font());

        panel.show();
        QSignalSpy closed(&panel, &ConditionedSpikesPanel::closed);
        panel.closeWindowButton()->click();
        QVERIFY(!panel.isVisible());
        QCOMPARE(closed.count(), 1);
    }

    // A first pass on the full recording: the list, the conditioned raster and the window widening
    // to show the panel.
    void oneWindowListsDrawsAndWidensTheWindow() {
        Workbench b(recording());
        QAction* csPopulation = b.window.action("csPopulationResponseAction");
        QVERIFY(!csPopulation->isEnabled());
        QVERIFY(!b.panel()->isVisible());
        // Narrow enough for the offscreen screen to leave room for the panel.
        b.window.resize(400, 700);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int width = b.window.width();
        b.trigger("oneWindowAction");
        // Opening the velocity dialog is enough to enable the CS population action, before any OK;
        // populationResponsesDrawAndSaveWritesThem relies on this.
        QVERIFY(csPopulation->isEnabled());
        QVERIFY(b.newMessages().isEmpty());
        QVERIFY(b.dialog()->isVisible());
        QVERIFY(!b.panel()->isVisible());

        b.dialog()->maxVelocityEdit()->setText("51");
        b.dialog()->minVelocityEdit()->setText("49");
        b.dialog()->okButton()->click();
        QVERIFY(!b.dialog()->isVisible());
        QCOMPARE(b.newLog(), QStringList({"Conditioned Spikes Analysis...",
                                          "Finding conditioned spikes, please wait..."}));
        QVERIFY(b.panel()->isVisible());
        QVERIFY(b.window.width() > width);
        // Unit 8's repeated time is passed over; its next spike is at 50 Hz.
        QCOMPARE(b.panel()->lines(),
                 QStringList({"Conditioned Spikes Statistics", "",
                              "Recording recording.txt, One Window 49\u201351 Hz", kPassColumns,
                              Line(51, 49, 1, 4)}));
        QCOMPARE(b.state().ConditionedColumns(), 4);
        QCOMPARE(b.state().ConditionedTimes[4], std::vector<double>{3.000});

        // The conditioned raster: one row per conditioned column, under the stimulus trace,
        // whose lowest point stands one row above the highest row in use (4), not 40 rows up.
        const auto& rows = b.chart()->rasterSeries()->rows();
        QCOMPARE(rows.size(), std::size_t(4));
        for (std::size_t k = 0; k < rows.size(); ++k)
            QCOMPARE(rows[k].y, double(k + 1));
        QCOMPARE(b.chart()->rasterSeries()->markerStyle(), MarkerStyle::Circle);
        // Finds the stimulus trace's lowest value, to check it sits at highestRow + 1 = 5.
        double lowest = 1e300;
        for (auto it = b.chart()->stimulusSeries()->data()->constBegin();
             it != b.chart()->stimulusSeries()->data()->constEnd(); ++it)
            lowest = std::min(lowest, it->value);
        double highestRow = 0;
        for (const RasterRow& row : rows)
            if (!row.x.empty()) highestRow = std::max(highestRow, row.y);
        QCOMPARE(highestRow, 4.0);
        QCOMPARE(lowest, highestRow + 1);
        QCOMPARE(b.chart()->yAxis->label(), QString("Units with conditioned spikes"));
        QCOMPARE(b.chart()->title(), QString("Conditioned spikes of window 49\u201351 Hz"));

        // A second window: a new header and line; the dialog keeps what was typed.
        b.trigger("oneWindowAction");
        // The dialog keeps the last typed values between openings.
        QCOMPARE(b.dialog()->maxVelocityEdit()->text(), QString("51"));
        b.dialog()->maxVelocityEdit()->setText("1000");
        b.dialog()->minVelocityEdit()->setText("100");
        b.dialog()->okButton()->click();
        // mid(5) skips the first block's five lines. No unit fires at 100–1000 Hz, so the new row
        // has no columns and the raster is emptied.
        QCOMPARE(b.panel()->lines().mid(5),
                 QStringList({"", "Recording recording.txt, One Window 100\u20131000 Hz",
                              kPassColumns, Line(1000, 100, 0, 0)}));
        QCOMPARE(b.chart()->rasterSeries()->pointCount(), std::size_t(0));

        b.panel()->closeWindowButton()->click();
        QVERIFY(!b.panel()->isVisible());
        QCOMPARE(b.window.width(), width);
    }

    // Without stimulus lines, each command shows the warning and still runs. The pass finds its 4
    // columns but counts 0 correlated.
    void withoutStimulusBothCommandsWarnAndGoOn() {
        QByteArray noStimulus = kRecording;
        noStimulus.replace("1.900 1000\n1.950 2000\n", "");
        Workbench b(recording(noStimulus));
        b.oneWindow("51", "49");
        QCOMPARE(b.newMessages(), QStringList{kNeedsStimulus});
        QCOMPARE(b.panel()->lines().last(), Line(51, 49, 0, 4));

        b.trigger("sweepWindowsAction");
        QCOMPARE(b.newMessages(), QStringList({kNeedsStimulus, kNeedsStimulus}));
        // 5 lines up to the first pass's row, then a blank line, the recording line and the
        // header, then 25 sweep rows.
        QCOMPARE(b.panel()->lines().size(), 5 + 3 + 25);
    }

    // The sweep covers 0–500 Hz in 20 Hz windows, 500 / 20 = 25 rows. It writes only the list and
    // state, not the chart.
    void sweepAddsTwentyFiveLinesAndLeavesTheChart() {
        Workbench b(recording());
        const std::size_t rasterPoints = b.chart()->rasterSeries()->pointCount();
        b.trigger("sweepWindowsAction");
        // In a fresh window a sweep alone does not enable the CS population action; only
        // oneWindowAction did so above.
        QVERIFY(!b.window.action("csPopulationResponseAction")->isEnabled());
        QCOMPARE(b.newLog(), QStringList({"Conditioned Spikes Analysis...",
                                          "Sweeping velocities to find conditioned spikes, "
                                          "please wait..."}));
        QVERIFY(b.newMessages().isEmpty());
        const QStringList lines = b.panel()->lines();
        QCOMPARE(lines.size(), 1 + 3 + 25);
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines[2], QString("Recording recording.txt, Sweep Windows 0\u2013500 Hz"));
        QCOMPARE(lines[3], kSweepColumns);
        QCOMPARE(lines[4], Line(20, 0, 0, 0));
        QCOMPARE(lines[5], Line(40, 20, 0, 0));
        QCOMPARE(lines[6], Line(60, 40, 1, 4)); // the 50-Hz spikes
        QVERIFY(lines.last().startsWith("500-480[Hz]"));
        // Conditioned state reflects the last swept window, which finds nothing.
        QCOMPARE(b.state().ConditionedColumns(), 0); // the last window, 480-500 Hz
        // The recording's raster stays as it was.
        QCOMPARE(b.chart()->rasterSeries()->pointCount(), rasterPoints);
        QCOMPARE(b.chart()->rasterSeries()->markerStyle(), MarkerStyle::Dot);
    }

    // The population uses 5 ms bins. The last spike at 3.020 s gives 3.020 / 0.005 = 604 bins, and
    // 2.000 s falls in bin 400.
    void populationResponsesDrawAndSaveWritesThem() {
        Workbench b(recording());
        QCOMPARE(b.state().data.PopBinCount, 604);
        // Before any pass the conditioned response is all zeros.
        b.trigger("oneWindowAction");
        b.dialog()->cancelButton()->click();
        b.trigger("csPopulationResponseAction");
        QCOMPARE(b.newLog(), QStringList{"Calculating and Plotting Conditioned Spikes "
                                         "Population Response..."});
        QVERIFY(b.state().Population.has_value());
        QCOMPARE(b.state().Population->peak, 0);
        QCOMPARE(b.state().Population->bins, std::vector<int>(604, 0));
        QCOMPARE(b.chart()->populationSeries()->data()->size(), 604);
        QCOMPARE(b.chart()->title(), kNoConditionedSpikes);

        b.trigger("populationResponseAction");
        QCOMPARE(b.newLog().last(), QString("Calculating and Plotting Population Response..."));
        // Unit 5's and unit 8's spikes all lie on bin edges.
        std::vector<int> expected(604, 0);
        expected[400] = 2; // 2.000-2.005 s: 2.003, 2.004
        expected[404] = 2; // 2.020-2.025 s: 2.023, 2.024
        QCOMPARE(b.state().Population->bins, expected);
        QCOMPARE(b.state().Population->peak, 2);
        const auto line = b.chart()->populationSeries()->data();
        QCOMPARE(line->size(), 604);
        QCOMPARE(line->at(400)->key, 2.0);
        QCOMPARE(line->at(400)->value, 2.0);
        // The stimulus trace is redrawn at the curve's peak height, 2.
        QCOMPARE(b.chart()->stimulusSeries()->data()->at(0)->value, 2.0); // trace at the peak
        QCOMPARE(b.chart()->rasterSeries()->pointCount(), std::size_t(0));
        QCOMPARE(b.chart()->yAxis->label(), QString("Spikes per 5 ms"));
        QCOMPARE(b.chart()->title(), QString("All spikes of recording.txt"));
        // Going back to the rasters restores the raster axis label and clears the title.
        b.trigger("rastersAction");
        QCOMPARE(b.chart()->yAxis->label(), QString("Unit"));
        QCOMPARE(b.chart()->title(), QString());

        // File > "Save  ": the curve last drawn and the conditioned spikes of the last pass.
        b.oneWindow("51", "49");
        b.trigger("saveAllAction");
        QByteArray pop;
        // popspikes.tvn holds one bin count per line, ending in CRLF, for all 604 bins.
        for (int count : expected)
            pop += QByteArray::number(count) + "\r\n";
        QCOMPARE(readFile(exchangeFile("popspikes.tvn")), pop);
        // cspikes.tvn starts with the column count 4. For each conditioned column it lists the
        // number, a 1 and the time in a fixed exponent format, matching the times of the pass at
        // 49–51 Hz.
        QCOMPARE(readFile(exchangeFile("cspikes.tvn")),
                 QByteArray("4\r\n1 1  2.00000000000000E+0000 2 1  2.00300000000000E+0000 "
                            "3 1  2.00400000000000E+0000 4 1  3.00000000000000E+0000 "));
        QVERIFY(b.newLog().contains("Saving conditioned spikes at cspikes.tvn"));
    }

    // The list keeps the blocks of every recording, and each pass and sweep begins with the
    // line naming its recording's file (and the window of a pass), so the saved list tells
    // them apart. The CS population response names the window whose spikes it counts: the
    // recording's own last pass or sweep window, none just after opening.
    void everyBlockNamesItsRecordingAndTheChartItsWindow() {
        // Two files with the same content, so only the file names tell the blocks apart.
        const QString first = scratch_.filePath("first.txt");
        const QString second = scratch_.filePath("second.txt");
        writeFile(first, kRecording);
        writeFile(second, kRecording);
        Workbench b(first);
        b.oneWindow("51", "49");
        b.trigger("csPopulationResponseAction");
        QCOMPARE(b.chart()->title(), QString("Conditioned spikes of window 49\u201351 Hz"));
        QCOMPARE(b.state().Population->peak, 2);
        b.trigger("sweepWindowsAction");
        b.trigger("csPopulationResponseAction");
        QCOMPARE(b.chart()->title(), QString("Conditioned spikes of window 480\u2013500 Hz"));

        // Opening a second recording in the same window keeps the panel's earlier blocks but
        // starts the CS response afresh.
        quorvex::testing::openPairsFile(b.dialogs, b.window, second);
        QCOMPARE(b.dialogs.errors, QStringList());
        b.trigger("csPopulationResponseAction");
        QCOMPARE(b.chart()->title(), kNoConditionedSpikes);
        QCOMPARE(b.state().Population->peak, 0);
        b.oneWindow("60", "40");

        const QString saved = scratch_.filePath("mixed.txt");
        b.dialogs.saveAnswers.enqueue(saved);
        b.panel()->saveListButton()->click();
        const QStringList lines = QString::fromUtf8(readFile(saved)).split('\n');
        QStringList blockStarts;
        // A block starts on the line after a blank one. Starting at 1 skips the title, and
        // stopping before the last line keeps lines[i + 1] in range.
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            if (lines[i].isEmpty()) blockStarts << lines[i + 1];
        QCOMPARE(blockStarts, QStringList({"Recording first.txt, One Window 49\u201351 Hz",
                                           "Recording first.txt, Sweep Windows 0\u2013500 Hz",
                                           "Recording second.txt, One Window 40\u201360 Hz"}));
        // The trailing "" comes from the file's final newline, split into an empty last element.
        QCOMPARE(lines.mid(lines.size() - 4),
                 QStringList({"Recording second.txt, One Window 40\u201360 Hz", kPassColumns,
                              Line(60, 40, 1, 4), ""}));
    }

    // With no default printer, Print asks for a PDF path, answered here from the save queue.
    void printListGoesToThePrinterOrAPdf() {
        Workbench b(recording());
        b.oneWindow("51", "49");
        QVERIFY(b.panel()->printListButton()->isEnabled());
        // This machine has no default printer: the list goes into the PDF the user names.
        const QString pdf = scratch_.filePath("list.pdf");
        b.dialogs.saveAnswers.enqueue(pdf);
        b.panel()->printListButton()->click();
        // On failure, prints any recorded errors to show why no PDF was written.
        QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(b.dialogs.errors.join("; ")));
        QCOMPARE(b.newMessages().last(), "1 page saved as PDF " + QDir::toNativeSeparators(pdf));
        QCOMPARE(b.newLog().last(), "Printed pages saved at " + QDir::toNativeSeparators(pdf));
    }

    // Last time 0.003 s is shorter than one 5 ms bin, so the curve has no bins and popspikes.tvn
    // is written empty.
    void aRecordingShorterThanOneBinGivesAnEmptyCurve() {
        Workbench b(recording("0.001 1.0\n0.002 1.0\n0.003 1000\n"));
        QCOMPARE(b.state().data.PopBinCount, 0);
        b.trigger("populationResponseAction");
        QVERIFY(b.state().Population.has_value());
        QCOMPARE(b.state().Population->peak, 0);
        QVERIFY(b.state().Population->bins.empty());
        QVERIFY(b.chart()->populationSeries()->data()->isEmpty());
        b.trigger("saveAllAction");
        QCOMPARE(readFile(exchangeFile("popspikes.tvn")), QByteArray());
    }
};

// Builds the application and runs every private slot in order. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ConditionedSpikesTest)
#include "ConditionedSpikesTest.moc"
