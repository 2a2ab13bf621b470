/*
 * Carries out the analysis menu commands. Each run method sets ctx_.state.CurrentRoutine, may
 * check the stimulus records and the Start/Stop window, appends an entry to the process list, and
 * then calls writeParamsAndRun. That writes param.tvn through WriteParamFile and only on success
 * calls RunRoutine, which starts the routine's program through AnalysisLauncher. RunRoutine blocks
 * in the launcher's wait while the console shows the program's output. The histogram commands open
 * a settings dialog instead: its send handler checks the numbers, lends them to the panel for the
 * run and then puts the panel's own texts back. runningChanged brackets every wait, and refusals
 * and outcomes reach both the user dialogs and the event log.
 */
#include "AnalysisCommands.h"

#include "AnalysisConsole.h"
#include "AnalysisLauncher.h"
#include "EventLogger.h"
#include "ExchangeClaim.h"
#include "ExchangePaths.h"
#include "GeneralSettingsPanel.h"
#include "HistogramSettings.h"
#include "HistogramSettingsDialog.h"
#include "KmeansStartsSetting.h"
#include "ProcessList.h"
#include "AnalysisRun.h"
#include "exchange/RoutineTable.h"
#include "UserDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace quorvex {

namespace {

// Logged just before each program starts.
const QString kWaitLine = QStringLiteral("Please, wait...");
const QString kNeedsStimulus = QStringLiteral(
    "This routine requires of stimulus information, please verify the User Identifiers on the "
    "General Settings panel in order to specify stimulus labels and reload the file.");
const QString kEmptyWindow = QStringLiteral(
    "Stop time must differ from Start time, since these will define the window for the PSTH. "
    "Please verify the times on the General Settings panel.");
const QString kReversedWindow = QStringLiteral(
    "Stop time must be later than Start time, since these will define the window for the PSTH. "
    "Please verify the times on the General Settings panel.");
const QString kRunSucceeded = QStringLiteral("Process run succesfully");
const QString kRunUnfinished = QStringLiteral(
    "Warning: The routine did not finish completely. The clustering might not be completed. "
    "Check your Electrode and Matlab figures layout on the General Settings Panel. There can be "
    "a conflict among the amount of cells entered and the amount of cells expected. Try with a "
    "combination such that (Electrode_X * Electrode_Y) < (total number of cells). Change "
    "Matlab_Figure_X and Matlab_Figure_Y accordingly");

// The process list's entry for a run over a time window, and for a correlation run.
QStringList windowRunLines(const QString& title, const SettingsTexts& t) {
    // The leading empty line separates one run from the next in the process list. Values are the
    // panel's raw texts, shown as typed.
    return {QString(), QStringLiteral("Process run: ") + title,
            QStringLiteral("Bin size: ") + t.bin + QStringLiteral(" [s]"),
            QStringLiteral("Start time: ") + t.ton + QStringLiteral(" [s]"),
            QStringLiteral("Stop time: ") + t.toff + QStringLiteral(" [s]")};
}

// Same layout as windowRunLines, but with the lag maximum instead of the time window; used by both
// correlation commands.
QStringList lagRunLines(const QString& title, const SettingsTexts& t) {
    return {QString(), QStringLiteral("Process run: ") + title,
            QStringLiteral("Bin size: ") + t.bin + QStringLiteral(" [s]"),
            QStringLiteral("Lag Max: ") + t.lagMax};
}

} // namespace

AnalysisCommands::AnalysisCommands(WorkbenchContext& context, QObject* parent)
    : QObject(parent), ctx_(context) {
    // The launcher belongs to this object. The console and the dialog take the main window as
    // parent, so they are destroyed with it.
    launcher_ = new AnalysisLauncher(this);
    console_ = new AnalysisConsole(ctx_.window);
    connect(launcher_, &AnalysisLauncher::standardOutput, console_, &AnalysisConsole::appendOutput);
    connect(launcher_, &AnalysisLauncher::standardError, console_, &AnalysisConsole::appendError);
    // Stop reaches the launcher, which kills the program; the wait then ends as an ordinary Ended
    // run reported as stopped.
    connect(console_, &AnalysisConsole::stopRequested, launcher_, &AnalysisLauncher::stop);
    // The program's last error line is what the user needs when a run did not finish.
    connect(launcher_, &AnalysisLauncher::standardError, this,
            [this](const QString& text) { errorOutput_ += text; });
    histogramDialog_ = new HistogramSettingsDialog(ctx_.window);
    connect(histogramDialog_, &HistogramSettingsDialog::opened, this,
            &AnalysisCommands::onHistogramDialogOpened);
    connect(histogramDialog_, &HistogramSettingsDialog::sendClicked, this,
            &AnalysisCommands::onHistogramSettingsSent);
    connect(histogramDialog_, &HistogramSettingsDialog::cancelled, this,
            &AnalysisCommands::onHistogramDialogCancelled);
    // The wait runs a nested event loop, so the windows stay live during a run. While a run is on,
    // the dialog's Send is disabled so no second run can start from it, Stop is enabled, and
    // settings cannot be saved.
    connect(this, &AnalysisCommands::runningChanged, this, [this](bool running) {
        histogramDialog_->sendButton()->setEnabled(!running);
        console_->setRunning(running);
        ctx_.settings->setSaveEnabled(!running);
    });
}

