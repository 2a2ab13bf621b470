#include "ChooseVelocitiesDialog.h"
#include "ConditionedSpikesCommands.h"
#include "ConditionedSpikesPanel.h"
#include "MainChart.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WorkbenchState.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvex;
using quorvex::testing::readFile;
using quorvex::testing::ScriptedDialogs;

namespace {

const QString kNeedsStimulus = QStringLiteral(
    "This routine requires of stimulus information for the calculation of the Conditioned "
    "Spikes correlated to Stimulus, please verify the User Identifiers on the General Settings "
    "panel in order to specify stimulus labels and reload the file.");

// The pieces as the main window holds them: chart and panel side by side in one window.
struct Bench {
    ScriptedDialogs dialogs;
    WorkbenchState state;
    QStringList log;
    QWidget window;
    MainChart* chart;
    ConditionedSpikesPanel* panel;
    ConditionedSpikesCommands* commands;

    explicit Bench(bool withStimulus = true) {
        // Units 1-3 fire at 50 Hz with their first spikes 3 and 4 ms apart; unit 4 repeats
        // a time (a zero interval) and then fires at 50 Hz too.
        DataSet& d = state.data;
        d.SpikeTimes[1] = {2.000, 2.020};
        d.SpikeTimes[2] = {2.003, 2.023};
        d.SpikeTimes[3] = {2.004, 2.024};
        d.SpikeTimes[4] = {3.000, 3.000, 3.020};
        d.UnitCount = 4;
        d.PopBinCount = 700;
        if (withStimulus) d.StimTable = {{1.900, 100}, {1.950, 200}};

        chart = new MainChart;
        chart->setMinimumSize(393, 330);
        panel = new ConditionedSpikesPanel(dialogs, [this](const QString& l) { log << l; });
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(chart, 1);
        layout->addWidget(panel);
        commands = new ConditionedSpikesCommands(
            state, dialogs, chart, panel, [this](const QString& l) { log << l; }, &window);
        window.resize(700, 420);
        window.show();
    }

    void chooseVelocities(const QString& max, const QString& min) {
        ChooseVelocitiesDialog* dialog = commands->chooseVelocitiesDialog();
        dialog->maxVelocityEdit()->setText(max);
        dialog->minVelocityEdit()->setText(min);
        dialog->okButton()->click();
    }
};

QString Line(int max, int min, long long correlated, int columns) {
    return QString::fromStdString(ConditionedReportLine(max, min, correlated, columns));
}

} // namespace

class ConditionedSpikesTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

