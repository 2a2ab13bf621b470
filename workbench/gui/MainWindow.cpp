/*
 * Builds the workbench's main window. It has a General tab with the settings panel, main chart,
 * conditioned-spikes panel and event log, and an Edit Plot Mode tab with the results browser. The
 * menu bar's actions call the command objects. The constructor creates the widgets first, fills
 * the shared context with them, creates the command objects on that context and wires their
 * signals; only then does it build the menus, which connect to those objects. The analysis menus
 * stay disabled until a recording opens. While an analysis program runs, onRunningChanged disables
 * the actions that would start another run or rewrite the exchange files, and recent-recording
 * entries rebuilt by showRecentRecordings take the same state from running_.
 */
#include "MainWindow.h"

#include "ExchangeClaim.h"

#include "AboutBox.h"
#include "AnalysisCommands.h"
#include "AnalysisConsole.h"
#include "BurstCommands.h"
#include "BurstStatisticsPanel.h"
#include "ChooseVelocitiesDialog.h"
#include "ConditionedSpikesCommands.h"
#include "ConditionedSpikesPanel.h"
#include "EventLogger.h"
#include "ExchangePaths.h"
#include "GeneralSettingsPanel.h"
#include "HelpPanel.h"
#include "MainChart.h"
#include "MenuCommands.h"
#include "OutputCommands.h"
#include "ProcessList.h"
#include "RecordingCommands.h"
#include "ResultsBrowserPanel.h"
#include "TabWindowWidth.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorvex {

// Members are initialised in declaration order, so ownDialogs_ exists before exchange_ and
// context_ dereference it. It is created only when no dialogs are passed in, and whichever object
// is chosen is the one every later user receives through context_. The widget pointers in context_
// start null because the tabs are built in the body.
MainWindow::MainWindow(UserDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), ownDialogs_(dialogs ? nullptr : std::make_unique<QtUserDialogs>()),
      exchange_(std::make_unique<ExchangeClaim>(dialogs ? *dialogs : *ownDialogs_, this)),
      context_{state_,  dialogs ? *dialogs : *ownDialogs_, this, nullptr, nullptr, nullptr,
               nullptr, exchange_.get()} {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorvex"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("mainTabs"));
    // The General tab must be built first, because buildEditPlotTab hands mainChart_ to the
    // results browser.
    generalTab_ = buildGeneralTab();
    editPlotTab_ = buildEditPlotTab();
    tabs_->addTab(generalTab_, QStringLiteral("General"));
    tabs_->addTab(editPlotTab_, QStringLiteral("Edit Plot Mode"));
    // Edit Plot Mode, at index 1, stays disabled until an analysis emits classificationStarted;
    // editPlotModeEnabled reads the same index.
    tabs_->setTabEnabled(1, false);
    auto* version = new QLabel(QStringLiteral("Quorvex v2.0"), tabs_);
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    version->setContentsMargins(0, 0, 8, 0);
    tabs_->setCornerWidget(version, Qt::TopRightCorner);
    tabs_->setCurrentIndex(0);
    setCentralWidget(tabs_);

    // The panels exist only from here on, and the command objects created below read them from
    // context_, so these assignments must come before those objects are made.
    context_.settings = settingsPanel_;
    context_.chart = mainChart_;
    context_.eventLog = eventLog_;
    context_.processList = processList_;
    // A second workbench on a directory in use says so at once, and which run holds it.
    exchange_->claimAtStart(eventLog_);
    // The lambda asks exchange_ for the claim on each call, so the browser always sees the current
    // claim rather than one taken at start.
    resultsBrowser_->setExchangeClaim([this] { return exchange_->claim(); });
    recordings_ = new RecordingCommands(context_, this);
    analysis_ = new AnalysisCommands(context_, this);
    output_ = new OutputCommands(context_, this);
    helpPanel_ = new HelpPanel(context_.dialogs, tabs_);
    aboutBox_ = new AboutBox(this);
    connect(recordings_, &RecordingCommands::recordingOpened, this, &MainWindow::onRecordingOpened);
    connect(analysis_, &AnalysisCommands::runningChanged, this, &MainWindow::onRunningChanged);
    connect(analysis_, &AnalysisCommands::classificationStarted, this,
            [this] { tabs_->setTabEnabled(1, true); });
    connect(analysis_, &AnalysisCommands::programRan, resultsBrowser_,
            &ResultsBrowserPanel::noteRunStarted);
    connect(analysis_, &AnalysisCommands::programFinished, resultsBrowser_,
            &ResultsBrowserPanel::noteRunFinished);
    connect(recordings_, &RecordingCommands::recordingOpened, resultsBrowser_,
            &ResultsBrowserPanel::dataSetReplaced);
    // One unit's raster is drawn in the main chart, which is on the General tab.
    connect(resultsBrowser_, &ResultsBrowserPanel::unitRasterShown, this,
            [this] { tabs_->setCurrentIndex(0); });
    // It is made before buildMenus, which connects menu actions to it, and it works on the panel
    // built in buildGeneralTab.
    conditionedSpikes_ = new ConditionedSpikesCommands(context_, conditionedSpikesPanel_, this);
    connect(conditionedSpikes_, &ConditionedSpikesCommands::generalTabWanted, this,
            [this] { tabs_->setCurrentWidget(generalTab_); });
    // Both panels print through output_, created above, with the lines and font they pass.
    conditionedSpikesPanel_->setPrintFunction([this](const QStringList& lines, const QFont& font) {
        output_->PrintTextList(lines, font);
    });
    bursts_ = new BurstCommands(context_, this);
    bursts_->statisticsPanel()->setPrintFunction(
        [this](const QStringList& lines, const QFont& font) { output_->PrintTextList(lines, font); });
    // Before the menus are enabled and the raster drawn for the new recording: nothing of the
    // last one's bursts may stay on screen.
    connect(recordings_, &RecordingCommands::recordingOpened, bursts_,
            &BurstCommands::recordingReplaced);
    connect(resultsBrowser_, &ResultsBrowserPanel::unitsDismissed, bursts_,
            &BurstCommands::unitsDismissed);
    // The raster on screen loses the dismissed units' rows at once, as the data set did.
    connect(resultsBrowser_, &ResultsBrowserPanel::unitsDismissed, this,
            [this] { redrawRasterIfShown(); });

    connect(settingsPanel_, &GeneralSettingsPanel::saveChangesClicked, analysis_,
            [this] { analysis_->WriteParamFile(); });
    connect(settingsPanel_, &GeneralSettingsPanel::plotRasterClicked, recordings_,
            &RecordingCommands::DrawRecording);
    connect(settingsPanel_, &GeneralSettingsPanel::clearChartClicked, mainChart_,
            &MainChart::clearAll);

    // Where the mouse is in the raster: time, and the unit the row belongs to.
    connect(mainChart_, &MainChart::hovered, this, [this](double time, double row) {
        // Only raster rows are units; elsewhere row 0, which is no unit, gives the time alone.
        const bool units = mainChart_->rows() == MainChart::Rows::Units;
        statusBar()->showMessage(recordings_->RasterPositionText(time, units ? row : 0.0));
    });
    // Leaving the chart clears the position text, so the status bar never describes a point that
    // is no longer under the mouse.
    connect(mainChart_, &MainChart::left, statusBar(), &QStatusBar::clearMessage);

    // The menus are built only after every command object above exists, because buildMenus
    // connects to recordings_, analysis_, output_, conditionedSpikes_, bursts_, helpPanel_ and
    // aboutBox_. showRecentRecordings then needs fileMenu_, recentBottom_ and the open actions
    // that buildMenus sets.
    buildMenus();
    showRecentRecordings();
    // The recent list is rebuilt at start, whenever the recordings report a change, and each time
    // the File menu opens.
    connect(recordings_, &RecordingCommands::recentRecordingsChanged, this,
            &MainWindow::showRecentRecordings);
    // The raster on screen is drawn again in the rows chosen; other drawings keep theirs
    // until the next raster.
    connect(mainChart_, &MainChart::compactRasterChanged, this, &MainWindow::redrawRasterIfShown);
    resize(1100, 760);
    new TabWindowWidth(this, tabs_);
}

