#pragma once

#include "AnalysisConsole.h"
#include "AnalysisLauncher.h"
#include "HistogramSettingsDialog.h"
#include "MainChart.h"
#include "ProcessList.h"
#include "ResultsBrowserPanel.h"
#include "SettingsConversion.h"
#include "UserDialogs.h"
#include "WorkbenchState.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace quorvex {

// The workbench's main window: menus, the General Settings panel, the main chart and the
// event logger, and the handlers that tie them to the open data set.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // dialogs is used for every modal question; when null the real Qt dialogs are used.
    explicit TForm1(UserDialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    const WorkbenchState& state() const { return state_; }
    MainChart* chart() const { return Chart1; }
    QStringList loggerLines() const;
    QStringList processListLines() const;
    SettingsTexts settingsTexts() const;
    QLineEdit* settingsEdit(int n) const; // Edit1..Edit12
    QMenu* menu(const QString& title) const;
    QAction* action(const QString& objectName) const;

    // Operations on the workbench state, named after what they do.
    void Log(const QString& line);
    // What the status bar says for a point of the raster: time, unit, its electrode, spikes.
    QString RasterPositionText(double time, double row) const;
    void OpenSpikeFile(bool multicolumn, bool timeFirst);
    void DrawStimulusTrace(int baseline);
    void DrawRaster();
    void SaveAll();
    // Reads the panel and writes param.tvn; false when nothing was written.
    bool WriteParamFile();
    // Starts the program of RoutineIndex, waits for it with the windows alive and reports
    // the outcome from the completion mark.
    void RunRoutine();
    bool routineRunning() const { return launcher_->isRunning(); }
    AnalysisConsole* analysisConsole() const { return console_; }
    HistogramSettingsDialog* histogramSettingsDialog() const { return AboutBox; }
    bool editPlotModeEnabled() const;
    ResultsBrowserPanel* resultsBrowser() const { return resultsBrowser_; }
    QTabWidget* tabs() const { return PageControl1; }

public slots:
    void Multicolumn1Click();
    void TimeElectrode1Click();
    void ElectrodeTime1Click();
    void Save1Click();
    void ExporttoCSV1Click();
    void Exit1Click();
    void ClearGraph1Click();
    void Rasters1Click();
    void PrintGraph1Click();
    void BitBtn1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void About1Click();
    void Frames1Click();
    void Columns1Click();
    void Rows1Click();
    void PSTH1Click();
    void Autocorrelation1Click();
    void Crosscorrelationwithstimulus1Click();
    void FrequencyHistogram1Click();
    void ISIHistogram1Click();
    void FrequencyvsTime1Click();
    void FrequencyHistograms1Click();
    void AboutBoxFormShow();
    void AboutBoxBitBtn1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QWidget* buildGeneralTab();
    QWidget* buildEditPlotTab();
    QAction* addMenuAction(QMenu* menu, const QString& caption, const QString& objectName);
    void reportWriteFailure(const std::string& error);
    void setRunBlockedCommandsEnabled(bool enabled);
    void enableEditPlotMode();
    void logProcess(const QStringList& lines);
    bool hasStimulus() const;
    void restoreWindowDefaults();
    // Writes param.tvn, then runs the routine; a refused parameter file stops the command.
    void WriteParamsAndRun();

    std::unique_ptr<UserDialogs> ownDialogs_;
    UserDialogs* dialogs_;
    WorkbenchState state_;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLineEdit* Edits[12] = {};
    MainChart* Chart1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    ProcessList* Memo3 = nullptr;
    ResultsBrowserPanel* resultsBrowser_ = nullptr;

    AnalysisLauncher* launcher_ = nullptr;
    AnalysisConsole* console_ = nullptr;
    HistogramSettingsDialog* AboutBox = nullptr;
    QList<QAction*> analysisActions_;
    bool consoleShown_ = false;
    bool closingDuringRun_ = false;

    QMenu* Visualization1 = nullptr;
    QMenu* Classification1 = nullptr;
    QMenu* ConditionedSpikes1 = nullptr;
};

} // namespace quorvex
