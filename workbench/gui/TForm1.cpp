/*
 * The main window of the spike analysis workbench. It builds a General tab (twelve settings edits,
 * the raster chart and an event log), an Edit Plot Mode tab holding the results browser, and the
 * menus. Opening a spike file reads it, writes the spikes and stimulus exchange files, and only
 * then puts the data into state_ and draws the raster. Each analysis command sets
 * state_.RoutineIndex, writes param.tvn from the settings edits and runs that routine's program
 * through the launcher, disabling the commands that rewrite exchange files until the run ends. It
 * then reads the completion mark in param.tvn to report the outcome; the ISI and frequency
 * histograms first ask for their values in AboutBox.
 */
#include "TForm1.h"

#include "ExchangeDirectory.h"
#include "ExchangeFiles.h"
#include "RoutineTable.h"
#include "SpikeFileImport.h"
#include "TabWindowWidth.h"

#include <QAction>
#include <cmath>
#include <QApplication>
#include <QScopeGuard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvex {

namespace {

// Caption shown beside one settings edit and the tooltip for that edit; entry i of kSettingFields
// belongs to Edits[i].
struct SettingField {
    const char* caption;
    const char* hint;
};

// Matched by index with defaultTexts in buildGeneralTab and with fields in settingsTexts, so the
// three orders must stay the same. restoreWindowDefaults and AboutBoxBitBtn1Click also depend on
// indexes 6, 7 and 8 being Bin size, Start Time and Stop Time.
constexpr SettingField kSettingFields[12] = {
    {"Matlab Figures_X", "Rows of histogram plots per figure page"},
    {"Matlab Figures_Y", "Columns of histogram plots per figure page"},
    {"Electrodes_X", "Electrode grid width"},
    {"Electrodes_Y", "Electrode grid height"},
    {"K-Means Classes", "Number of classes of the k-means classification"},
    {"Min spks/channel", "Units with fewer spikes are left out of the classification"},
    {"Bin size", "Histogram bin width in seconds"},
    {"Start Time", "Start of the analysis window in seconds"},
    {"Stop Time", "End of the analysis window in seconds"},
    {"Maximum Lag", "Maximum lag of the correlation analyses, in bins"},
    {"User Identifier 1", "Value that marks a stimulus event in a spike file"},
    {"User Identifier 2", "Second stimulus mark (pairs files only)"},
};

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// Written to the event log by every analysis command just before its program is started.
const QString kWaitLine = QStringLiteral("Please, wait...");
const QString kNeedsStimulus = QStringLiteral(
    "This routine requires of stimulus information, please verify the User Identifiers on the "
    "General Settings panel in order to specify stimulus labels and reload the file.");
const QString kEmptyWindow = QStringLiteral(
    "Stop time must differ from Start time, since these will define the window for the PSTH. "
    "Please verify the times on the General Settings panel.");
const QString kRunSucceeded = QStringLiteral("Process run succesfully");
// Shown after a run whose completion mark in param.tvn reads 2.0.
const QString kRunUnfinished = QStringLiteral(
    "Warning: The routine did not finish completely. The clustering might not be completed. "
    "Check your Electrode and Matlab figures layout on the General Settings Panel. There can be "
    "a conflict among the amount of cells entered and the amount of cells expected. Try with a "
    "combination such that (Electrode_X * Electrode_Y) < (total number of cells). Change "
    "Matlab_Figure_X and Matlab_Figure_Y accordingly");

} // namespace