// The destructor is defined here rather than in the header so that ExchangeClaim, which is only
// forward-declared there, is a complete type when the unique_ptr deletes it.
MainWindow::~MainWindow() = default;

// It redraws only when all three conditions hold: a recording is open, the chart is in unit rows,
// and its raster series has points. A chart whose raster series is empty, or whose rows are not
// units, is left untouched.
void MainWindow::redrawRasterIfShown() {
    if (state_.RecordingOpen && mainChart_->rows() == MainChart::Rows::Units &&
        mainChart_->rasterSeries()->pointCount() > 0)
        recordings_->DrawRecording();
}

// Creates and stores settingsPanel_, mainChart_, eventLog_ and conditionedSpikesPanel_, which the
// constructor reads right after this returns.
QWidget* MainWindow::buildGeneralTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("generalTab"));
    settingsPanel_ = new GeneralSettingsPanel;

    mainChart_ = new MainChart;
    mainChart_->setMinimumSize(393, 330);
    const QString samples = SampleFilesDirectory();
    QString hint = QStringLiteral("No recording is open.\n\nFile > Open > Pairs > "
                                  "\"Time,Electrode\" opens a file of time and electrode "
                                  "pairs,\nFile > Open > Multicolumn a file of one column per "
                                  "unit.");
    // The sample folder is named only when SampleFilesDirectory returns a non-empty path;
    // otherwise the hint ends with the two open commands.
    if (!samples.isEmpty())
        hint +=
            QStringLiteral("\n\nSample recordings to try: ") + QDir::toNativeSeparators(samples);
    mainChart_->setHintText(hint);

    eventLog_ = new EventLogger;

    auto* top = new QWidget;
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(settingsPanel_);
    // Stretch 1 gives the chart all the spare width, while the two side panels keep their own
    // size.
    topLayout->addWidget(mainChart_, 1);
    // Its log lines go through Log, which needs eventLog_, created just above.
    conditionedSpikesPanel_ =
        new ConditionedSpikesPanel(context_.dialogs, [this](const QString& line) { Log(line); });
    topLayout->addWidget(conditionedSpikesPanel_);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(top);
    splitter->addWidget(eventLog_);
    // The top row gets four parts of the height to the log's one. With collapsing off, dragging
    // the handle cannot hide either pane.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(splitter);
    return tab;
}

// Needs mainChart_ from buildGeneralTab. It also creates processList_, which is handed to the
// results browser as well.
QWidget* MainWindow::buildEditPlotTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("editPlotTab"));
    processList_ = new ProcessList;
    resultsBrowser_ = new ResultsBrowserPanel(state_, context_.dialogs, mainChart_, processList_,
                                              [this](const QString& line) { Log(line); });
    auto* layout = new QHBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(resultsBrowser_);
    return tab;
}

// The caption comes from the menu table by object name, and the same name is set on the menu so
// that menu() can find it later. A null parent puts the menu on the menu bar.
QMenu* MainWindow::addMenu(QMenu* parent, const char* objectName) {
    const QString caption = QString::fromUtf8(MenuItemNamed(objectName).caption);
    QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(objectName));
    return menu;
}