private slots:
    void velocityDialogChecksBothNumbersAndStaysOpenOnBadText() {
        ScriptedDialogs dialogs;
        ChooseVelocitiesDialog dialog(dialogs);
        QCOMPARE(dialog.windowTitle(), QString("Choose Velocities"));
        QVERIFY(dialog.okButton()->isDefault());
        QVERIFY(dialog.maxVelocityEdit()->text().isEmpty());
        QVERIFY(dialog.minVelocityEdit()->text().isEmpty());
        QSignalSpy chosen(&dialog, &ChooseVelocitiesDialog::velocitiesChosen);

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
            QCOMPARE(dialogs.errors.value(dialogs.errors.size() - 1), c.error);
            QVERIFY(dialog.isVisible());
        }
        QCOMPARE(chosen.count(), 0);

        dialog.maxVelocityEdit()->setText(" 60");
        dialog.minVelocityEdit()->setText("-5");
        dialog.okButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].toInt(), 60);
        QCOMPARE(chosen[0][1].toInt(), -5);

        dialog.showCentred();
        dialog.cancelButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(chosen.count(), 1);
    }

    void panelListSaveClearAndClose() {
        ScriptedDialogs dialogs;
        QStringList log;
        ConditionedSpikesPanel panel(dialogs, [&](const QString& l) { log << l; });
        QVERIFY(!panel.isVisible());
        QCOMPARE(panel.lines(), QStringList{"Conditioned Spikes Statistics"});
        panel.appendLines({"", "Velocity        Correlated CS   Channels with CS", "row"});
        QCOMPARE(panel.list()->toPlainText(),
                 QString("Conditioned Spikes Statistics\n\nVelocity        Correlated CS   "
                         "Channels with CS\nrow"));

        // Cancelled: nothing written, nothing logged.
        panel.saveListButton()->click();
        QVERIFY(log.isEmpty());
        const QString saved = scratch_.filePath("list.txt");
        dialogs.saveAnswers.enqueue(saved);
        panel.saveListButton()->click();
        QCOMPARE(readFile(saved), QByteArray("Conditioned Spikes Statistics\n\nVelocity        "
                                             "Correlated CS   Channels with CS\nrow\n"));
        QCOMPARE(log, QStringList{"Conditioned Spikes List has been saved at " +
                                  QDir::toNativeSeparators(saved)});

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

        QVERIFY(!panel.printListButton()->isEnabled());
        QStringList printed;
        QFont printedFont;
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

    void oneWindowListsDrawsAndWidensTheWindow() {
        Bench b;
        QSignalSpy enabled(b.commands, &ConditionedSpikesCommands::oneWindowRequested);
        const int width = b.window.width();
        b.commands->OneWindow();
        QCOMPARE(enabled.count(), 1);
        QVERIFY(b.dialogs.messages.isEmpty());
        QVERIFY(b.commands->chooseVelocitiesDialog()->isVisible());
        QVERIFY(!b.panel->isVisible());

        b.chooseVelocities("51", "49");
        QVERIFY(!b.commands->chooseVelocitiesDialog()->isVisible());
        QCOMPARE(b.log, QStringList({"Conditioned Spikes Analysis...",
                                     "Finding conditioned spikes, please wait..."}));
        QVERIFY(b.panel->isVisible());
        QVERIFY(b.window.width() > width);
        // Unit 4's repeated time is passed over; its next spike is at 50 Hz.
        QCOMPARE(b.panel->lines(), QStringList({"Conditioned Spikes Statistics", "",
                                                "Velocity        Correlated CS   Channels with CS",
                                                Line(51, 49, 1, 4)}));
        QCOMPARE(b.state.ConditionedColumns(), 4);
        QCOMPARE(b.state.ConditionedTimes[4], std::vector<double>{3.000});

        // The conditioned raster: one row per conditioned column, under the stimulus trace
        // at 4 + 40.
        const auto& rows = b.chart->Series2()->rows();
        QCOMPARE(rows.size(), std::size_t(4));
        for (std::size_t k = 0; k < rows.size(); ++k)
            QCOMPARE(rows[k].y, double(k + 1));
        QCOMPARE(b.chart->Series2()->markerStyle(), MarkerStyle::Circle);
        QCOMPARE(b.chart->Series1()->data()->at(0)->value, 44.0);

        // A second window: a new header and line; the dialog keeps what was typed.
        b.commands->OneWindow();
        QCOMPARE(b.commands->chooseVelocitiesDialog()->maxVelocityEdit()->text(), QString("51"));
        b.chooseVelocities("1000", "100");
        QCOMPARE(b.panel->lines().mid(4),
                 QStringList({"", "Velocity        Correlated CS   Channels with CS",
                              Line(1000, 100, 0, 0)}));
        QCOMPARE(b.chart->Series2()->pointCount(), std::size_t(0));

        b.panel->closeWindowButton()->click();
        QCOMPARE(b.window.width(), width);
    }

    void withoutStimulusBothCommandsWarnAndGoOn() {
        Bench b(false);
        b.commands->OneWindow();
        QCOMPARE(b.dialogs.messages, QStringList{kNeedsStimulus});
        b.chooseVelocities("51", "49");
        QCOMPARE(b.panel->lines().last(), Line(51, 49, 0, 4));

        b.commands->SweepWindows();
        QCOMPARE(b.dialogs.messages, QStringList({kNeedsStimulus, kNeedsStimulus}));
        QCOMPARE(b.panel->lines().size(), 4 + 2 + 25);
    }

    void sweepAddsTwentyFiveLinesAndDrawsNothing() {
        Bench b;
        b.commands->SweepWindows();
        QCOMPARE(b.log, QStringList({"Conditioned Spikes Analysis...",
                                     "Sweeping velocities to find conditioned spikes, please "
                                     "wait..."}));
        QVERIFY(b.dialogs.messages.isEmpty());
        const QStringList lines = b.panel->lines();
        QCOMPARE(lines.size(), 1 + 2 + 25);
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines[2], QString("Velocity      Correlated CS   Channels with CS"));
        QCOMPARE(lines[3], Line(20, 0, 0, 0));
        QCOMPARE(lines[4], Line(40, 20, 0, 0));
        QCOMPARE(lines[5], Line(60, 40, 1, 4)); // the 50-Hz spikes
        QVERIFY(lines.last().startsWith("500-480[Hz]"));
        QCOMPARE(b.state.ConditionedColumns(), 0); // the last window, 480-500 Hz
        QCOMPARE(b.chart->Series2()->pointCount(), std::size_t(0));
        QVERIFY(b.chart->Series1()->data()->isEmpty());
    }

    void populationResponsesDrawTheirBinsOverTheTrace() {
        Bench b;
        // Before any pass the conditioned response is all zeros.
        b.commands->CSPopulationResponse();
        QCOMPARE(b.log, QStringList{"Calculating and Plotting Conditioned Spikes Population "
                                    "Response..."});
        QCOMPARE(b.state.PopulationPeak, 0);
        QCOMPARE(*b.state.PopulationCounts, std::vector<int>(700, 0));
        QCOMPARE(b.chart->Series3()->data()->size(), 700);

        b.commands->PopulationResponse();
        QCOMPARE(b.log.last(), QString("Calculating and Plotting Population Response..."));
        // Unit 1's and unit 4's spikes all lie on bin edges.
        std::vector<int> expected(700, 0);
        expected[400] = 2; // 2.000-2.005 s: 2.003, 2.004
        expected[404] = 2; // 2.020-2.025 s: 2.023, 2.024
        QCOMPARE(*b.state.PopulationCounts, expected);
        QCOMPARE(b.state.PopulationPeak, 2);
        const auto* line = b.chart->Series3()->data().data();
        QCOMPARE(line->size(), 700);
        QCOMPARE(line->at(400)->key, 2.0);
        QCOMPARE(line->at(400)->value, 2.0);
        QCOMPARE(b.chart->Series1()->data()->at(0)->value, 2.0); // trace at the peak
        QCOMPARE(b.chart->Series2()->pointCount(), std::size_t(0));
    }
};

QTEST_MAIN(ConditionedSpikesTest)
#include "ConditionedSpikesTest.moc"
