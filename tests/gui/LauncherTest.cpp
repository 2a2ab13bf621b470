#include "ScriptedDialogs.h"
#include "WorkbenchFixture.h"
#include "MainWindow.h"

#include "AnalysisCommands.h"
#include "AnalysisConsole.h"
#include "GeneralSettingsPanel.h"
#include "HistogramSettingsDialog.h"
#include "MainChart.h"
#include "RecordingCommands.h"
#include "TestFiles.h"
#include "exchange/ExchangeLock.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace quorvex;
using quorvex::testing::readFile;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::writeFile;

namespace {

const QString kSucceeded = "Process run succesfully";
const QString kUnfinishedStart = "Warning: The routine did not finish completely.";

// Message boxes that really are modal, as a user sees them, closed by themselves shortly
// after they open; everything else as scripted.
class ModalDialogs : public ScriptedDialogs {
public:
    QStringList shown;
    void message(QWidget* parent, const QString& text) override {
        shown << text;
        QMessageBox box(QMessageBox::Information, "Quorvex", text, QMessageBox::Ok, parent);
        QTimer::singleShot(200, &box, &QMessageBox::accept);
        box.exec();
    }
};

} // namespace

// The analysis commands end to end: what they check, log and write, the program start in
// the exchange directory, the wait with a live window, and the outcome from the mark.
class LauncherTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    ScriptedDialogs* dialogs_ = nullptr;
    MainWindow* form_ = nullptr;

    void installProgram(const QString& name) {
        QFile::remove(exchangeFile(name));
        QVERIFY(QFile::copy(FAKE_ANALYSIS_PATH, exchangeFile(name)));
        QFile(exchangeFile(name))
            .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void openPairs(const QByteArray& content) {
        openPairsFile(*dialogs_, *form_, input("data.txt", content));
        dialogs_->messages.clear();
    }

    void openWithStimulus() { openPairs("0.5 12.3\n0.75 12.3\n1.0 1000\n1.25 2000\n"); }

    static void setBehaviour(const char* behaviour) {
        qputenv("QUORVEX_FAKE_BEHAVIOUR", behaviour);
    }

    // A program whose wait was given up runs on and marks param.tvn when it ends; it is
    // waited for, or its mark would land in the param.tvn of a later test's run.
    void waitForTheAbandonedProgram() {
        QTRY_VERIFY_WITH_TIMEOUT(readFile(exchangeFile("param.tvn")).endsWith("3.000000"), 15000);
    }

private slots:
    void initTestCase() {
        useWorkbenchEnvironment();
        // As on a machine without a login session: the workbench must give its programs a
        // runtime directory itself.
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void init() {
        for (const QString& f : QDir(exchange_.path()).entryList(QDir::Files))
            QFile::remove(exchangeFile(f));
        dialogs_ = new ScriptedDialogs;
        form_ = new MainWindow(dialogs_);
    }

    void cleanup() {
        delete form_;
        delete dialogs_;
    }

    void outcomeFollowsTheCompletionMark_data() {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("message");
        QTest::newRow("writes the mark") << "mark" << true << kSucceeded;
        QTest::newRow("ends without the mark") << "nomark" << true << kUnfinishedStart;
        QTest::newRow("crashes") << "crash" << true << kUnfinishedStart;
        QTest::newRow("missing") << "mark" << false
                                 << "Error starting Process! Check that the requested routine be at "
                                        + QDir::toNativeSeparators(exchange_.path());
    }

    void outcomeFollowsTheCompletionMark() {
        QFETCH(QString, behaviour);
        QFETCH(bool, installed);
        QFETCH(QString, message);
        openWithStimulus();
        if (installed)
            installProgram("unitclust");
        setBehaviour(behaviour.toLatin1());
        form_->settingsPanel()->edit(GeneralSettingsPanel::Field(9 - 1))->setText("1");
        form_->action("psthAction")->trigger();
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY2(dialogs_->messages[0].startsWith(message), qPrintable(dialogs_->messages[0]));
        QCOMPARE(dialogs_->errors, QStringList());
        if (installed) {
            // No arguments, and the exchange directory as working directory.
            const QByteArray run = readFile(exchangeFile("fake-run.txt"));
            QVERIFY(run.contains("arguments 0\n"));
            // The open file's name, for the figures to say which recording they show.
            QVERIFY2(run.contains("recording data.txt\n"), run.constData());
#ifdef Q_OS_LINUX
            // Huge pages for the program's heap, as the workbench asks glibc for them.
            QVERIFY2(run.contains("tunables glibc.malloc.hugetlb=1\n"), run.constData());
#endif
            QVERIFY2(run.contains("cwd " + QDir(exchange_.path()).canonicalPath().toLocal8Bit()),
                     run.constData());
#ifdef Q_OS_LINUX
            // A runtime directory of its own, private to the user, so Qt in the program has
            // nothing to say about a missing one.
            const QString runtime = exchangeFile(".runtime");
            QVERIFY2(run.contains("runtime-dir " + runtime.toLocal8Bit() + "\n"), run.constData());
            QCOMPARE(QFile::permissions(runtime) &
                         ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
            const QString console = form_->analysis()->console()->text();
            QVERIFY(console.contains("fake analysis diagnostics"));
            QVERIFY(console.contains("fake analysis: " + behaviour));
            QVERIFY2(console.contains(behaviour == "crash" ? "ended, crashed" : "ended, exit status 0"),
                     qPrintable(console));
        }
        QVERIFY(form_->state().CurrentRoutine == Routine::Psth);
        // Every run's outcome goes to the event logger too; a run that did not finish says
        // why, in the box and in the log, from the program's last error line: its own, not
        // the font note Qt printed after it.
        const QString last = form_->loggerLines().last();
        if (!installed)
            QVERIFY2(last.startsWith("unitclust could not be started"), qPrintable(last));
        else if (behaviour == "mark")
            QCOMPARE(last, "unitclust: " + kSucceeded);
        else {
            QVERIFY2(last.startsWith("unitclust did not finish (ended, ") &&
                         last.endsWith("): fake analysis diagnostics"),
                     qPrintable(last));
            QVERIFY2(dialogs_->messages[0].endsWith("\n\nunitclust said: fake analysis diagnostics"),
                     qPrintable(dialogs_->messages[0]));
        }
    }

    // "K-Means Starts" reaches every classification program through its environment and
    // is still set when the workbench starts again.
    void kMeansStartsReachTheProgramAndAreKept() {
        openWithStimulus();
        installProgram("autoclust");
        setBehaviour("mark");
        QSpinBox* starts = form_->findChild<QSpinBox*>("kMeansStartsBox");
        QVERIFY(starts);
        QCOMPARE(starts->value(), 1);
        form_->action("autocorrelationAction")->trigger();
        QVERIFY(readFile(exchangeFile("fake-run.txt")).contains("kmeans-starts 1\n"));

        starts->setValue(10);
        form_->action("autocorrelationAction")->trigger();
        QVERIFY2(readFile(exchangeFile("fake-run.txt")).contains("kmeans-starts 10\n"),
                 readFile(exchangeFile("fake-run.txt")).constData());
        QCOMPARE(dialogs_->messages.last(), kSucceeded);

        cleanup();
        init();
        QCOMPARE(form_->findChild<QSpinBox*>("kMeansStartsBox")->value(), 10);
        form_->findChild<QSpinBox*>("kMeansStartsBox")->setValue(1);
    }

    // "Curve Normalisation" likewise: each entry of the box reaches the program by the name
    // the programs know, and the choice is still made when the workbench starts again.
    void curveNormalisationReachesTheProgramAndIsKept() {
        openWithStimulus();
        installProgram("autoclust");
        setBehaviour("mark");
        QComboBox* box = form_->findChild<QComboBox*>("curveNormalisationBox");
        QVERIFY(box);
        QCOMPARE(box->currentText(), QString("none"));
        const struct {
            const char* text;
            const char* name;
        } entries[] = {{"z-score", "z-score"}, {"area = 1", "area"}, {"none", "none"},
                       {"peak = 1", "peak"}};
        QCOMPARE(box->count(), int(std::size(entries)));
        for (const auto& entry : entries) {
            const int index = box->findText(entry.text);
            QVERIFY2(index >= 0, entry.text);
            box->setCurrentIndex(index);
            form_->action("autocorrelationAction")->trigger();
            const QByteArray run = readFile(exchangeFile("fake-run.txt"));
            QVERIFY2(run.contains(QByteArray("normalisation ") + entry.name + "\n"),
                     run.constData());
            QCOMPARE(dialogs_->messages.last(), kSucceeded);
        }

        form_->findChild<QComboBox*>("curveNormalisationBox")->setCurrentText("area = 1");
        cleanup();
        init();
        box = form_->findChild<QComboBox*>("curveNormalisationBox");
        QCOMPARE(box->currentText(), QString("area = 1"));
        box->setCurrentText("none");
    }

    // "Rate Histograms" has its program now, so the menu shows it; it runs freqclust2.
    void rateHistogramsIsShownAndRunsItsProgram() {
        openWithStimulus();
        installProgram("freqclust2");
        setBehaviour("mark");
        QAction* rate = form_->action("rateHistogramsAction");
        QVERIFY(rate->isVisible());
        rate->trigger();
        QVERIFY(form_->state().CurrentRoutine == Routine::RateHistogram);
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        QVERIFY(QFile::exists(exchangeFile("fake-run.txt")));
    }

    void psthLogsWritesAndStarts() {
        openWithStimulus();
        installProgram("unitclust");
        setBehaviour("mark");
        const int logBefore = form_->loggerLines().size();
        form_->action("psthAction")->trigger();
        QCOMPARE(form_->processListLines(), QStringList()); // stopped before any line
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY(dialogs_->messages[0].startsWith("Stop time must differ from Start time"));
        QVERIFY(form_->editPlotModeEnabled());
        QCOMPARE(form_->loggerLines().mid(logBefore),
                 QStringList{"unitclust was not started: " + dialogs_->messages[0]});
        QVERIFY(!QFile::exists(exchangeFile("param.tvn")));
        QVERIFY(!QFile::exists(exchangeFile("fake-run.txt")));

        dialogs_->messages.clear();
        const int logAfterRefusal = form_->loggerLines().size();
        form_->settingsPanel()->edit(GeneralSettingsPanel::Field(9 - 1))->setText("1,5");
        form_->action("psthAction")->trigger();
        QCOMPARE(form_->processListLines(),
                 QStringList({"", "Process run: PSTH", "Bin size: 0,01 [s]",
                              "Start time: 0,00 [s]", "Stop time: 1,5 [s]"}));
        // The wait line only once the program is about to start.
        QCOMPARE(form_->loggerLines().mid(logAfterRefusal),
                 QStringList(
                     {"Calculating Peristimulus time histograms...",
                      "Parameters saved at " + QDir::toNativeSeparators(exchangeFile("param.tvn")),
                      "Please, wait...", "unitclust: " + kSucceeded}));
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        QVERIFY(readFile(exchangeFile("param.tvn")).endsWith("\r\n3.000000"));
    }

    // A run that does not start ends its log lines with why, never with the wait line of a
    // run in progress; the box says the same. Stop before Start is refused only where the
    // program histograms the window: to ratecurve it means "to the end".
    void aRefusedRunEndsItsLogWithWhy() {
        struct Case {
            const char* name;
            const char* action;
            const char* program; // installed; nullptr: not there
            const char* start;
            const char* stop;
            const char* bin;
            bool withStimulus;
            bool busy; // another run holds the exchange directory
            const char* lastLine;
        };
        const Case cases[] = {
            {"no stimulus", "psthAction", "unitclust", "0,00", "1", "0,01", false, false,
             "unitclust was not started: This routine requires of stimulus information"},
            {"empty window", "psthAction", "unitclust", "0,5", "0,5", "0,01", true, false,
             "unitclust was not started: Stop time must differ from Start time"},
            {"window backwards", "psthAction", "unitclust", "1", "0,5", "0,01", true, false,
             "unitclust was not started: Stop time must be later than Start time"},
            {"stop left at 0", "psthAction", "unitclust", "0,5", "0,00", "0,01", true, false,
             "unitclust was not started: Stop time must be later than Start time"},
            {"bin 0", "columnsAction", "colactivity", "0,00", "0,00", "0,00", true, false,
             "colactivity was not started: Bin \"0.0\" is not allowed"},
            {"bin not a number", "rowsAction", "rowactivity", "0,00", "0,00", "abc", true, false,
             "rowactivity was not started: Bin size: 'abc' is not a valid"},
            {"busy exchange directory", "framesAction", "frameactivity", "0,00", "0,00", "0,01",
             true, true, "frameactivity was not started: "},
            {"program missing", "autocorrelationAction", nullptr, "0,00", "0,00", "0,01", true,
             false, "autoclust could not be started: "},
        };
        for (const Case& c : cases) {
            cleanup();
            init();
            if (c.withStimulus)
                openWithStimulus();
            else
                openPairs("0.5 12.3\n0.75 12.3\n");
            if (c.program) installProgram(c.program);
            setBehaviour("mark");
            GeneralSettingsPanel* panel = form_->settingsPanel();
            panel->edit(GeneralSettingsPanel::StartTime)->setText(c.start);
            panel->edit(GeneralSettingsPanel::StopTime)->setText(c.stop);
            panel->edit(GeneralSettingsPanel::BinSize)->setText(c.bin);
            ExchangeLock other;
            if (c.busy) {
                // Given up by this window, taken by another run before the next one starts.
                delete form_;
                other = ExchangeLock::Acquire(exchange_.path().toStdString(), "quorvex-batch");
                QVERIFY(other.held());
                form_ = new MainWindow(dialogs_);
            }
            dialogs_->messages.clear();
            dialogs_->informations.clear();
            dialogs_->errors.clear();
            form_->action(c.action)->trigger();
            const QString last = form_->loggerLines().last();
            QVERIFY2(last.startsWith(c.lastLine), qPrintable(QString(c.name) + ": " + last));
            QVERIFY2(!form_->loggerLines().contains("Please, wait...") || !c.program,
                     qPrintable(form_->loggerLines().join('\n')));
            // The box told the same reason the log ends with.
            const QStringList boxes =
                dialogs_->messages + dialogs_->informations + dialogs_->errors;
            QCOMPARE(boxes.size(), 1);
            if (c.program) QVERIFY2(last.endsWith(boxes[0]), qPrintable(last + " / " + boxes[0]));
            QVERIFY(!QFile::exists(exchangeFile("fake-run.txt")));
        }
    }

    // Stop at or before Start has a meaning of its own to these programs (the end of the
    // recording, the default end of the curve): the workbench starts them.
    void stopBeforeStartIsNotRefusedWhereItMeansTheEnd() {
        openWithStimulus();
        setBehaviour("mark");
        const struct {
            const char* action;
            const char* program;
            const char* start;
            const char* stop;
        } cases[] = {{"rateVsTimeAction", "ratecurve", "1", "0,00"},
                     {"rateHistogramsAction", "freqclust2", "1", "0,5"}};
        for (const auto& c : cases) {
            installProgram(c.program);
            QFile::remove(exchangeFile("fake-run.txt"));
            dialogs_->messages.clear();
            form_->settingsPanel()->edit(GeneralSettingsPanel::StartTime)->setText(c.start);
            form_->settingsPanel()->edit(GeneralSettingsPanel::StopTime)->setText(c.stop);
            form_->action(c.action)->trigger();
            QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
            QCOMPARE(form_->loggerLines().last(), c.program + (": " + kSucceeded));
            QVERIFY(QFile::exists(exchangeFile("fake-run.txt")));
        }
    }

    void needsStimulusForPsthAndCrosscorrelation() {
        openPairs("0.5 12.3\n0.75 12.3\n");
        form_->settingsPanel()->edit(GeneralSettingsPanel::Field(9 - 1))->setText("1");
        for (const char* name : {"psthAction", "crosscorrelationAction"}) {
            dialogs_->messages.clear();
            form_->action(name)->trigger();
            QCOMPARE(dialogs_->messages.size(), 1);
            QVERIFY(dialogs_->messages[0].startsWith("This routine requires of stimulus"));
            QVERIFY(form_->state().CurrentRoutine == Routine::Frames);
            QVERIFY(!form_->editPlotModeEnabled());
        }
        QVERIFY(!QFile::exists(exchangeFile("param.tvn")));
    }

    void activityCommandsReportSuccessWhenTheyMark() {
        openWithStimulus();
        setBehaviour("mark");
        const std::tuple<const char*, const char*, int, const char*> cases[] = {
            {"framesAction", "frameactivity", 0, "Calculating Frame by Frame Activity..."},
            {"columnsAction", "colactivity", 1, "Calculating Columnar Activity..."},
            {"rowsAction", "rowactivity", 2, "Calculating Row Activity..."}};
        for (const auto& [action, program, index, line] : cases) {
            installProgram(program);
            dialogs_->messages.clear();
            const int before = form_->loggerLines().size();
            form_->action(action)->trigger();
            QVERIFY(form_->state().CurrentRoutine == static_cast<Routine>(index));
            QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
            QVERIFY(form_->loggerLines().mid(before).contains(line));
            QVERIFY(!form_->editPlotModeEnabled());
        }
    }

#ifdef FRAMEACTIVITY_PATH
    // Closing the Frames window, the documented way to stop frameactivity, is a normal end:
    // the real program, its window closed at the second frame the way a user closes it.
    void closingTheFramesWindowIsANormalEnd() {
        openWithStimulus();
        QFile::remove(exchangeFile("frameactivity"));
        QVERIFY(QFile::copy(FRAMEACTIVITY_PATH, exchangeFile("frameactivity")));
        QFile(exchangeFile("frameactivity"))
            .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
        qputenv("QUORVEX_CLOSE_FIGURES_AT_WAIT", "2");
        const auto unset = qScopeGuard([] { qunsetenv("QUORVEX_CLOSE_FIGURES_AT_WAIT"); });
        form_->action("framesAction")->trigger();
        const QString console = form_->analysis()->console()->text();
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        QCOMPARE(form_->loggerLines().last(), "frameactivity: " + kSucceeded);
        QVERIFY2(console.contains("The frames window was closed at bin 2 (bins 1 to 75)"),
                 qPrintable(console));
        QVERIFY2(!console.contains("QStandardPaths"), qPrintable(console));
        QVERIFY(console.contains("--- ended, exit status 0 ---"));
        QVERIFY(readFile(exchangeFile("param.tvn")).endsWith("\r\n3.000000"));
    }
#endif

    void windowStaysAliveAndCommandsAreBlockedDuringTheWait() {
        openWithStimulus();
        installProgram("autoclust");
        setBehaviour("wait:1500");
        bool sawRunning = false, actionsDisabled = false, saveDisabled = false;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            if (form_->analysis()->running()) {
                sawRunning = true;
                actionsDisabled = !form_->action("psthAction")->isEnabled() &&
                                  !form_->action("columnsAction")->isEnabled();
                saveDisabled = !form_->findChild<QPushButton*>("saveChangesButton")->isEnabled() &&
                               !form_->action("saveAllAction")->isEnabled() &&
                               !form_->action("openPairsTimeElectrodeAction")->isEnabled() &&
                               !form_->action("openMulticolumnAction")->isEnabled();
                // Opening a recent recording rewrites the exchange files just the same.
                saveDisabled = saveDisabled && !form_->recentRecordingActions().isEmpty();
                for (QAction* recent : form_->recentRecordingActions())
                    saveDisabled = saveDisabled && !recent->isEnabled();
                // Other commands still work inside the wait.
                form_->action("clearGraphAction")->trigger();
            }
        });
        ticker.start(100);
        QElapsedTimer clock;
        clock.start();
        form_->action("autocorrelationAction")->trigger();
        ticker.stop();
        QVERIFY(clock.elapsed() >= 1400);
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(sawRunning);
        QVERIFY(actionsDisabled);
        QVERIFY(saveDisabled);
        QCOMPARE(form_->chart()->rasterSeries()->pointCount(), std::size_t(0));
        QVERIFY(form_->action("psthAction")->isEnabled());
        QVERIFY(form_->action("openPairsTimeElectrodeAction")->isEnabled());
        QVERIFY(form_->action("saveAllAction")->isEnabled());
        QVERIFY(form_->recentRecordingActions().first()->isEnabled());
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        QCOMPARE(form_->processListLines(),
                 QStringList({"", "Process run: Autocorrelation", "Bin size: 0,01 [s]",
                              "Lag Max: 0"}));
    }

    void closingTheWindowEndsTheWaitAndReports() {
        openWithStimulus();
        installProgram("ratecurve");
        setBehaviour("wait:5000");
        form_->show();
        QTimer::singleShot(300, form_, [this] { form_->close(); });
        QElapsedTimer clock;
        clock.start();
        form_->action("rateVsTimeAction")->trigger();
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY(dialogs_->messages[0].startsWith(kUnfinishedStart));
        waitForTheAbandonedProgram();
    }

    // A hung program is ended from the console: the launcher answers with its warning, the
    // data set is untouched and every command is back.
    void stopButtonEndsAHungProgram() {
        openWithStimulus();
        installProgram("unitclust");
        setBehaviour("wait:30000");
        form_->settingsPanel()->edit(GeneralSettingsPanel::Field(9 - 1))->setText("1");
        const std::vector<double> spikesBefore = form_->state().data.SpikeTimes[63];
        auto* stop = form_->analysis()->console()->findChild<QPushButton*>("stopButton");
        QVERIFY(stop);
        QVERIFY(!stop->isEnabled());
        bool enabledDuringRun = false;
        QTimer::singleShot(500, form_, [&] {
            enabledDuringRun = stop->isEnabled();
            stop->click();
        });
        QElapsedTimer clock;
        clock.start();
        form_->action("psthAction")->trigger();
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(enabledDuringRun);
        QVERIFY(!stop->isEnabled());
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY(dialogs_->messages[0].startsWith(kUnfinishedStart));
        QVERIFY2(form_->loggerLines().last().startsWith("unitclust did not finish (ended, stopped)"),
                 qPrintable(form_->loggerLines().last()));
        // The program's own last line, not the lines Qt printed after it.
        QVERIFY2(dialogs_->messages[0].endsWith("\n\nunitclust said: fake analysis diagnostics"),
                 qPrintable(dialogs_->messages[0]));
        QVERIFY(form_->analysis()->console()->text().contains("--- ended, stopped ---"));
        QCOMPARE(form_->state().data.SpikeTimes[63], spikesBefore);
        for (const char* name : {"psthAction", "columnsAction", "openPairsTimeElectrodeAction",
                                 "saveAllAction"})
            QVERIFY2(form_->action(name)->isEnabled(), name);
        QVERIFY(readFile(exchangeFile("param.tvn")).endsWith("\r\n2\r\n"));
    }

    // Closing the workbench ends only its wait: the program runs to its end and marks
    // param.tvn, though nobody is left to read its output.
    void programOutlivesTheWorkbench() {
        openWithStimulus();
        installProgram("unitclust");
        setBehaviour("wait:1500");
        form_->settingsPanel()->edit(GeneralSettingsPanel::Field(9 - 1))->setText("1");
        form_->show();
        QTimer::singleShot(300, form_, [this] { form_->close(); });
        form_->action("psthAction")->trigger();
        QVERIFY(dialogs_->messages[0].startsWith(kUnfinishedStart)); // not finished yet
        delete form_;
        form_ = nullptr;
        waitForTheAbandonedProgram();
        form_ = new MainWindow(dialogs_); // for cleanup()
    }

    // With the application's own event loop and a real modal outcome box: closing the main
    // window during a run must still end the application once the outcome was shown.
    void closingDuringARunEndsTheApplication() {
        installProgram("rowactivity");
        setBehaviour("wait:5000");
        // One workbench on the exchange directory: the fixture's window gives way.
        delete form_;
        form_ = nullptr;
        ModalDialogs modal;
        auto owner = std::make_unique<MainWindow>(&modal);
        MainWindow* form = owner.get();
        form->show();
        QTimer::singleShot(0, form, [form] { form->action("rowsAction")->trigger(); });
        QTimer::singleShot(400, form, [form] { form->close(); });
        // A timer of this test's own, so that it dies with the test and never ends the wait
        // of a later one.
        bool watchdogFired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&] {
            watchdogFired = true;
            QApplication::exit(2);
        });
        watchdog.start(8000);
        const bool quitOnClose = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(true);
        const int code = QApplication::exec();
        QApplication::setQuitOnLastWindowClosed(quitOnClose);
        QVERIFY(!watchdogFired);
        QCOMPARE(code, 0);
        QCOMPARE(modal.shown.size(), 1);
        QVERIFY(modal.shown[0].startsWith(kUnfinishedStart));
        waitForTheAbandonedProgram();
        form_ = new MainWindow(dialogs_); // for cleanup()
    }

    void histogramDialogSendsItsSettingsAndRestoresThePanel() {
        openWithStimulus();
        installProgram("freqclust");
        setBehaviour("mark");
        form_->settingsPanel()->edit(GeneralSettingsPanel::Field(7 - 1))->setText("0,5");
        form_->action("frequencyHistogramsAction")->trigger();
        QVERIFY(form_->state().CurrentRoutine == Routine::FrequencyHistogram);
        QVERIFY(form_->editPlotModeEnabled());
        HistogramSettingsDialog* dialog = form_->analysis()->histogramSettingsDialog();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Frequency Histogram Settings"));
        // Nothing runs yet: the dialog waits for its settings.
        QCOMPARE(form_->loggerLines().last(), QString("Calculating frequency components..."));

        dialog->stepEdit()->setText("5");
        dialog->minimumEdit()->setText("0");
        dialog->maximumEdit()->setText("100");
        dialog->sendButton()->click();
        QCOMPARE(dialogs_->messages, QStringList{"0 ms Inter Spike Interval is not allowed."});
        QCOMPARE(form_->loggerLines().last(),
                 QString("freqclust was not started: 0 ms Inter Spike Interval is not allowed."));
        QVERIFY(dialog->isVisible());

        dialogs_->messages.clear();
        dialog->minimumEdit()->setText("10");
        dialog->sendButton()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        const QList<QByteArray> lines = readFile(exchangeFile("param.tvn")).split('\n');
        QCOMPARE(lines[6], QByteArray(" 5.00000000000000E+0000\r"));
        QCOMPARE(lines[7], QByteArray(" 1.00000000000000E+0001\r"));
        QCOMPARE(lines[8], QByteArray(" 1.00000000000000E+0002\r"));
        QCOMPARE(form_->processListLines(),
                 QStringList({"", "Process run: Frequency Components Histogram",
                              "Frequency Step: 5 [Hz]", "Start Frequency: 10 [Hz]",
                              "Stop Frequency: 100 [Hz]"}));
        // The user's own bin size and window come back after the run.
        QCOMPARE(form_->settingsPanel()->texts().bin, QString("0,5"));
        QCOMPARE(form_->settingsPanel()->texts().ton, QString("0,00"));
        QCOMPARE(form_->settingsPanel()->texts().toff, QString("0,00"));
    }

    // The dialog is modeless: another analysis chosen while it is open must not take over
    // its "Send".
    void histogramDialogRunsTheAnalysisItWasOpenedFor() {
        openWithStimulus();
        installProgram("intervclust");
        installProgram("ratecurve");
        setBehaviour("mark");
        form_->settingsPanel()->edit(GeneralSettingsPanel::StopTime)->setText("2,5");
        form_->action("isiHistogramsAction")->trigger();
        HistogramSettingsDialog* dialog = form_->analysis()->histogramSettingsDialog();
        QCOMPARE(dialog->windowTitle(), QString("ISI Histogram Settings"));
        form_->action("rateVsTimeAction")->trigger();
        QVERIFY(form_->state().CurrentRoutine == Routine::RateCurve);
        QVERIFY(dialog->isVisible());
        dialogs_->messages.clear();

        dialog->stepEdit()->setText("2");
        dialog->minimumEdit()->setText("1");
        dialog->maximumEdit()->setText("50");
        dialog->sendButton()->click();
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        QVERIFY(form_->state().CurrentRoutine == Routine::IsiHistogram);
        QVERIFY(form_->processListLines().contains("Process run: ISI Histogram"));
        const QString console = form_->analysis()->console()->text();
        const qsizetype lastRun = console.lastIndexOf("ratecurve");
        QVERIFY2(console.lastIndexOf("intervclust") > lastRun, qPrintable(console));
        QCOMPARE(form_->loggerLines().last(), "intervclust: " + kSucceeded);
        QCOMPARE(form_->settingsPanel()->texts().toff, QString("2,5"));
        QCOMPARE(form_->settingsPanel()->texts().bin, QString("0,01"));
    }

    // The dialog offers what was last sent for its kind, the first time 1-unit steps from 1
    // to 100, and still does at the next start.
    void histogramDialogOffersTheValuesLastSentForItsKind() {
        forgetPreferences();
        openWithStimulus();
        installProgram("intervclust");
        setBehaviour("mark");
        HistogramSettingsDialog* dialog = form_->analysis()->histogramSettingsDialog();
        auto shown = [dialog] {
            return QStringList{dialog->stepEdit()->text(), dialog->minimumEdit()->text(),
                               dialog->maximumEdit()->text()};
        };
        for (const char* action : {"isiHistogramsAction", "frequencyHistogramsAction"}) {
            form_->action(action)->trigger();
            QCOMPARE(shown(), QStringList({"1", "1", "100"}));
        }
        form_->action("isiHistogramsAction")->trigger();
        dialog->stepEdit()->setText("0,5");
        dialog->minimumEdit()->setText("2");
        dialog->maximumEdit()->setText("250");
        dialog->sendButton()->click();
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        const QList<QByteArray> lines = readFile(exchangeFile("param.tvn")).split('\n');
        QCOMPARE(lines[6], QByteArray(" 5.00000000000000E-0001\r"));

        form_->action("frequencyHistogramsAction")->trigger();
        QCOMPARE(shown(), QStringList({"1", "1", "100"}));
        // Typed but never sent: the next opening shows what was sent.
        dialog->maximumEdit()->setText("999");
        form_->action("isiHistogramsAction")->trigger();
        QCOMPARE(shown(), QStringList({"0,5", "2", "250"}));
        dialog->close();

        cleanup();
        init();
        form_->action("isiHistogramsAction")->trigger();
        QCOMPARE(form_->analysis()->histogramSettingsDialog()->stepEdit()->text(), QString("0,5"));
        form_->analysis()->histogramSettingsDialog()->close();
    }

    // Cancel, Escape and the close button put the dialog away and start nothing: no program,
    // no param.tvn, no values kept, and Edit Plot Mode back on the analysis asked for before.
    void cancellingTheHistogramDialogStartsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close") << "close";
    }

    void cancellingTheHistogramDialogStartsNothing() {
        QFETCH(QString, how);
        forgetPreferences();
        openWithStimulus();
        installProgram("freqclust");
        installProgram("autoclust");
        setBehaviour("mark");
        form_->action("autocorrelationAction")->trigger();
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        QFile::remove(exchangeFile("fake-run.txt"));
        QFile::remove(exchangeFile("param.tvn"));
        dialogs_->messages.clear();

        form_->action("frequencyHistogramsAction")->trigger();
        HistogramSettingsDialog* dialog = form_->analysis()->histogramSettingsDialog();
        QVERIFY(dialog->isVisible());
        dialog->stepEdit()->setText("5");
        dialog->minimumEdit()->setText("10");
        if (how == "cancel") {
            QCOMPARE(dialog->cancelButton()->text().remove('&'), QString("Cancel"));
            dialog->cancelButton()->click();
        } else if (how == "escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            dialog->close();
        }
        QVERIFY(!dialog->isVisible());
        QVERIFY(!QFile::exists(exchangeFile("fake-run.txt")));
        QVERIFY(!QFile::exists(exchangeFile("param.tvn")));
        QCOMPARE(dialogs_->total(), 0);
        QCOMPARE(form_->loggerLines().last(), QString("Frequency histograms cancelled"));
        QVERIFY(form_->state().CurrentRoutine == Routine::Autocorrelation);
        form_->action("frequencyHistogramsAction")->trigger();
        QCOMPARE(dialog->stepEdit()->text(), QString("1"));
        QCOMPARE(dialog->minimumEdit()->text(), QString("1"));
        dialog->close();
    }

    // A field that is empty or no number is named in the error by its caption; the dialog
    // stays open and nothing runs.
    void aFaultyHistogramFieldIsNamed_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "frequencyHistogramsAction" << QStringList{"1", "", "100"}
                               << "Min Rate [Hz] is empty";
        QTest::newRow("no number") << "isiHistogramsAction" << QStringList{"1", "1", "1OO"}
                                   << "Max ISI [ms]: '1OO' is not a valid floating point value";
        QTest::newRow("max below min") << "isiHistogramsAction" << QStringList{"1", "50", "10"}
                                       << "Max ISI [ms] must be above Min ISI [ms]";
    }

    void aFaultyHistogramFieldIsNamed() {
        QFETCH(QString, action);
        QFETCH(QStringList, texts);
        QFETCH(QString, error);
        openWithStimulus();
        installProgram("freqclust");
        installProgram("intervclust");
        setBehaviour("mark");
        form_->action(action)->trigger();
        HistogramSettingsDialog* dialog = form_->analysis()->histogramSettingsDialog();
        for (int field = 0; field < 3; ++field)
            dialog->edit(field)->setText(texts[field]);
        dialog->sendButton()->click();
        QCOMPARE(dialogs_->errors, QStringList{error});
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFile::exists(exchangeFile("fake-run.txt")));
        QCOMPARE(form_->processListLines(), QStringList());
        dialog->close();
    }

    void isiModeCaptions() {
        openWithStimulus();
        form_->action("isiHistogramsAction")->trigger();
        QVERIFY(form_->state().CurrentRoutine == Routine::IsiHistogram);
        QCOMPARE(form_->analysis()->histogramSettingsDialog()->heading(),
                 QString("Please define this settings for the ISI histograms"));
        QCOMPARE(form_->loggerLines().last(), QString("Calculating ISI histograms..."));
        form_->analysis()->histogramSettingsDialog()->close();
    }
};

QTEST_MAIN(LauncherTest)
#include "LauncherTest.moc"