AnalysisCommands::~AnalysisCommands() = default;

// True only while the launcher is inside its wait loop.
bool AnalysisCommands::running() const {
    return launcher_->isRunning();
}

void AnalysisCommands::log(const QString& line) {
    ctx_.eventLog->appendLine(line);
}

// Produces lines such as "<program> was not started: <reason>".
void AnalysisCommands::logRefusal(Routine routine, const QString& why) {
    // The log's last word on a run that never started is why, not the wait line of a run.
    log(QString::fromLatin1(RoutineAt(routine).program) + QStringLiteral(" was not started: ") +
        why);
}

// MissesStimulus looks at the loaded data. On a refusal the user gets a message box and the log
// gets the same text.
bool AnalysisCommands::stimulusReadyFor(Routine routine) {
    // The same check decides for the batch command, so both refuse the same runs.
    if (!MissesStimulus(routine, ctx_.state.data)) return true;
    ctx_.dialogs.message(ctx_.window, kNeedsStimulus);
    logRefusal(routine, kNeedsStimulus);
    return false;
}

// The reads short-circuit: Stop is parsed first, and if it fails Start is not parsed, so the
// message shown is about Stop.
bool AnalysisCommands::windowReadyFor(Routine routine) {
    const SettingsTexts t = ctx_.settings->texts();
    double start = 0.0, stop = 0.0;
    QString message;
    const QLocale locale = ctx_.window->locale();
    if (!ToReal(t.toff, locale, &stop, &message) || !ToReal(t.ton, locale, &start, &message)) {
        ctx_.dialogs.error(ctx_.window, message);
        logRefusal(routine, message);
        return false;
    }
    // The same checks decide for the batch command, so both refuse the same runs.
    const QString* why = WindowIsEmpty(routine, start, stop)      ? &kEmptyWindow
                         : WindowIsReversed(routine, start, stop) ? &kReversedWindow
                                                                  : nullptr;
    // The empty check comes before the reversed one. With start 0.5 and stop 0.5 the message is
    // kEmptyWindow, with start 1 and stop 0.5 it is kReversedWindow, and where neither check finds
    // a fault the run goes on.
    if (!why) return true;
    ctx_.dialogs.message(ctx_.window, *why);
    logRefusal(routine, *why);
    return false;
}

// The order is fixed: claim the exchange, convert the panel texts, then write the file. The
// refused lambda stores the reason and returns false. A failed claim passes its reason back
// without a dialog from this method.
bool AnalysisCommands::WriteParamFile(QString* why) {
    QString refusal;
    const auto refused = [&](const QString& text) {
        if (why) *why = text;
        return false;
    };
    if (!ctx_.exchange->claim(&refusal)) return refused(refusal);
    const SettingsConversion converted = ConvertSettings(
        ctx_.settings->texts(), ctx_.state.data.MulticolumnMode, ctx_.window->locale());
    switch (converted.status) {
    // A zero bin is reported as information rather than as an error.
    case SettingsConversion::Status::ZeroBin: {
        const QString text = QStringLiteral("Bin \"0.0\" is not allowed");
        ctx_.dialogs.information(ctx_.window, text);
        return refused(text);
    }
    case SettingsConversion::Status::InvalidNumber:
        ctx_.dialogs.error(ctx_.window, converted.message);
        return refused(converted.message);
    case SettingsConversion::Status::Ok:
        break;
    }
    const QString path = ExchangePath(QStringLiteral("param.tvn"));
    std::string error;
    // The namespace qualifier reaches the free writer function rather than this member of the same
    // name.
    if (!quorvex::WriteParamFile(path.toStdString(), converted.params, &error)) {
        ctx_.dialogs.error(ctx_.window, QString::fromStdString(error));
        return refused(QString::fromStdString(error));
    }
    // Params is replaced only once the file is on disk, so the state matches what the program will
    // read.
    ctx_.state.Params = converted.params;
    log(QStringLiteral("Parameters saved at ") + DisplayPath(path));
    return true;
}

