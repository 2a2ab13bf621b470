#pragma once

#include "FigureFile.h"
#include "PeriStimulusWindow.h"
#include "ResultsBrowser.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QCPBars;
class QCPGraph;
class QCPTextElement;
class QCustomPlot;
class QLabel;
class QPushButton;

namespace quorvex {

class MainChart;
class ProcessList;
class UserDialogs;
struct WorkbenchState;

// Edit Plot Mode: the result curves of a classification run, eight units to a page, the class
// lists, and the dismissal of bad units from the whole data set. The process list sits at the
// right; the panel appends to it and saves it.
class ResultsBrowserPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = ResultsBrowser::kSlots;
    using LogFunction = std::function<void(const QString&)>;

    // log takes the event logger's lines (the units a dismissal removed).
    ResultsBrowserPanel(WorkbenchState& state, UserDialogs& dialogs, MainChart* mainChart,
                        ProcessList* processList, LogFunction log, QWidget* parent = nullptr);

    // The launcher has started the routine's program: from now on its result files
    // belong to this session and may be plotted.
    void noteRunStarted(quorvex::Routine routine);
    // The routine's program finished its work: the caption says its results wait for Plot.
    void noteRunFinished(quorvex::Routine routine);
    // Asked before Dismiss Units rewrites spikes.tvn: false refuses (the user has been told).
    void setExchangeClaim(std::function<bool()> claim) { claimExchange_ = std::move(claim); }
    // A new recording was opened: the pages, the captions, the process list, the units chosen
    // for dismissal and the result files of earlier runs all belong to the old one, so the
    // tab starts again as it was before the first run.
    void dataSetReplaced();
    // While a program runs: Dismiss Units would rewrite spikes.tvn, which the program reads,
    // and Plot and Display Clusters would read result files it has not finished.
    void setRunning(bool running);

    const ResultsBrowser& browser() const { return browser_; }
    QCustomPlot* chart(int slot) const { return slots_[static_cast<std::size_t>(slot - 1)].plot; }
    QCPBars* bars(int slot) const { return slots_[static_cast<std::size_t>(slot - 1)].bars; }
    QString chartTitle(int slot) const;
    QString pageLabel() const;
    QString analysisTitle() const;
    QString xCaption() const;
    QString yCaption() const;

    // Operations of the tab, named as the analysis programs' users know them.
    // False, with the error shown and the loaded results kept, when a file cannot be read.
    bool LoadResults();
    void DrawResultPage();
    void NextResultPage();
    void PreviousResultPage();

    // The page on screen as one figure: the captions above, the eight charts as they are
    // laid out, the recording and the date below. The size is the charts' on screen.
    QSize pageFigureSize() const;
    // The peri-stimulus raster window opened last, while it is open.
    PeriStimulusWindow* periStimulusWindow() const { return periStimulusWindow_; }

signals:
    // One unit's spikes were drawn over the raster of the main chart, on the General tab.
    void unitRasterShown(int code);
    // Units were emptied in the data set: whatever was computed from them is out of date.
    void unitsDismissed(const std::vector<int>& codes);

public slots:
    void onPlot();
    void onNextPage();
    void onPreviousPage();
    void onDismissUnits();
    void onDisplayClusters();
    void onSaveList();
    void onPrintList();
    void onSelectUnit(int slot);
    void onDisplayRasterPlot(int slot);
    // The chart's unit's spikes around every stimulus onset over its PSTH, in a window.
    void onDisplayPeriStimulusRaster(int slot);
    // Saves the page of eight charts as one PNG, SVG or PDF figure.
    void onExportPage();

private:
    struct ChartSlot {
        QCustomPlot* plot = nullptr;
        QCPGraph* line = nullptr; // cleared with the page, never filled
        QCPBars* bars = nullptr;
        QCPTextElement* title = nullptr;
    };

    QCustomPlot* buildChart(int slot);
    // No bars, no title, the axes of a fresh chart: an empty chart shows nothing of the page
    // or recording before. The caller replots.
    static void clearSlot(ChartSlot& slot);
    void showStartCaptions();
    QPushButton* addButton(const QString& caption, const QString& objectName, const QString& hint);
    // Plot and Display Clusters read the files of the current routine; false (and the user told)
    // when they cannot belong to a classification run of this session.
    bool hasResultsToShow();
    // After Next or Previous: the new page, or "No more pages." when there was none.
    void showTurnedPage(bool turned);
    // Where the eight charts are in the panel, and the band of captions above them in a
    // page figure.
    QRect chartsArea() const;
    int pageHeaderHeight() const;

    WorkbenchState& state_;
    UserDialogs& dialogs_;
    MainChart* mainChart_;
    ProcessList* processList_;
    LogFunction log_;
    ResultsBrowser browser_;
    QSet<int> routinesRun_; // Routine values
    std::function<bool()> claimExchange_;

    std::array<ChartSlot, kSlots> slots_;
    QLabel* pageLabel_ = nullptr;
    QLabel* analysisTitle_ = nullptr;
    QLabel* xCaption_ = nullptr;
    QLabel* yCaption_ = nullptr;
    QPushButton* plotButton_ = nullptr;
    QPushButton* clustersButton_ = nullptr;
    QPushButton* dismissButton_ = nullptr;
    QPointer<PeriStimulusWindow> periStimulusWindow_;
    double figureScale_ = kDefaultFigureScale;
};

} // namespace quorvex
