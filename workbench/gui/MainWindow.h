#pragma once

#include "RecentRecordings.h"
#include "UserDialogs.h"
#include "WorkbenchContext.h"
#include "WorkbenchState.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;

namespace quorvex {

class ExchangeClaim;

class AboutBox;
class AnalysisCommands;
class BurstCommands;
class ConditionedSpikesCommands;
class ConditionedSpikesPanel;
class EventLogger;
class GeneralSettingsPanel;
class HelpPanel;
class MainChart;
class OutputCommands;
class ProcessList;
class RecordingCommands;
class ResultsBrowserPanel;

// The workbench's main window: builds the menus, lays out the panels, the chart and the
// event logger, and hands each command to the panel or module that serves it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // dialogs is used for every modal question; when null the real Qt dialogs are used.
    explicit MainWindow(UserDialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    const WorkbenchState& state() const { return state_; }
    WorkbenchContext& context() { return context_; }
    MainChart* chart() const { return mainChart_; }
    GeneralSettingsPanel* settingsPanel() const { return settingsPanel_; }
    EventLogger* eventLogger() const { return eventLog_; }
    ProcessList* processList() const { return processList_; }
    ResultsBrowserPanel* resultsBrowser() const { return resultsBrowser_; }
    QTabWidget* tabs() const { return tabs_; }
    AnalysisCommands* analysis() const { return analysis_; }
    RecordingCommands* recordings() const { return recordings_; }
    ConditionedSpikesCommands* conditionedSpikes() const { return conditionedSpikes_; }
    ConditionedSpikesPanel* conditionedSpikesPanel() const { return conditionedSpikesPanel_; }
    BurstCommands* bursts() const { return bursts_; }
    HelpPanel* helpPanel() const { return helpPanel_; }
    AboutBox* aboutBox() const { return aboutBox_; }
    QStringList loggerLines() const;
    QStringList processListLines() const;
    QMenu* menu(const QString& objectName) const;
    QAction* action(const QString& objectName) const;
    // The recent recordings' entries of the File menu, newest first.
    QList<QAction*> recentRecordingActions() const { return recentActions_; }
    bool editPlotModeEnabled() const;

    void Log(const QString& line);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QWidget* buildGeneralTab();
    QWidget* buildEditPlotTab();
    // A menu or command of the menu table (MenuCommands.h), with its caption from there.
    QMenu* addMenu(QMenu* parent, const char* objectName);
    QAction* addAction(QMenu* menu, const char* objectName);
    void onRecordingOpened();
    // Draws the recording's raster again when the main chart shows it (units' rows).
    void redrawRasterIfShown();
    void onRunningChanged(bool running);
    // Rebuilds the File menu's recent recordings from the preferences, and gives Ctrl+O to
    // the open command of the newest one's layout.
    void showRecentRecordings();

    std::unique_ptr<UserDialogs> ownDialogs_;
    WorkbenchState state_;
    std::unique_ptr<ExchangeClaim> exchange_;

    QTabWidget* tabs_ = nullptr;
    QWidget* generalTab_ = nullptr;
    QWidget* editPlotTab_ = nullptr;
    GeneralSettingsPanel* settingsPanel_ = nullptr;
    MainChart* mainChart_ = nullptr;
    EventLogger* eventLog_ = nullptr;
    ProcessList* processList_ = nullptr;
    ResultsBrowserPanel* resultsBrowser_ = nullptr;
    WorkbenchContext context_;
    RecordingCommands* recordings_ = nullptr;
    AnalysisCommands* analysis_ = nullptr;
    ConditionedSpikesPanel* conditionedSpikesPanel_ = nullptr;
    ConditionedSpikesCommands* conditionedSpikes_ = nullptr;
    OutputCommands* output_ = nullptr;
    BurstCommands* bursts_ = nullptr;
    HelpPanel* helpPanel_ = nullptr;
    AboutBox* aboutBox_ = nullptr;

    QMenu* fileMenu_ = nullptr;
    QAction* recentBottom_ = nullptr;
    QList<QAction*> recentActions_;
    QAction* openLayoutActions_[kRecordingLayouts] = {}; // by RecordingLayout
    QAction* printGraphAction_ = nullptr;
    bool running_ = false;
    QMenu* visualizationMenu_ = nullptr;
    QMenu* classificationMenu_ = nullptr;
    QMenu* conditionedSpikesMenu_ = nullptr;
    QMenu* burstsMenu_ = nullptr;
    QList<QAction*> analysisActions_;
    // Commands that rewrite the exchange files a running program reads.
    QList<QAction*> exchangeWritingActions_;
};

} // namespace quorvex