// The refusal is logged under the current routine, so callers must set CurrentRoutine before
// calling.
void AnalysisCommands::writeParamsAndRun() {
    QString why;
    if (WriteParamFile(&why))
        RunRoutine();
    else
        logRefusal(ctx_.state.CurrentRoutine, why);
}

void AnalysisCommands::RunRoutine() {
    // Closing the main window during the wait cancels the application's own quit while the
    // outcome box is up, so the quit is asked for again once the outcome has been reported.
    const auto quitIfClosing = qScopeGuard([this] {
        if (closingDuringRun_)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    // The routine is copied because during the wait the user can pick other commands that change
    // CurrentRoutine. Opening a histogram dialog, for example, changes it even while a run is on,
    // so the signals and messages must use this copy.
    const Routine routine = ctx_.state.CurrentRoutine;
    const QString name = QString::fromLatin1(RoutineAt(routine).program);
    const QString program = ProgramPath(name);
    console_->beginRun(QDir::toNativeSeparators(program));
    // Clearing it means ProgramErrorLine searches only this run's error stream.
    errorOutput_.clear();
    // The console opens by itself on the first run; later the user decides, except when a
    // run goes wrong and its output tells why.
    if (!consoleShown_) {
        console_->show();
        consoleShown_ = true;
    }
    // While closing, the console was already closed by endWaitForClose and is not reopened.
    auto showConsole = [this] {
        if (!closingDuringRun_) console_->show();
    };

    log(kWaitLine);
    emit runningChanged(true);
    const AnalysisLauncher::Result result =
        launcher_->run(program, ExchangeDirectory(),
                       RunEnvironment(ExchangeDirectory(), ctx_.settings->kMeansStarts(),
                                      ctx_.settings->curveNormalisation(),
                                      QString::fromStdString(ctx_.state.RecordingPath)));
    emit runningChanged(false);
    // programRan is emitted for Ended and WaitCancelled alike; a program that never started gets
    // no signal.
    if (result != AnalysisLauncher::Result::FailedToStart) emit programRan(routine);

    if (result == AnalysisLauncher::Result::FailedToStart) {
        console_->endRun(QStringLiteral("could not start: ") + launcher_->startError());
        showConsole();
        log(name + QStringLiteral(" could not be started: ") + launcher_->startError());
        ctx_.dialogs.message(ctx_.window,
                             QStringLiteral("Error starting Process! Check that the requested "
                                            "routine be at ") +
                                 DisplayPath(ExchangeDirectory()));
        return;
    }
    // A cancelled wait leaves the end description empty because the program may still be running,
    // so a fixed phrase stands in for it.
    const QString ending = result == AnalysisLauncher::Result::WaitCancelled
                               ? QStringLiteral("no longer waited for")
                               : QStringLiteral("ended, ") + launcher_->endDescription();
    console_->endRun(ending);
    // The verdict combines the completion mark read from param.tvn with the exit code. The exit
    // code is empty after a stop, a crash or a cancelled wait. A mark that cannot be read is shown
    // as an error, with the console opened.
    const RunVerdict verdict = JudgeRun(ExchangePath(QStringLiteral("param.tvn")).toStdString(),
                                        launcher_->exitCode());
    if (!verdict.mark) {
        const QString error = QString::fromStdString(verdict.markError);
        showConsole();
        log(name + QStringLiteral(": ") + error);
        ctx_.dialogs.error(ctx_.window, error);
        return;
    }
    // programFinished is emitted before the message box, so listeners update before the user
    // dismisses it.
    if (verdict.finished) {
        log(name + QStringLiteral(": ") + kRunSucceeded);
        emit programFinished(routine);
        ctx_.dialogs.message(ctx_.window, kRunSucceeded);
        return;
    }
    showConsole();
    QString logLine = name + QStringLiteral(" did not finish (") + ending + QLatin1Char(')');
    QString text = kRunUnfinished;
    // When no error line is found, the user sees only the general warning.
    const QString errorLine = ProgramErrorLine(errorOutput_, name);
    if (!errorLine.isEmpty()) {
        logLine += QStringLiteral(": ") + errorLine;
        text += QStringLiteral("\n\n") + name + QStringLiteral(" said: ") + errorLine;
    }
    log(logLine);
    ctx_.dialogs.message(ctx_.window, text);
}

// Exiting the wait loop makes run() return WaitCancelled, so RunRoutine still reports the outcome,
// and the flag makes its guard ask for the quit again. The program itself is not stopped.
void AnalysisCommands::endWaitForClose() {
    if (launcher_->isRunning()) {
        closingDuringRun_ = true;
        launcher_->cancelWait();
    }
    console_->close();
    histogramDialog_->close();
}

// Unlike the other commands, the progress line is logged only after param.tvn was written.
void AnalysisCommands::runFrames() {
    ctx_.state.CurrentRoutine = Routine::Frames;
    QString why;
    if (!WriteParamFile(&why)) {
        logRefusal(Routine::Frames, why);
        return;
    }
    log(QStringLiteral("Calculating Frame by Frame Activity..."));
    RunRoutine();
}

void AnalysisCommands::runColumns() {
    ctx_.state.CurrentRoutine = Routine::Columns;
    log(QStringLiteral("Calculating Columnar Activity..."));
    writeParamsAndRun();
}

void AnalysisCommands::runRows() {
    ctx_.state.CurrentRoutine = Routine::Rows;
    log(QStringLiteral("Calculating Row Activity..."));
    writeParamsAndRun();
}

// The stimulus check comes before CurrentRoutine is set, so that refusal leaves the routine
// unchanged. A window refusal comes after it is set and leaves CurrentRoutine at Psth.
void AnalysisCommands::runPsth() {
    if (!stimulusReadyFor(Routine::Psth)) return;
    emit classificationStarted();
    ctx_.state.CurrentRoutine = Routine::Psth;
    if (!windowReadyFor(Routine::Psth)) return;
    ctx_.processList->appendLines(windowRunLines(QStringLiteral("PSTH"), ctx_.settings->texts()));
    log(QStringLiteral("Calculating Peristimulus time histograms..."));
    writeParamsAndRun();
}

// No stimulus check here, unlike the crosscorrelation command.
void AnalysisCommands::runAutocorrelation() {
    emit classificationStarted();
    ctx_.state.CurrentRoutine = Routine::Autocorrelation;
    const SettingsTexts t = ctx_.settings->texts();
    ctx_.processList->appendLines(lagRunLines(QStringLiteral("Autocorrelation"), t));
    log(QStringLiteral("Calculating autocorrelograms..."));
    writeParamsAndRun();
}

void AnalysisCommands::runCrosscorrelation() {
    if (!stimulusReadyFor(Routine::StimulusCorrelation)) return;
    emit classificationStarted();
    ctx_.state.CurrentRoutine = Routine::StimulusCorrelation;
    const SettingsTexts t = ctx_.settings->texts();
    ctx_.processList->appendLines(lagRunLines(QStringLiteral("Crosscorrelation"), t));
    log(QStringLiteral("Calculating crosscorrelograms..."));
    writeParamsAndRun();
}

void AnalysisCommands::openFrequencyHistogramSettings() {
    openHistogramSettings(Routine::FrequencyHistogram);
}

void AnalysisCommands::openIsiHistogramSettings() {
    openHistogramSettings(Routine::IsiHistogram);
}

void AnalysisCommands::openHistogramSettings(Routine routine) {
    emit classificationStarted();
    // The routine is saved only while the dialog is hidden. Suppose the current routine is Rows
    // and the user opens Frequency, then ISI while the dialog is still up: the saved routine stays
    // Rows, and cancelling restores Rows.
    if (!histogramDialog_->isVisible()) routineBeforeDialog_ = ctx_.state.CurrentRoutine;
    ctx_.state.CurrentRoutine = routine;
    // Any routine other than FrequencyHistogram gets the ISI settings.
    const HistogramKind kind =
        routine == Routine::FrequencyHistogram ? HistogramKind::Frequency : HistogramKind::Isi;
    histogramDialog_->openFor(routine,
                              HistogramTexts(LoadHistogramSettings(kind), ctx_.window->locale()));
}

void AnalysisCommands::runRateVsTime() {
    emit classificationStarted();
    ctx_.state.CurrentRoutine = Routine::RateCurve;
    const SettingsTexts t = ctx_.settings->texts();
    ctx_.processList->appendLines(windowRunLines(QStringLiteral("Rate vs Time"), t));
    log(QStringLiteral("Calculating rate vs time curves..."));
    writeParamsAndRun();
}

void AnalysisCommands::runRateHistograms() {
    emit classificationStarted();
    ctx_.state.CurrentRoutine = Routine::RateHistogram;
    log(QStringLiteral("Calculating rate histograms..."));
    writeParamsAndRun();
}

void AnalysisCommands::onHistogramDialogOpened(Routine routine) {
    log(routine == Routine::FrequencyHistogram
            ? QStringLiteral("Calculating frequency components...")
            : QStringLiteral("Calculating ISI histograms..."));
}

void AnalysisCommands::onHistogramSettingsSent(Routine routine) {
    // Every number is checked before anything is copied, logged, stored or written.
    const HistogramKind kind = histogramDialog_->kind();
    const HistogramSettingsCheck check =
        CheckHistogramSettings(kind, histogramDialog_->texts(), ctx_.window->locale());
    switch (check.status) {
    // A zero minimum gets a message box only. An invalid number gets an error box and focus on the
    // field at fault.
    case HistogramSettingsCheck::Status::ZeroMinimum:
        ctx_.dialogs.message(ctx_.window, check.message);
        logRefusal(routine, check.message);
        return;
    case HistogramSettingsCheck::Status::Invalid:
        ctx_.dialogs.error(ctx_.window, check.message);
        histogramDialog_->edit(check.field)->setFocus();
        logRefusal(routine, check.message);
        return;
    case HistogramSettingsCheck::Status::Ok:
        break;
    }
    // The values are saved before the run, so the next dialog opens with them even if the param
    // file is then refused.
    SaveHistogramSettings(kind, check.values);
    const double step = check.values.step;
    // The dialog runs the analysis it was opened for, whatever was chosen since.
    ctx_.state.CurrentRoutine = routine;
    ctx_.state.Params.bin = step;
    GeneralSettingsPanel* panel = ctx_.settings;
    // WriteParamFile reads the panel, so the dialog's step, minimum and maximum are lent to it as
    // bin, start and stop. The panel's own texts are kept in before.
    const SettingsTexts before = panel->texts();
    const QString stepText = histogramDialog_->stepEdit()->text();
    const QString minimumText = histogramDialog_->minimumEdit()->text();
    const QString maximumText = histogramDialog_->maximumEdit()->text();
    panel->setWindowTexts(stepText, minimumText, maximumText);
    if (routine == Routine::FrequencyHistogram)
        ctx_.processList->appendLines(
            {QString(), QStringLiteral("Process run: Frequency Components Histogram"),
             QStringLiteral("Frequency Step: ") + stepText + QStringLiteral(" [Hz]"),
             QStringLiteral("Start Frequency: ") + minimumText + QStringLiteral(" [Hz]"),
             QStringLiteral("Stop Frequency: ") + maximumText + QStringLiteral(" [Hz]")});
    else
        ctx_.processList->appendLines(
            {QString(), QStringLiteral("Process run: ISI Histogram"),
             QStringLiteral("ISI Step: ") + stepText + QStringLiteral(" [ms]"),
             QStringLiteral("Start ISI: ") + minimumText + QStringLiteral(" [ms]"),
             QStringLiteral("Stop ISI: ") + maximumText + QStringLiteral(" [ms]")});
    // Put away as sent, not as cancelled.
    histogramDialog_->accept();
    // This blocks until the run ends or is refused, so the panel is restored only afterwards.
    writeParamsAndRun();
    // The user's own window comes back; param.tvn keeps the dialog's values for the browser.
    panel->setWindowTexts(before.bin, before.ton, before.toff);
}

void AnalysisCommands::onHistogramDialogCancelled(Routine routine) {
    log(routine == Routine::FrequencyHistogram ? QStringLiteral("Frequency histograms cancelled")
                                               : QStringLiteral("ISI histograms cancelled"));
    // Edit Plot Mode shows the results of the analysis asked for; a cancelled one has none.
    if (ctx_.state.CurrentRoutine == routine) ctx_.state.CurrentRoutine = routineBeforeDialog_;
}

} // namespace quorvex