// With no dialogs passed in, the window creates and owns a QtUserDialogs; otherwise the caller's
// object must outlive the window. dialogs_ is set before the tabs are built because
// buildEditPlotTab hands *dialogs_ to the results browser.
TForm1::TForm1(UserDialogs* dialogs, QWidget* parent) : QMainWindow(parent) {
    if (!dialogs) {
        ownDialogs_ = std::make_unique<QtUserDialogs>();
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvex"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The General tab is built first because it creates Chart1, which buildEditPlotTab passes to
    // the results browser, and the hovered and left connections below use it as well.
    TabSheet1 = buildGeneralTab();
    TabSheet2 = buildEditPlotTab();
    PageControl1->addTab(TabSheet1, QStringLiteral("General"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Edit Plot Mode"));
    // Edit Plot Mode stays disabled until an analysis command calls enableEditPlotMode.
    PageControl1->setTabEnabled(1, false);
    auto* version = new QLabel(QStringLiteral("Quorvex v2.0"), PageControl1);
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    version->setContentsMargins(0, 0, 8, 0);
    PageControl1->setCornerWidget(version, Qt::TopRightCorner);
    PageControl1->setCurrentIndex(0);
    setCentralWidget(PageControl1);

    // The launcher's standard output and standard error go to the console, which RunRoutine opens
    // and marks with the start and end of each run.
    launcher_ = new AnalysisLauncher(this);
    console_ = new AnalysisConsole(this);
    connect(launcher_, &AnalysisLauncher::standardOutput, console_, &AnalysisConsole::appendOutput);
    connect(launcher_, &AnalysisLauncher::standardError, console_, &AnalysisConsole::appendError);
    // The histogram dialog's shown signal logs which histogram is being prepared; its Send click
    // validates the values and starts the run.
    AboutBox = new HistogramSettingsDialog(this);
    connect(AboutBox, &HistogramSettingsDialog::shown, this, &TForm1::AboutBoxFormShow);
    connect(AboutBox, &HistogramSettingsDialog::sendClicked, this, &TForm1::AboutBoxBitBtn1Click);

    // Where the mouse is in the raster: time, and the unit the row belongs to.
    connect(Chart1, &MainChart::hovered, this, [this](double time, double row) {
        // For example, time 1.23456 over row 12 reads "1.2346 s, unit 12 (electrode 2.2), n
        // spikes" in pairs mode.
        statusBar()->showMessage(RasterPositionText(time, row));
    });
    // Leaving the chart clears the position message, so a stale position is not left in the status
    // bar.
    connect(Chart1, &MainChart::left, statusBar(), &QStatusBar::clearMessage);

    buildMenus();
    resize(1100, 760);
    new TabWindowWidth(this, PageControl1);
}

TForm1::~TForm1() = default;

// Builds the settings group (the save button, two raster buttons and twelve caption and edit
// rows), the raster chart and the read-only event log, stacked in a vertical splitter.
QWidget* TForm1::buildGeneralTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));

    GroupBox1 = new QGroupBox(QStringLiteral("General Settings"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setToolTip(QStringLiteral("General Settings Pane"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->setVerticalSpacing(4);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                              QStringLiteral("Save Changes"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Save Parameters list"));
    QFont bold = BitBtn1->font();
    bold.setBold(true);
    BitBtn1->setFont(bold);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);

    SpeedButton1 = new QToolButton;
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Plot Raster"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // The raster and clear buttons stay hidden until OpenSpikeFile has loaded a data set to draw.
    SpeedButton1->setVisible(false);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    SpeedButton2 = new QToolButton;
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setToolTip(QStringLiteral("Clear Chart"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    SpeedButton2->setVisible(false);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1, 1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    grid->addLayout(buttons, 0, 0, 1, 2);

    // The defaults come from the window's locale, the same locale that ConvertSettings and ToReal
    // later use to parse these texts.
    const SettingsTexts defaults = SettingsTexts::Defaults(locale());
    const QString defaultTexts[12] = {defaults.grafx,  defaults.grafy,  defaults.elecx,
                                      defaults.elecy,  defaults.clases, defaults.spikad,
                                      defaults.bin,    defaults.ton,    defaults.toff,
                                      defaults.lagMax, defaults.identifier1,
                                      defaults.identifier2};
    // Grid row i + 1 holds caption and edit i, below the buttons in row 0. The edits are named
    // Edit1 to Edit12, the 1-based numbering that settingsEdit uses.
    for (int i = 0; i < 12; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(kSettingFields[i].caption));
        caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        caption->setMargin(2);
        auto* edit = new QLineEdit(defaultTexts[i]);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setToolTip(QString::fromLatin1(kSettingFields[i].hint));
        edit->setMaximumWidth(80);
        caption->setBuddy(edit);
        Edits[i] = edit;
        grid->addWidget(caption, i + 1, 0);
        grid->addWidget(edit, i + 1, 1);
    }
    // Row 13, the one after the last settings row, takes the spare height so the settings rows
    // stay packed at the top.
    grid->setRowStretch(13, 1);
    GroupBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    Chart1 = new MainChart;
    Chart1->setMinimumSize(393, 330);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setToolTip(QStringLiteral("Event Logger"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* top = new QWidget;
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(GroupBox1);
    topLayout->addWidget(Chart1, 1);

    // Extra height is shared four to one between the settings and chart row and the log, and
    // neither part can be dragged down to nothing.
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(top);
    splitter->addWidget(Memo1);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(splitter);
    return tab;
}

// The process list and the results browser share state_ and Chart1 with this window. When the
// browser shows a unit raster, the window switches to the General tab, where Chart1 is.
QWidget* TForm1::buildEditPlotTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));
    Memo3 = new ProcessList;
    resultsBrowser_ = new ResultsBrowserPanel(state_, *dialogs_, Chart1, Memo3);
    connect(resultsBrowser_, &ResultsBrowserPanel::unitRasterShown, this,
            [this] { PageControl1->setCurrentIndex(0); });
    auto* layout = new QHBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(resultsBrowser_);
    return tab;
}

// The object name is what action() and setRunBlockedCommandsEnabled find the action by.
QAction* TForm1::addMenuAction(QMenu* menu, const QString& caption, const QString& objectName) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    return action;
}

// Actions that start analysis programs are collected in analysisActions_ so
// setRunBlockedCommandsEnabled can disable them during a run. The Visualization, Classification
// and Conditioned Spikes menus start disabled and are enabled by a successful OpenSpikeFile.
void TForm1::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    QMenu* open = file->addMenu(QStringLiteral("&Open"));
    open->setObjectName(QStringLiteral("Open1"));
    connect(addMenuAction(open, QStringLiteral("&Multicolumn"), QStringLiteral("Multicolumn1")),
            &QAction::triggered, this, &TForm1::Multicolumn1Click);
    QMenu* pairs = open->addMenu(QStringLiteral("Pairs"));
    pairs->setObjectName(QStringLiteral("Pairs1"));
    connect(addMenuAction(pairs, QStringLiteral("Time,Electrode"), QStringLiteral("TimeElectrode1")),
            &QAction::triggered, this, &TForm1::TimeElectrode1Click);
    connect(addMenuAction(pairs, QStringLiteral("Electrode,Time"), QStringLiteral("ElectrodeTime1")),
            &QAction::triggered, this, &TForm1::ElectrodeTime1Click);
    connect(addMenuAction(file, QStringLiteral("Save  "), QStringLiteral("Save1")),
            &QAction::triggered, this, &TForm1::Save1Click);
    connect(addMenuAction(file, QStringLiteral("Export to CSV"), QStringLiteral("ExporttoCSV1")),
            &QAction::triggered, this, &TForm1::ExporttoCSV1Click);
    QAction* printLogger =
        addMenuAction(file, QStringLiteral("Print Event Logger"), QStringLiteral("PrintEventLogger1"));
    printLogger->setEnabled(false); // printing arrives with its own change
    file->addSeparator();
    connect(addMenuAction(file, QStringLiteral("Exit"), QStringLiteral("Exit1")),
            &QAction::triggered, this, &TForm1::Exit1Click);

    Visualization1 = menuBar()->addMenu(QStringLiteral("Visualization"));
    Visualization1->setObjectName(QStringLiteral("Visualization1"));
    connect(addMenuAction(Visualization1, QStringLiteral("Print Graph"), QStringLiteral("PrintGraph1")),
            &QAction::triggered, this, &TForm1::PrintGraph1Click);
    connect(addMenuAction(Visualization1, QStringLiteral("Clear Graph"), QStringLiteral("ClearGraph1")),
            &QAction::triggered, this, &TForm1::ClearGraph1Click);
    using Handler = void (TForm1::*)();
    // Only Frames, Columns and Rows start programs; Print, Clear and Rasters stay out of
    // analysisActions_ and remain usable while a run is in progress.
    const std::tuple<const char*, const char*, Handler> activity[] = {
        {"Frames", "Frames1", &TForm1::Frames1Click},
        {"Columns", "Columns1", &TForm1::Columns1Click},
        {"Rows", "Rows1", &TForm1::Rows1Click}};
    for (const auto& [caption, name, handler] : activity) {
        QAction* a =
            addMenuAction(Visualization1, QString::fromLatin1(caption), QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        analysisActions_ << a;
    }
    connect(addMenuAction(Visualization1, QStringLiteral("Rasters"), QStringLiteral("Rasters1")),
            &QAction::triggered, this, &TForm1::Rasters1Click);
    addMenuAction(Visualization1, QStringLiteral("Population Response"),
                  QStringLiteral("PopulationResponse1"))
        ->setEnabled(false);
    addMenuAction(Visualization1, QStringLiteral("CS Population Response"),
                  QStringLiteral("CSPopulationResponse1"))
        ->setEnabled(false);
    Visualization1->setEnabled(false);

    Classification1 = menuBar()->addMenu(QStringLiteral("Classification"));
    Classification1->setObjectName(QStringLiteral("Classification1"));
    const std::tuple<const char*, const char*, Handler> classification[] = {
        {"PSTH", "PSTH1", &TForm1::PSTH1Click},
        {"Autocorrelation", "Autocorrelation1", &TForm1::Autocorrelation1Click},
        {"Crosscorrelation ", "Crosscorrelationwithstimulus1",
         &TForm1::Crosscorrelationwithstimulus1Click},
        {"ISI Histograms", "ISIHistogram1", &TForm1::ISIHistogram1Click},
        {"Rate Histograms", "FrequencyHistograms1", &TForm1::FrequencyHistograms1Click},
        {"Frequency Histograms", "FrequencyHistogram1", &TForm1::FrequencyHistogram1Click},
        {"Rate vs Time Curves", "FrequencyvsTime1", &TForm1::FrequencyvsTime1Click}};
    // Each entry is connected to its handler and added to analysisActions_, so every
    // Classification command is blocked during a run.
    for (const auto& [caption, name, handler] : classification) {
        QAction* a =
            addMenuAction(Classification1, QString::fromLatin1(caption), QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        analysisActions_ << a;
    }
    // Hidden, but still in analysisActions_, so its enabled state keeps following the other
    // analysis actions.
    action(QStringLiteral("FrequencyHistograms1"))->setVisible(false);
    Classification1->setEnabled(false);

    ConditionedSpikes1 = menuBar()->addMenu(QStringLiteral("Conditioned Spikes"));
    ConditionedSpikes1->setObjectName(QStringLiteral("ConditionedSpikes1"));
    addMenuAction(ConditionedSpikes1, QStringLiteral("Sweep Windows"), QStringLiteral("SweepWindows1"))
        ->setEnabled(false);
    addMenuAction(ConditionedSpikes1, QStringLiteral("One Window"), QStringLiteral("OneWindow1"))
        ->setEnabled(false);
    ConditionedSpikes1->setEnabled(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    addMenuAction(help, QStringLiteral("Help Topics"), QStringLiteral("HelpTopics1"))
        ->setEnabled(false);
    connect(addMenuAction(help, QStringLiteral("About"), QStringLiteral("About1")),
            &QAction::triggered, this, &TForm1::About1Click);
    // What the analysis programs printed, for a user who closed the console window.
    help->addSeparator();
    // Reopens the console after the user has closed it; RunRoutine only shows it by itself on the
    // first run or when a run goes wrong.
    connect(addMenuAction(help, QStringLiteral("Analysis Console"),
                          QStringLiteral("AnalysisConsole1")),
            &QAction::triggered, this, [this] {
                console_->show();
                console_->raise();
            });
}

// An empty log gives an empty list rather than the single empty string that split would return.
QStringList TForm1::loggerLines() const {
    QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList TForm1::processListLines() const { return Memo3->lines(); }

// n is 1-based to match the names Edit1 to Edit12; any n outside 1 to 12 gives nullptr.
QLineEdit* TForm1::settingsEdit(int n) const { return (n >= 1 && n <= 12) ? Edits[n - 1] : nullptr; }

// Copies the raw texts of the twelve edits in kSettingFields order; parsing and checking are left
// to ConvertSettings and ToReal.
SettingsTexts TForm1::settingsTexts() const {
    SettingsTexts t;
    QString* fields[12] = {&t.grafx, &t.grafy, &t.elecx, &t.elecy, &t.clases, &t.spikad,
                           &t.bin,   &t.ton,   &t.toff,  &t.lagMax, &t.identifier1,
                           &t.identifier2};
    for (int i = 0; i < 12; ++i)
        *fields[i] = Edits[i]->text();
    return t;
}

// Compares against the title as passed to addMenu, mnemonic included, so the File menu is found as
// "&File"; nullptr if no top-level menu matches.
QMenu* TForm1::menu(const QString& title) const {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

// Searches all descendants by object name, which reaches the actions inside nested menus such as
// Open and Pairs; nullptr if there is no match.
QAction* TForm1::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void TForm1::Log(const QString& line) { Memo1->appendPlainText(line); }

// The row is rounded to the nearest unit, and a unit is named only when it lies in 1 to
// min(UnitCount, kMaxUnits) and the row is strictly within 0.5 of it. For example, row 12.5 rounds
// to 13, but |12.5 - 13| is not below 0.5, so only the time is shown. In pairs mode the unit
// number also gives an electrode as u / 5 and u % 5, so unit 12 becomes 2.2.
QString TForm1::RasterPositionText(double time, double row) const {
    QString text = QStringLiteral("%1 s").arg(locale().toString(time, 'f', 4));
    const int u = static_cast<int>(std::lround(row));
    const DataSet& d = state_.data;
    if (u >= 1 && u <= std::min(d.UnitCount, kMaxUnits) && std::abs(row - u) < 0.5) {
        text += QStringLiteral(", unit %1").arg(u);
        if (!d.MulticolumnMode)
            text += QStringLiteral(" (electrode %1.%2)").arg(u / 5).arg(u % 5);
        text += QStringLiteral(", %1 spikes").arg(d.SpikeCount(u));
    }
    return text;
}

// Every failed exchange-file write in this window is reported through this one error dialog.
void TForm1::reportWriteFailure(const std::string& error) {
    dialogs_->error(this, fromStd(error));
}

void TForm1::OpenSpikeFile(bool multicolumn, bool timeFirst) {
    // The file is chosen and read before anything of the open data set is touched, so a
    // cancelled dialog or a bad file leaves the user's work as it was.
    const QString path = dialogs_->openFileName(this, QStringLiteral("Open spike file"));
    if (path.isEmpty())
        return;
    // The user identifiers are read from the edits at open time, so changing them later only takes
    // effect after the file is reopened, as kNeedsStimulus tells the user.
    const SettingsTexts texts = settingsTexts();
    ImportOptions options;
    options.identifier1 = texts.identifier1.toStdString();
    options.identifier2 = texts.identifier2.toStdString();
    options.decimalPoint = locale().decimalPoint().at(0).toLatin1();
    options.timeFirst = timeFirst;

    ImportOutcome outcome;
    {
        // The wait cursor is held only while the file is read and is restored before any dialog
        // can appear.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        outcome = multicolumn ? ReadMulticolumnFile(path.toStdString(), options)
                              : ReadPairsFile(path.toStdString(), options);
        QApplication::restoreOverrideCursor();
    }
    if (!outcome.ok()) {
        dialogs_->error(this, fromStd(outcome.error->describe()));
        return;
    }

    // The exchange files follow the data set on screen: when they cannot be written, the
    // import stops and the open data set (and, as far as the disk allows, its files) stays.
    const std::string spikesPath = ExchangePath(QStringLiteral("spikes.tvn")).toStdString();
    const std::string stimPath = ExchangePath(QStringLiteral("stim.tvn")).toStdString();
    std::string error;
    // The spikes file is written first; if it fails, the stimulus file is not touched. If a data
    // set is already open (the Visualization menu is enabled only after a successful open), both
    // of its files are written back. Errors from that rewrite are ignored, and only the first
    // error is reported.
    if (!WriteSpikesFile(spikesPath, outcome.data.SpikeTimes, &error) ||
        !WriteStimFile(stimPath, outcome.data.StimTable, &error)) {
        if (Visualization1->isEnabled()) {
            std::string ignored;
            WriteSpikesFile(spikesPath, state_.data.SpikeTimes, &ignored);
            WriteStimFile(stimPath, state_.data.StimTable, &ignored);
        }
        reportWriteFailure(error);
        return;
    }

    // From here on the new data set replaces the old one. The mode flags come from the menu entry
    // that was used, and Multicolumn1Click reuses the stored TimeFirst.
    state_.data = std::move(outcome.data);
    resultsBrowser_->dataSetReplaced();
    state_.data.MulticolumnMode = multicolumn;
    state_.data.TimeFirst = timeFirst;
    // Cleared so the stimulus trace drawn below is given false.
    state_.KeepRaster = false;
    // The conditioned spikes belonged to the previous recording; the population response
    // stays until the next one is computed.
    state_.ConditionedTimes.assign(1, {});
    const DataSet& data = state_.data;

    Log(QDir::toNativeSeparators(path) + QStringLiteral("  opened"));
    Log(QStringLiteral("Plotting Raster Plot..."));
    for (const std::string& note : outcome.notes)
        Log(fromStd(note));

    SpeedButton1->setVisible(true);
    SpeedButton2->setVisible(true);

    const char decimalPoint = options.decimalPoint;
    // The recording time and active cell count are logged only for pairs files.
    if (!multicolumn) {
        Log(QStringLiteral("Recording time: ") +
            fromStd(GeneralNumberText(data.RecordingTime, decimalPoint)) +
            QStringLiteral(" seconds"));
        Log(QStringLiteral("%1 active cells").arg(data.ActiveCells()));
    }
    // A StimNext of 1 counts as no stimulus, the same threshold hasStimulus uses.
    if (data.StimNext() == 1) {
        dialogs_->message(this, QStringLiteral("No stimulus information found, please verify the "
                                               "User Identifiers in the General Settings panel"));
        Log(multicolumn ? QStringLiteral("No stimulus information found...")
                        : QStringLiteral("No stimulus information found "));
        Log(QStringLiteral("Please, verify the User Identifiers on the General Settings Panel"));
        Log(QStringLiteral(
            "and reload the file if processes to run will require stimulus info..."));
    }

    DrawStimulusTrace(data.UnitCount);
    DrawRaster();
    Visualization1->setEnabled(true);
    Classification1->setEnabled(true);
    ConditionedSpikes1->setEnabled(true);
}

// KeepRaster applies to one draw only; it is reset after every trace.
void TForm1::DrawStimulusTrace(int baseline) {
    Chart1->drawStimulusTrace(baseline, state_.data.StimTable, state_.KeepRaster);
    state_.KeepRaster = false;
}

void TForm1::DrawRaster() { Chart1->drawRaster(state_.data); }

// Writes stim, spikes, population response (only when PopulationCounts is set) and conditioned
// spikes, in that order. The first failed write stops the sequence, and the files after it are
// left as they were on disk.
void TForm1::SaveAll() {
    std::string error;
    const DataSet& data = state_.data;
    const QString stim = ExchangePath(QStringLiteral("stim.tvn"));
    if (!WriteStimFile(stim.toStdString(), data.StimTable, &error))
        return reportWriteFailure(error);
    Log(QStringLiteral("Saving stimulus information at ") + DisplayPath(stim));
    const QString spikes = ExchangePath(QStringLiteral("spikes.tvn"));
    if (!WriteSpikesFile(spikes.toStdString(), data.SpikeTimes, &error))
        return reportWriteFailure(error);
    Log(QStringLiteral("Saving spikes matrix at ") + DisplayPath(spikes));
    const QString pop = ExchangePath(QStringLiteral("popspikes.tvn"));
    if (state_.PopulationCounts &&
        !WritePopSpikesFile(pop.toStdString(), *state_.PopulationCounts, &error))
        return reportWriteFailure(error);
    Log(QStringLiteral("Saving population response at ") + DisplayPath(pop));
    if (!WriteSpikesFile(ExchangePath(QStringLiteral("cspikes.tvn")).toStdString(),
                         state_.ConditionedTimes, &error))
        return reportWriteFailure(error);
    Log(QStringLiteral("Saving conditioned spikes at cspikes.tvn"));
}

// The texts are converted for the current data set's mode. A zero bin gives an information box and
// an invalid number gives an error; either way nothing is written. state_.Params is updated only
// after param.tvn has been written, so it matches the last file that was written. Returning false
// tells callers not to start a run.
bool TForm1::WriteParamFile() {
    const SettingsConversion converted =
        ConvertSettings(settingsTexts(), state_.data.MulticolumnMode, locale());
    switch (converted.status) {
    case SettingsConversion::Status::ZeroBin:
        dialogs_->information(this, QStringLiteral("Bin \"0.0\" is not allowed"));
        return false;
    case SettingsConversion::Status::InvalidNumber:
        dialogs_->error(this, converted.message);
        return false;
    case SettingsConversion::Status::Ok:
        break;
    }
    const QString path = ExchangePath(QStringLiteral("param.tvn"));
    std::string error;
    if (!quorvex::WriteParamFile(path.toStdString(), converted.params, &error)) {
        reportWriteFailure(error);
        return false;
    }
    state_.Params = converted.params;
    Log(QStringLiteral("Parameters saved at ") + DisplayPath(path));
    return true;
}

// Multicolumn keeps the time order of the data set already open; the two Pairs entries choose the
// order explicitly.
void TForm1::Multicolumn1Click() { OpenSpikeFile(true, state_.data.TimeFirst); }
void TForm1::TimeElectrode1Click() { OpenSpikeFile(false, true); }
void TForm1::ElectrodeTime1Click() { OpenSpikeFile(false, false); }
void TForm1::Save1Click() { SaveAll(); }
void TForm1::ExporttoCSV1Click() {}
void TForm1::PrintGraph1Click() {}
void TForm1::Exit1Click() { close(); }

void TForm1::ClearGraph1Click() { Chart1->clearAll(); }

// Redraws the stimulus trace and the raster from state_ without rereading any file.
void TForm1::Rasters1Click() {
    DrawStimulusTrace(state_.data.UnitCount);
    DrawRaster();
}

void TForm1::BitBtn1Click() { WriteParamFile(); }
void TForm1::SpeedButton1Click() { Rasters1Click(); }
void TForm1::SpeedButton2Click() { ClearGraph1Click(); }

void TForm1::About1Click() {
    dialogs_->message(this, QStringLiteral("Quorvex v2.0\nSpike train analysis for "
                                           "multi-electrode array recordings."));
}

} // namespace quorvex

namespace quorvex {

// True once any analysis command has called enableEditPlotMode.
bool TForm1::editPlotModeEnabled() const { return PageControl1->isTabEnabled(1); }

// More than one in StimNext means the open data set has stimulus information; PSTH and
// crosscorrelation refuse to run without it.
bool TForm1::hasStimulus() const { return state_.data.StimNext() > 1; }

void TForm1::enableEditPlotMode() { PageControl1->setTabEnabled(1, true); }

void TForm1::logProcess(const QStringList& lines) {
    // An empty first line must stay a line of its own, which appending to an empty text
    // edit would swallow; the list is short, so it is simply set again.
    Memo3->appendLines(lines);
}

// The open and save actions and both Send buttons are blocked as well, because each of them writes
// exchange files.
void TForm1::setRunBlockedCommandsEnabled(bool enabled) {
    // While a program runs it reads the exchange files, and the launcher reads the completion
    // mark of param.tvn afterwards: nothing may rewrite those files in between.
    for (QAction* a : analysisActions_)
        a->setEnabled(enabled);
    // Each name must be an object name set in buildMenus, since action() returns nullptr for an
    // unknown name.
    for (const char* name : {"Multicolumn1", "TimeElectrode1", "ElectrodeTime1", "Save1"})
        action(QString::fromLatin1(name))->setEnabled(enabled);
    BitBtn1->setEnabled(enabled);
    AboutBox->BitBtn1->setEnabled(enabled);
    resultsBrowser_->setRunning(!enabled);
}

// The routine runs only if param.tvn was written; invalid settings or a failed write stop it
// there.
void TForm1::WriteParamsAndRun() {
    if (WriteParamFile())
        RunRoutine();
}

// Starts the program for state_.RoutineIndex, waits for it, and reports the outcome. Callers must
// set RoutineIndex and write param.tvn first.
void TForm1::RunRoutine() {
    // Closing the main window during the wait cancels the application's own quit while the
    // outcome box is up, so the quit is asked for again once the outcome has been reported.
    const auto quitIfClosing = qScopeGuard([this] {
        // Queued, so the quit runs from the event loop after RunRoutine has returned and its
        // outcome box has closed.
        if (closingDuringRun_)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const Routine& routine = RoutineAt(state_.RoutineIndex);
    const QString program = ProgramPath(QString::fromLatin1(routine.program));
    console_->beginRun(QDir::toNativeSeparators(program));
    // The console opens by itself on the first run; later the user decides, except when a
    // run goes wrong and its output tells why.
    if (!consoleShown_) {
        console_->show();
        consoleShown_ = true;
    }
    // While the window is closing, the console is not shown again, so it does not reappear during
    // shutdown.
    auto showConsole = [this] {
        if (!closingDuringRun_)
            console_->show();
    };

    // run returns its Result only after the wait, so the blocked commands come back only once the
    // program has ended, or once the wait was given up.
    setRunBlockedCommandsEnabled(false);
    const AnalysisLauncher::Result result = launcher_->run(program, ExchangeDirectory());
    setRunBlockedCommandsEnabled(true);
    // Every run that started is noted, including one whose wait was cancelled.
    if (result != AnalysisLauncher::Result::FailedToStart)
        resultsBrowser_->noteRunStarted(state_.RoutineIndex);

    if (result == AnalysisLauncher::Result::FailedToStart) {
        console_->endRun(QStringLiteral("could not start: ") + launcher_->startError());
        showConsole();
        dialogs_->message(this,
                          QStringLiteral("Error starting Process! Check that the requested "
                                         "routine be at ") +
                              DisplayPath(ExchangeDirectory()));
        return;
    }
    console_->endRun(result == AnalysisLauncher::Result::WaitCancelled
                         ? QStringLiteral("no longer waited for")
                         : QStringLiteral("ended, ") + launcher_->endDescription());
    // The completion mark is read from param.tvn after the run. An unreadable mark shows the error
    // and the console. A mark of 2.0 means the routine did not finish, and any other value is
    // reported as success: for example, 1.0 gives kRunSucceeded.
    double mark = 0.0;
    QString error;
    if (!ReadCompletionMark(ExchangePath(QStringLiteral("param.tvn")), &mark, &error)) {
        showConsole();
        dialogs_->error(this, error);
        return;
    }
    if (mark == 2.0)
        showConsole();
    dialogs_->message(this, mark == 2.0 ? kRunUnfinished : kRunSucceeded);
}

// Unlike Columns and Rows, the parameters are written before anything is logged, so invalid
// settings leave no Calculating line in the log.
void TForm1::Frames1Click() {
    state_.RoutineIndex = 0;
    if (!WriteParamFile())
        return;
    Log(QStringLiteral("Calculating Frame by Frame Activity..."));
    Log(kWaitLine);
    RunRoutine();
}

void TForm1::Columns1Click() {
    state_.RoutineIndex = 1;
    Log(QStringLiteral("Calculating Columnar Activity..."));
    Log(kWaitLine);
    WriteParamsAndRun();
}

void TForm1::Rows1Click() {
    state_.RoutineIndex = 2;
    Log(QStringLiteral("Calculating Row Activity..."));
    Log(kWaitLine);
    WriteParamsAndRun();
}

// The Edit Plot Mode tab is enabled before the window is checked, so it is enabled even when
// validation fails. Stop Time and Start Time must both parse and must differ: for example, 2 and 2
// is refused, while a stop earlier than the start passes.
void TForm1::PSTH1Click() {
    if (!hasStimulus()) {
        dialogs_->message(this, kNeedsStimulus);
        return;
    }
    enableEditPlotMode();
    state_.RoutineIndex = 3;
    const SettingsTexts t = settingsTexts();
    double start = 0.0, stop = 0.0;
    QString message;
    if (!ToReal(t.toff, locale(), &stop, &message) || !ToReal(t.ton, locale(), &start, &message)) {
        dialogs_->error(this, message);
        return;
    }
    if (stop - start == 0.0) {
        dialogs_->message(this, kEmptyWindow);
        return;
    }
    // The leading empty string puts a blank separator line before each run's entry; the values are
    // logged as typed, not as parsed.
    logProcess({QString(), QStringLiteral("Process run: PSTH"),
                QStringLiteral("Bin size: ") + t.bin + QStringLiteral(" [s]"),
                QStringLiteral("Start time: ") + t.ton + QStringLiteral(" [s]"),
                QStringLiteral("Stop time: ") + t.toff + QStringLiteral(" [s]")});
    Log(QStringLiteral("Calculating Peristimulus time histograms..."));
    Log(kWaitLine);
    WriteParamsAndRun();
}

// Autocorrelation needs no stimulus and does no checks of its own; WriteParamFile does all the
// validation.
void TForm1::Autocorrelation1Click() {
    enableEditPlotMode();
    state_.RoutineIndex = 4;
    const SettingsTexts t = settingsTexts();
    logProcess({QString(), QStringLiteral("Process run: Autocorrelation"),
                QStringLiteral("Bin size: ") + t.bin + QStringLiteral(" [s]"),
                QStringLiteral("Lag Max: ") + t.lagMax});
    Log(QStringLiteral("Calculating autocorrelograms..."));
    Log(kWaitLine);
    WriteParamsAndRun();
}

void TForm1::Crosscorrelationwithstimulus1Click() {
    if (!hasStimulus()) {
        dialogs_->message(this, kNeedsStimulus);
        return;
    }
    enableEditPlotMode();
    state_.RoutineIndex = 5;
    const SettingsTexts t = settingsTexts();
    logProcess({QString(), QStringLiteral("Process run: Crosscorrelation"),
                QStringLiteral("Bin size: ") + t.bin + QStringLiteral(" [s]"),
                QStringLiteral("Lag Max: ") + t.lagMax});
    Log(QStringLiteral("Calculating crosscorrelograms..."));
    Log(kWaitLine);
    WriteParamsAndRun();
}

// Only chooses the routine and opens the dialog; the run itself starts from AboutBoxBitBtn1Click.
// Index 6 is what AboutBoxFormShow reads as frequency mode.
void TForm1::FrequencyHistogram1Click() {
    enableEditPlotMode();
    state_.RoutineIndex = 6;
    AboutBox->show();
    AboutBox->raise();
}

// Index 7 makes AboutBoxFormShow set up the dialog for ISI histograms.
void TForm1::ISIHistogram1Click() {
    enableEditPlotMode();
    state_.RoutineIndex = 7;
    AboutBox->show();
    AboutBox->raise();
}

// The logged values are the raw bin, start and stop texts; they are not parsed here.
void TForm1::FrequencyvsTime1Click() {
    enableEditPlotMode();
    state_.RoutineIndex = 8;
    const SettingsTexts t = settingsTexts();
    logProcess({QString(), QStringLiteral("Process run: Rate vs Time"),
                QStringLiteral("Bin size: ") + t.bin + QStringLiteral(" [s]"),
                QStringLiteral("Start time: ") + t.ton + QStringLiteral(" [s]"),
                QStringLiteral("Stop time: ") + t.toff + QStringLiteral(" [s]")});
    Log(QStringLiteral("Calculating rate vs time curves..."));
    Log(kWaitLine);
    WriteParamsAndRun();
}

// Reachable only from code, since its menu action is hidden in buildMenus.
void TForm1::FrequencyHistograms1Click() {
    enableEditPlotMode();
    state_.RoutineIndex = 9;
    Log(QStringLiteral("Calculating rate histograms..."));
    Log(kWaitLine);
    WriteParamsAndRun();
}

// Called each time the dialog is shown. Only RoutineIndex 6 selects frequency mode, and any other
// index is treated as ISI.
void TForm1::AboutBoxFormShow() {
    const bool frequency = state_.RoutineIndex == 6;
    AboutBox->setFrequencyMode(frequency);
    Log(frequency ? QStringLiteral("Calculating frequency components...")
                  : QStringLiteral("Calculating ISI histograms..."));
    Log(kWaitLine);
}

// Puts back only the bin, start and stop edits, the three that AboutBoxBitBtn1Click overwrites
// with the dialog's values.
void TForm1::restoreWindowDefaults() {
    const SettingsTexts defaults = SettingsTexts::Defaults(locale());
    Edits[6]->setText(defaults.bin);
    Edits[7]->setText(defaults.ton);
    Edits[8]->setText(defaults.toff);
}

// The minimum (Edit2) is checked first and may not be zero; then the step (Edit1) and the maximum
// (Edit3) must parse. For example, a step of 0.5, a minimum of 1 and a maximum of 100 are copied
// into the bin, start and stop edits, so WriteParamFile writes them in those slots. Afterwards the
// edits get their defaults back.
void TForm1::AboutBoxBitBtn1Click() {
    QString message;
    double minimum = 0.0, step = 0.0;
    if (!ToReal(AboutBox->Edit2->text(), locale(), &minimum, &message)) {
        dialogs_->error(this, message);
        return;
    }
    if (minimum == 0.0) {
        dialogs_->message(this, QStringLiteral("0 ms Inter Spike Interval is not allowed."));
        return;
    }
    double maximum = 0.0;
    if (!ToReal(AboutBox->Edit1->text(), locale(), &step, &message) ||
        !ToReal(AboutBox->Edit3->text(), locale(), &maximum, &message)) {
        dialogs_->error(this, message);
        return;
    }
    // The step is kept in state_.Params.bin, and a successful WriteParamFile overwrites Params
    // again from the edits.
    state_.Params.bin = step;
    Edits[6]->setText(AboutBox->Edit1->text());
    Edits[7]->setText(AboutBox->Edit2->text());
    Edits[8]->setText(AboutBox->Edit3->text());
    // The process list gets Hz labels for the frequency routine (index 6) and ms labels otherwise.
    if (state_.RoutineIndex == 6)
        logProcess({QString(), QStringLiteral("Process run: Frequency Components Histogram"),
                    QStringLiteral("Frequency Step: ") + Edits[6]->text() + QStringLiteral(" [Hz]"),
                    QStringLiteral("Start Frequency: ") + Edits[7]->text() + QStringLiteral(" [Hz]"),
                    QStringLiteral("Stop Frequency: ") + Edits[8]->text() + QStringLiteral(" [Hz]")});
    else
        logProcess({QString(), QStringLiteral("Process run: ISI Histogram"),
                    QStringLiteral("ISI Step: ") + Edits[6]->text() + QStringLiteral(" [ms]"),
                    QStringLiteral("Start ISI: ") + Edits[7]->text() + QStringLiteral(" [ms]"),
                    QStringLiteral("Stop ISI: ") + Edits[8]->text() + QStringLiteral(" [ms]")});
    AboutBox->close();
    WriteParamsAndRun();
    // Runs whether or not the write and run succeeded, so the General Settings edits never keep
    // the dialog's values.
    restoreWindowDefaults();
}

// During a run, closing sets closingDuringRun_ before cancelling the wait, so RunRoutine sees the
// flag when run returns and queues the quit.
void TForm1::closeEvent(QCloseEvent* event) {
    // Closing during a run ends the wait; RunRoutine then reports the outcome and quits.
    if (launcher_->isRunning()) {
        closingDuringRun_ = true;
        launcher_->cancelWait();
    }
    // The console and the histogram dialog are closed together with the main window.
    console_->close();
    AboutBox->close();
    QMainWindow::closeEvent(event);
}

} // namespace quorvex
