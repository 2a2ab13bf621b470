#pragma once

#include "WorkbenchContext.h"

#include <QObject>
#include <QString>

namespace quorvex {

class AnalysisConsole;
class AnalysisLauncher;
class HistogramSettingsDialog;

// The analysis commands of the Visualization and Classification menus: each checks what
// it needs, writes param.tvn from the General Settings, starts its program from the
// exchange directory, waits for it with the windows alive and reports how it ended.
class AnalysisCommands : public QObject {
    Q_OBJECT
public:
    AnalysisCommands(WorkbenchContext& context, QObject* parent = nullptr);
    ~AnalysisCommands() override;

    // Reads the panel and writes param.tvn; false when nothing was written, having told the
    // user, and why is then the reason given.
    bool WriteParamFile(QString* why = nullptr);
    // Starts the program of the current routine, waits for it and reports the outcome from the
    // completion mark.
    void RunRoutine();
    bool running() const;

    void runFrames();
    void runColumns();
    void runRows();
    void runPsth();
    void runAutocorrelation();
    void runCrosscorrelation();
    void openFrequencyHistogramSettings();
    void openIsiHistogramSettings();
    void runRateVsTime();
    void runRateHistograms();

    // Called when the main window closes: a wait in progress ends, the outcome is reported
    // and the application quits after that.
    void endWaitForClose();

    AnalysisConsole* console() const { return console_; }
    HistogramSettingsDialog* histogramSettingsDialog() const { return histogramDialog_; }

signals:
    // Analysis commands are about to start a program (true) or it has ended (false); the
    // commands that rewrite the exchange files must wait for the end.
    void runningChanged(bool running);
    // Edit Plot Mode has something to show from now on.
    void classificationStarted();
    // The routine's program has run (whether or not it finished its work).
    void programRan(quorvex::Routine routine);
    // The routine's program finished its work: its completion mark says so.
    void programFinished(quorvex::Routine routine);

private:
    void log(const QString& line);
    // The run of routine does not start: the event log says why.
    void logRefusal(Routine routine, const QString& why);
    void writeParamsAndRun();
    // False, having told the user, when the routine needs stimulus records and there are none.
    bool stimulusReadyFor(Routine routine);
    // False, having told the user, when the routine histograms Start..Stop Time and that
    // window is not a number, empty or runs backwards.
    bool windowReadyFor(Routine routine);
    void openHistogramSettings(Routine routine);
    void onHistogramDialogOpened(Routine routine);
    void onHistogramSettingsSent(Routine routine);
    void onHistogramDialogCancelled(Routine routine);

    WorkbenchContext& ctx_;
    AnalysisLauncher* launcher_;
    AnalysisConsole* console_;
    HistogramSettingsDialog* histogramDialog_;
    // The analysis asked for before the dialog opened, back when it is cancelled.
    Routine routineBeforeDialog_ = Routine::Frames;
    QString errorOutput_; // what the running program wrote to its error stream
    bool consoleShown_ = false;
    bool closingDuringRun_ = false;
};

} // namespace quorvex
