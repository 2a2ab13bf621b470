#include "ScriptedDialogs.h"
#include "TForm1.h"
#include "TestFiles.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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
class LauncherTest : public QObject {
    Q_OBJECT

    QTemporaryDir exchange_;
    QTemporaryDir inputs_;
    ScriptedDialogs* dialogs_ = nullptr;
    TForm1* form_ = nullptr;

    QString exchangeFile(const QString& name) const { return exchange_.filePath(name); }

    void installProgram(const QString& name) {
        QFile::remove(exchangeFile(name));
        QVERIFY(QFile::copy(FAKE_ANALYSIS_PATH, exchangeFile(name)));
        QFile(exchangeFile(name))
            .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void openPairs(const QByteArray& content) {
        const QString path = inputs_.filePath("data.txt");
        writeFile(path, content);
        dialogs_->openAnswers.enqueue(path);
        form_->action("TimeElectrode1")->trigger();
        dialogs_->messages.clear();
    }

    void openWithStimulus() { openPairs("0.5 12.3\n0.75 12.3\n1.0 1000\n1.25 2000\n"); }

    static void setBehaviour(const char* behaviour) {
        qputenv("QUORVEX_FAKE_BEHAVIOUR", behaviour);
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        qputenv("QUORVEX_EXCHANGE_DIR", exchange_.path().toLocal8Bit());
    }

    void init() {
        for (const QString& f : QDir(exchange_.path()).entryList(QDir::Files))
            QFile::remove(exchangeFile(f));
        dialogs_ = new ScriptedDialogs;
        form_ = new TForm1(dialogs_);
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
        form_->settingsEdit(9)->setText("1");
        form_->action("PSTH1")->trigger();
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY2(dialogs_->messages[0].startsWith(message), qPrintable(dialogs_->messages[0]));
        QCOMPARE(dialogs_->errors, QStringList());
        if (installed) {
            // No arguments, and the exchange directory as working directory.
            const QByteArray run = readFile(exchangeFile("fake-run.txt"));
            QVERIFY(run.contains("arguments 0\n"));
            QVERIFY2(run.contains("cwd " + QDir(exchange_.path()).canonicalPath().toLocal8Bit()),
                     run.constData());
            const QString console = form_->analysisConsole()->text();
            QVERIFY(console.contains("fake analysis diagnostics"));
            QVERIFY(console.contains("fake analysis: " + behaviour));
            QVERIFY2(console.contains(behaviour == "crash" ? "ended, crashed" : "ended, exit status 0"),
                     qPrintable(console));
        }
        QCOMPARE(form_->state().RoutineIndex, 3);
    }

    void psthLogsWritesAndStarts() {
        openWithStimulus();
        installProgram("unitclust");
        setBehaviour("mark");
        const int logBefore = form_->loggerLines().size();
        form_->action("PSTH1")->trigger();
        QCOMPARE(form_->processListLines(), QStringList()); // stopped before any line
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY(dialogs_->messages[0].startsWith("Stop time must differ from Start time"));
        QVERIFY(form_->editPlotModeEnabled());
        QCOMPARE(form_->loggerLines().size(), logBefore);
        QVERIFY(!QFile::exists(exchangeFile("param.tvn")));
        QVERIFY(!QFile::exists(exchangeFile("fake-run.txt")));

        dialogs_->messages.clear();
        form_->settingsEdit(9)->setText("1,5");
        form_->action("PSTH1")->trigger();
        QCOMPARE(form_->processListLines(),
                 QStringList({"", "Process run: PSTH", "Bin size: 0,01 [s]",
                              "Start time: 0,00 [s]", "Stop time: 1,5 [s]"}));
        QCOMPARE(form_->loggerLines().mid(logBefore),
                 QStringList({"Calculating Peristimulus time histograms...", "Please, wait...",
                              "Parameters saved at " +
                                  QDir::toNativeSeparators(exchangeFile("param.tvn"))}));
        QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
        QVERIFY(readFile(exchangeFile("param.tvn")).endsWith("\r\n3.000000"));
    }

    void needsStimulusForPsthAndCrosscorrelation() {
        openPairs("0.5 12.3\n0.75 12.3\n");
        form_->settingsEdit(9)->setText("1");
        for (const char* name : {"PSTH1", "Crosscorrelationwithstimulus1"}) {
            dialogs_->messages.clear();
            form_->action(name)->trigger();
            QCOMPARE(dialogs_->messages.size(), 1);
            QVERIFY(dialogs_->messages[0].startsWith("This routine requires of stimulus"));
            QCOMPARE(form_->state().RoutineIndex, 0);
            QVERIFY(!form_->editPlotModeEnabled());
        }
        QVERIFY(!QFile::exists(exchangeFile("param.tvn")));
    }

    void refusedBinSizeStopsTheCommand() {
        openWithStimulus();
        installProgram("colactivity");
        setBehaviour("mark");
        form_->settingsEdit(7)->setText("0,00");
        form_->action("Columns1")->trigger();
        QCOMPARE(dialogs_->informations, QStringList{"Bin \"0.0\" is not allowed"});
        QCOMPARE(dialogs_->messages, QStringList());
        QVERIFY(!QFile::exists(exchangeFile("fake-run.txt")));
        QCOMPARE(form_->loggerLines().mid(form_->loggerLines().size() - 2),
                 QStringList({"Calculating Columnar Activity...", "Please, wait..."}));
    }

    void activityCommandsReportSuccessWhenTheyMark() {
        openWithStimulus();
        setBehaviour("mark");
        const std::tuple<const char*, const char*, int, const char*> cases[] = {
            {"Frames1", "frameactivity", 0, "Calculating Frame by Frame Activity..."},
            {"Columns1", "colactivity", 1, "Calculating Columnar Activity..."},
            {"Rows1", "rowactivity", 2, "Calculating Row Activity..."}};
        for (const auto& [action, program, index, line] : cases) {
            installProgram(program);
            dialogs_->messages.clear();
            const int before = form_->loggerLines().size();
            form_->action(action)->trigger();
            QCOMPARE(form_->state().RoutineIndex, index);
            QCOMPARE(dialogs_->messages, QStringList{kSucceeded});
            QVERIFY(form_->loggerLines().mid(before).contains(line));
            QVERIFY(!form_->editPlotModeEnabled());
        }
    }

    void windowStaysAliveAndCommandsAreBlockedDuringTheWait() {
        openWithStimulus();
        installProgram("autoclust");
        setBehaviour("wait:1500");
        bool sawRunning = false, actionsDisabled = false, saveDisabled = false;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            if (form_->routineRunning()) {
                sawRunning = true;
                actionsDisabled = !form_->action("PSTH1")->isEnabled() &&
                                  !form_->action("Columns1")->isEnabled();
                saveDisabled = !form_->findChild<QPushButton*>("BitBtn1")->isEnabled() &&
                               !form_->action("Save1")->isEnabled() &&
                               !form_->action("TimeElectrode1")->isEnabled() &&
                               !form_->action("Multicolumn1")->isEnabled();
                // Other commands still work inside the wait.
                form_->action("ClearGraph1")->trigger();
            }
        });
        ticker.start(100);
        QElapsedTimer clock;
        clock.start();
        form_->action("Autocorrelation1")->trigger();
        ticker.stop();
        QVERIFY(clock.elapsed() >= 1400);
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(sawRunning);
        QVERIFY(actionsDisabled);
        QVERIFY(saveDisabled);
        QCOMPARE(form_->chart()->Series2()->pointCount(), std::size_t(0));
        QVERIFY(form_->action("PSTH1")->isEnabled());
        QVERIFY(form_->action("TimeElectrode1")->isEnabled());
        QVERIFY(form_->action("Save1")->isEnabled());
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
        form_->action("FrequencyvsTime1")->trigger();
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY(dialogs_->messages[0].startsWith(kUnfinishedStart));
    }

    // With the application's own event loop and a real modal outcome box: closing the main
    // window during a run must still end the application once the outcome was shown.
    void closingDuringARunEndsTheApplication() {
        installProgram("rowactivity");
        setBehaviour("wait:5000");
        ModalDialogs modal;
        auto owner = std::make_unique<TForm1>(&modal);
        TForm1* form = owner.get();
        form->show();
        QTimer::singleShot(0, form, [form] { form->action("Rows1")->trigger(); });
        QTimer::singleShot(400, form, [form] { form->close(); });
        bool watchdogFired = false;
        QTimer::singleShot(8000, qApp, [&] {
            watchdogFired = true;
            QApplication::exit(2);
        });
        const bool quitOnClose = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(true);
        const int code = QApplication::exec();
        QApplication::setQuitOnLastWindowClosed(quitOnClose);
        QVERIFY(!watchdogFired);
        QCOMPARE(code, 0);
        QCOMPARE(modal.shown.size(), 1);
        QVERIFY(modal.shown[0].startsWith(kUnfinishedStart));
    }

    void histogramDialogSendsItsSettingsAndRestoresThePanel() {
        openWithStimulus();
        installProgram("freqclust");
        setBehaviour("mark");
        form_->settingsEdit(7)->setText("0,5");
        form_->action("FrequencyHistogram1")->trigger();
        QCOMPARE(form_->state().RoutineIndex, 6);
        QVERIFY(form_->editPlotModeEnabled());
        HistogramSettingsDialog* dialog = form_->histogramSettingsDialog();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->Label1->text(), QString("Rate Step [Hz]:"));
        QCOMPARE(form_->loggerLines().mid(form_->loggerLines().size() - 2),
                 QStringList({"Calculating frequency components...", "Please, wait..."}));

        dialog->Edit1->setText("5");
        dialog->Edit2->setText("0");
        dialog->Edit3->setText("100");
        dialog->BitBtn1->click();
        QCOMPARE(dialogs_->messages, QStringList{"0 ms Inter Spike Interval is not allowed."});
        QVERIFY(dialog->isVisible());

        dialogs_->messages.clear();
        dialog->Edit2->setText("10");
        dialog->BitBtn1->click();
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
        QCOMPARE(form_->settingsEdit(7)->text(), QString("0,01"));
        QCOMPARE(form_->settingsEdit(8)->text(), QString("0,00"));
        QCOMPARE(form_->settingsEdit(9)->text(), QString("0,00"));
    }

    void isiModeCaptions() {
        openWithStimulus();
        form_->action("ISIHistogram1")->trigger();
        QCOMPARE(form_->state().RoutineIndex, 7);
        QCOMPARE(form_->histogramSettingsDialog()->Label2->text(),
                 QString("Please define this settings for the ISI histograms"));
        QCOMPARE(form_->loggerLines().last(), QString("Please, wait..."));
        form_->histogramSettingsDialog()->close();
    }
};

QTEST_MAIN(LauncherTest)
#include "LauncherTest.moc"