// Works like addMenu: the caption comes from the table, and the object name is set so that
// action() can find the entry.
QAction* MainWindow::addAction(QMenu* menu, const char* objectName) {
    QAction* action = menu->addAction(QString::fromUtf8(MenuItemNamed(objectName).caption));
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

void MainWindow::buildMenus() {
    RecordingCommands* rec = recordings_;
    AnalysisCommands* run = analysis_;

    QMenu* file = addMenu(nullptr, "fileMenu");
    QMenu* open = addMenu(file, "openMenu");
    QAction* openMulticolumn = addAction(open, "openMulticolumnAction");
    // openLayoutActions_ is indexed by RecordingLayout, so showRecentRecordings can give Ctrl+O to
    // the open action of whichever layout was used last.
    openLayoutActions_[static_cast<int>(RecordingLayout::Multicolumn)] = openMulticolumn;
    // A multicolumn file has no pairs order; the flag keeps what the last pairs open set.
    connect(openMulticolumn, &QAction::triggered, this,
            [this] { recordings_->OpenSpikeFile(true, state_.data.TimeFirst); });
    QMenu* pairs = addMenu(open, "openPairsMenu");
    QAction* openTimeFirst = addAction(pairs, "openPairsTimeElectrodeAction");
    // The two pairs commands fix the order themselves: true for time first, false for electrode
    // first.
    connect(openTimeFirst, &QAction::triggered, rec, [rec] { rec->OpenSpikeFile(false, true); });
    openLayoutActions_[static_cast<int>(RecordingLayout::PairsTimeFirst)] = openTimeFirst;
    QAction* openElectrodeFirst = addAction(pairs, "openPairsElectrodeTimeAction");
    connect(openElectrodeFirst, &QAction::triggered, rec,
            [rec] { rec->OpenSpikeFile(false, false); });
    openLayoutActions_[static_cast<int>(RecordingLayout::PairsElectrodeFirst)] = openElectrodeFirst;
    // Recordings of other tools: their readers decide how units are named; the pairs order
    // the last pairs open set is kept.
    const struct {
        const char* name;
        SpikeFileLayout layout;
        RecordingLayout recent;
    } others[] = {{"openNwbAction", SpikeFileLayout::Nwb, RecordingLayout::Nwb},
                  {"openSorterFolderAction", SpikeFileLayout::SorterFolder,
                   RecordingLayout::SorterFolder},
                  {"openCsvAction", SpikeFileLayout::Csv, RecordingLayout::Csv}};
    QList<QAction*> openOthers;
    for (const auto& o : others) {
        QAction* a = addAction(open, o.name);
        // The layout is copied out of the table so the lambda captures it by value.
        const SpikeFileLayout layout = o.layout;
        connect(a, &QAction::triggered, this,
                [this, layout] { recordings_->OpenRecording(layout, state_.data.TimeFirst); });
        openLayoutActions_[static_cast<int>(o.recent)] = a;
        openOthers << a;
    }
    QAction* save = addAction(file, "saveAllAction");
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(save, &QAction::triggered, rec, &RecordingCommands::SaveAll);
    // This list holds every open command and Save All. The export and print commands are not in
    // it, so they stay available during a run.
    exchangeWritingActions_ = {openMulticolumn, openTimeFirst, openElectrodeFirst, save};
    exchangeWritingActions_ << openOthers;
    connect(addAction(file, "exportCsvAction"), &QAction::triggered, output_,
            &OutputCommands::ExportCsv);
    connect(addAction(file, "exportNwbAction"), &QAction::triggered, output_,
            &OutputCommands::ExportNwb);
    QAction* exportFigure = addAction(file, "exportFigureAction");
    connect(exportFigure, &QAction::triggered, output_, &OutputCommands::ExportFigure);
    connect(addAction(file, "printEventLoggerAction"), &QAction::triggered, output_,
            &OutputCommands::PrintEventLogger);
    // The recent recordings go between these two separators, newest first.
    file->addSeparator();
    // recentBottom_ is the anchor that showRecentRecordings inserts before, which places the
    // entries after the first separator, in list order.
    recentBottom_ = file->addSeparator();
    QAction* exit = addAction(file, "exitAction");
    exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    fileMenu_ = file;
    // Rebuilding on aboutToShow makes the menu show the stored list each time it opens.
    connect(file, &QMenu::aboutToShow, this, &MainWindow::showRecentRecordings);

    visualizationMenu_ = addMenu(nullptr, "visualizationMenu");
    QAction* printGraph = addAction(visualizationMenu_, "printGraphAction");
    printGraph->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(printGraph, &QAction::triggered, output_, &OutputCommands::PrintGraph);
    // A disabled menu leaves its entries' shortcuts working: this one waits for a recording
    // as its menu does.
    printGraph->setEnabled(false);
    printGraphAction_ = printGraph;
    connect(addAction(visualizationMenu_, "clearGraphAction"), &QAction::triggered, mainChart_,
            &MainChart::clearAll);
    using Command = void (AnalysisCommands::*)();
    struct MenuCommand {
        const char* objectName;
        Command command;
    };
    const MenuCommand activity[] = {{"framesAction", &AnalysisCommands::runFrames},
                                    {"columnsAction", &AnalysisCommands::runColumns},
                                    {"rowsAction", &AnalysisCommands::runRows}};
    for (const MenuCommand& c : activity) {
        QAction* a = addAction(visualizationMenu_, c.objectName);
        connect(a, &QAction::triggered, run, c.command);
        // analysisActions_ collects these three and the classification entries, which
        // onRunningChanged disables during a run. The rasters and population-response entries
        // below are not in it and stay enabled.
        analysisActions_ << a;
    }
    connect(addAction(visualizationMenu_, "rastersAction"), &QAction::triggered, rec,
            &RecordingCommands::DrawRecording);
    ConditionedSpikesCommands* cs = conditionedSpikes_;
    connect(addAction(visualizationMenu_, "populationResponseAction"), &QAction::triggered, cs,
            &ConditionedSpikesCommands::PopulationResponse);
    QAction* csPopulation = addAction(visualizationMenu_, "csPopulationResponseAction");
    connect(csPopulation, &QAction::triggered, cs,
            &ConditionedSpikesCommands::CSPopulationResponse);
    // Available once "One Window" has been asked for; nothing takes it away again.
    csPopulation->setEnabled(false);
    connect(cs, &ConditionedSpikesCommands::oneWindowRequested, csPopulation,
            [csPopulation] { csPopulation->setEnabled(true); });
    // The four analysis menus start disabled, and onRecordingOpened enables them together.
    visualizationMenu_->setEnabled(false);

    classificationMenu_ = addMenu(nullptr, "classificationMenu");
    const MenuCommand classification[] = {
        {"psthAction", &AnalysisCommands::runPsth},
        {"autocorrelationAction", &AnalysisCommands::runAutocorrelation},
        {"crosscorrelationAction", &AnalysisCommands::runCrosscorrelation},
        {"isiHistogramsAction", &AnalysisCommands::openIsiHistogramSettings},
        {"rateHistogramsAction", &AnalysisCommands::runRateHistograms},
        {"frequencyHistogramsAction", &AnalysisCommands::openFrequencyHistogramSettings},
        {"rateVsTimeAction", &AnalysisCommands::runRateVsTime}};
    for (const MenuCommand& c : classification) {
        QAction* a = addAction(classificationMenu_, c.objectName);
        connect(a, &QAction::triggered, run, c.command);
        analysisActions_ << a;
    }
    classificationMenu_->setEnabled(false);

    conditionedSpikesMenu_ = addMenu(nullptr, "conditionedSpikesMenu");
    connect(addAction(conditionedSpikesMenu_, "sweepWindowsAction"), &QAction::triggered, cs,
            &ConditionedSpikesCommands::SweepWindows);
    connect(addAction(conditionedSpikesMenu_, "oneWindowAction"), &QAction::triggered, cs,
            &ConditionedSpikesCommands::OneWindow);
    conditionedSpikesMenu_->setEnabled(false);

    burstsMenu_ = addMenu(nullptr, "burstsMenu");
    connect(addAction(burstsMenu_, "detectBurstsAction"), &QAction::triggered, bursts_,
            &BurstCommands::DetectBursts);
    connect(addAction(burstsMenu_, "networkBurstsAction"), &QAction::triggered, bursts_,
            &BurstCommands::NetworkBursts);
    connect(addAction(burstsMenu_, "burstStatisticsAction"), &QAction::triggered, bursts_,
            &BurstCommands::BurstStatistics);
    connect(addAction(burstsMenu_, "spikeTimeTilingAction"), &QAction::triggered, bursts_,
            &BurstCommands::SpikeTimeTiling);
    burstsMenu_->setEnabled(false);

    QMenu* help = addMenu(nullptr, "helpMenu");
    connect(addAction(help, "helpTopicsAction"), &QAction::triggered, helpPanel_,
            &HelpPanel::showHelp);
    connect(addAction(help, "aboutAction"), &QAction::triggered, aboutBox_, &AboutBox::showAbout);
    // What the analysis programs printed, for a user who closed the console window.
    help->addSeparator();
    // Shows the console again and brings it to the front.
    connect(addAction(help, "analysisConsoleAction"), &QAction::triggered, this, [this] {
        analysis_->console()->show();
        analysis_->console()->raise();
    });
}

// This window never disables these again, so they stay available once the first recording has
// opened.
void MainWindow::onRecordingOpened() {
    visualizationMenu_->setEnabled(true);
    printGraphAction_->setEnabled(true);
    classificationMenu_->setEnabled(true);
    conditionedSpikesMenu_->setEnabled(true);
    burstsMenu_->setEnabled(true);
}

void MainWindow::onRunningChanged(bool running) {
    // While a program runs it reads the exchange files, and the launcher reads the completion
    // mark of param.tvn afterwards: nothing may rewrite those files in between.
    for (QAction* a : analysisActions_)
        a->setEnabled(!running);
    for (QAction* a : exchangeWritingActions_)
        a->setEnabled(!running);
    // running_ is kept so that entries showRecentRecordings creates during a run start disabled
    // too.
    running_ = running;
    for (QAction* a : recentActions_)
        a->setEnabled(!running);
    resultsBrowser_->setRunning(running);
}

void MainWindow::showRecentRecordings() {
    // deleteLater defers destruction to the event loop, so an entry whose own triggered signal
    // leads back here is not destroyed while that signal is still being delivered.
    for (QAction* a : recentActions_) {
        fileMenu_->removeAction(a);
        a->deleteLater();
    }
    recentActions_.clear();
    const std::vector<RecentRecording> recent = LoadRecentRecordings();
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // The entry is copied so the lambda below keeps it after recent goes out of scope.
        const RecentRecording entry = recent[i];
        const QString path = QDir::toNativeSeparators(entry.path);
        auto* action =
            new QAction(RecentRecordingCaption(static_cast<int>(i) + 1, entry), fileMenu_);
        action->setObjectName(QStringLiteral("recentRecordingAction%1").arg(i + 1));
        action->setStatusTip(path);
        action->setToolTip(path);
        // Opening it rewrites the exchange files a running program reads.
        action->setEnabled(!running_);
        connect(action, &QAction::triggered, recordings_,
                [this, entry] { recordings_->OpenRecentRecording(entry); });
        // Each insert goes just before recentBottom_, so in loop order the newest entry ends up
        // first.
        fileMenu_->insertAction(recentBottom_, action);
        recentActions_ << action;
    }
    // With no entries the lower separator is hidden, leaving one separator above Exit instead of
    // two in a row.
    recentBottom_->setVisible(!recentActions_.isEmpty());
    fileMenu_->setToolTipsVisible(true);

    // Ctrl+O opens the way the user opened last: the layout of the newest recording.
    const RecordingLayout last =
        recent.empty() ? RecordingLayout::PairsTimeFirst : recent.front().layout;
    // Each layout's shortcut is cleared except the chosen one's, so only one action holds Ctrl+O
    // at a time. This reads every slot of openLayoutActions_, which is why it runs only after
    // buildMenus.
    for (int layout = 0; layout < kRecordingLayouts; ++layout)
        openLayoutActions_[layout]->setShortcut(
            layout == static_cast<int>(last) ? QKeySequence(QStringLiteral("Ctrl+O"))
                                             : QKeySequence());
}

QStringList MainWindow::loggerLines() const {
    return eventLog_->lines();
}

QStringList MainWindow::processListLines() const {
    return processList_->lines();
}

// findChild searches all descendants by object name and returns null when none matches.
QMenu* MainWindow::menu(const QString& objectName) const {
    return findChild<QMenu*>(objectName);
}

QAction* MainWindow::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

// Index 1 is the Edit Plot Mode tab.
bool MainWindow::editPlotModeEnabled() const {
    return tabs_->isTabEnabled(1);
}

void MainWindow::Log(const QString& line) {
    eventLog_->appendLine(line);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing during a run ends the wait; the run then reports its outcome and quits.
    analysis_->endWaitForClose();
    // Also closes the velocities dialog and the about box before the window's own close handling
    // runs.
    conditionedSpikes_->chooseVelocitiesDialog()->close();
    aboutBox_->close();
    QMainWindow::closeEvent(event);
}

} // namespace quorvex
