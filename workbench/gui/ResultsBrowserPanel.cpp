/*
 * Shows the results of a classification run as pages of charts, four to a row, beside the process
 * list. Plot checks with hasResultsToShow that the current routine ran in this session, has
 * browser_ read param.data and the routine's matrix file in LoadResults, then DrawResultPage reads
 * param.tvn and fills each ChartSlot from browser_'s page. Next and Previous only turn browser_'s
 * page and redraw. Each chart's context menu works on the unit its slot shows: it marks the unit
 * for dismissal, draws its raster on mainChart_, or opens a peri-stimulus window. Dismiss Units
 * changes state_.data itself and rewrites spikes.tvn, and dataSetReplaced forgets every page and
 * run when a new data set arrives.
 */
#include "ResultsBrowserPanel.h"

#include "BrowserTexts.h"
#include "ExchangePaths.h"
#include "FigureExport.h"
#include "exchange/ExchangeFiles.h"
#include "MainChart.h"
#include "PeriStimulusRaster.h"
#include "PeriStimulusWindow.h"
#include "Printing.h"
#include "ProcessList.h"
#include "exchange/RoutineTable.h"
#include "UserDialogs.h"
#include "WorkbenchState.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>

namespace quorvex {

namespace {

// Shown by showTurnedPage whenever browser_ refuses to turn the page, at either end.
const QString kNoMorePages = QStringLiteral("No more pages.");
const QString kNoResults = QStringLiteral(
    "There are no classification results to show. Run an analysis of the Classification menu "
    "first; the Visualization analyses write no results for this tab.");

// Each chart fades from white to a colour of its own, so neighbouring units are told apart
// at a glance.
const QColor kChartColours[ResultsBrowser::kSlots] = {
    QColor(255, 236, 200), QColor(214, 236, 255), QColor(226, 255, 214), QColor(255, 222, 238),
    QColor(236, 226, 255), QColor(255, 250, 200), QColor(210, 250, 245), QColor(240, 232, 220),
};

// Rows of the main raster shown on each side of a unit's own row: row 10 gives a view from 5.5 to
// 14.5.
constexpr int kRasterNeighbours = 4;

// Both axes of a cleared chart get this range, so a slot with no unit shows a fixed 0 to 1 frame
// and not the scale of the page before.
const QCPRange kEmptyChartRange(0.0, 1.0);

const QString kNothingToDismiss = QStringLiteral(
    "No units are chosen for dismissal. Right-click a chart and choose \"Select unit for "
    "removing from dataset\" first.");

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// processList_ is made before this panel and is moved into its layout here; log may be empty, so
// every use of log_ checks it first.
ResultsBrowserPanel::ResultsBrowserPanel(WorkbenchState& state, UserDialogs& dialogs,
                                         MainChart* mainChart, ProcessList* processList,
                                         LogFunction log, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs), mainChart_(mainChart),
      processList_(processList), log_(std::move(log)) {
    setObjectName(QStringLiteral("resultsBrowserPanel"));

    analysisTitle_ = new QLabel;
    analysisTitle_->setObjectName(QStringLiteral("analysisTitle"));
    QFont bold = analysisTitle_->font();
    bold.setBold(true);
    analysisTitle_->setFont(bold);
    pageLabel_ = new QLabel;
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    xCaption_ = new QLabel;
    xCaption_->setObjectName(QStringLiteral("xCaption"));
    yCaption_ = new QLabel;
    yCaption_->setObjectName(QStringLiteral("yCaption"));
    // The four labels must exist before their start texts are set; the page label is whatever
    // browser_ reports before any results are loaded.
    showStartCaptions();
    for (QLabel* label : {analysisTitle_, pageLabel_, xCaption_, yCaption_})
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* captions = new QHBoxLayout;
    captions->addWidget(analysisTitle_, 2);
    captions->addWidget(pageLabel_, 1);
    captions->addWidget(xCaption_, 1);
    captions->addWidget(yCaption_, 1);

    auto* charts = new QGridLayout;
    charts->setSpacing(1);
    // Slot k goes to row (k - 1) / 4 and column (k - 1) % 4: slot 6 sits in row 1, column 1.
    for (int k = 1; k <= kSlots; ++k)
        charts->addWidget(buildChart(k), (k - 1) / 4, (k - 1) % 4);

    auto* buttons = new QHBoxLayout;
    plotButton_ = addButton(QStringLiteral("Plot"), QStringLiteral("plotButton"),
                            QStringLiteral("Plot Processed Units"));
    connect(plotButton_, &QPushButton::clicked, this, &ResultsBrowserPanel::onPlot);
    connect(addButton(QStringLiteral("Previous "), QStringLiteral("previousPageButton"),
                      QStringLiteral("Previous page of units")),
            &QPushButton::clicked, this, &ResultsBrowserPanel::onPreviousPage);
    connect(addButton(QStringLiteral("Next "), QStringLiteral("nextPageButton"),
                      QStringLiteral("Next page of units")),
            &QPushButton::clicked, this, &ResultsBrowserPanel::onNextPage);
    clustersButton_ =
        addButton(QStringLiteral("Display Clusters"), QStringLiteral("displayClustersButton"),
                  QStringLiteral("List the classes in the process list"));
    connect(clustersButton_, &QPushButton::clicked, this, &ResultsBrowserPanel::onDisplayClusters);
    connect(addButton(QStringLiteral("Save List"), QStringLiteral("saveListButton"),
                      QStringLiteral("Save the process list to a file")),
            &QPushButton::clicked, this, &ResultsBrowserPanel::onSaveList);
    connect(addButton(QStringLiteral("Print List"), QStringLiteral("printListButton"),
                      QStringLiteral("Print the process list")),
            &QPushButton::clicked, this, &ResultsBrowserPanel::onPrintList);
    connect(addButton(QStringLiteral("Export Page\u2026"), QStringLiteral("exportPageButton"),
                      QStringLiteral("Save the eight charts of this page as one figure")),
            &QPushButton::clicked, this, &ResultsBrowserPanel::onExportPage);
    dismissButton_ =
        addButton(QStringLiteral("Dismiss Units"), QStringLiteral("dismissUnitsButton"),
                  QStringLiteral("Dismiss Units from the entire dataset"));
    connect(dismissButton_, &QPushButton::clicked, this, &ResultsBrowserPanel::onDismissUnits);
    // Collects the push buttons that addButton made as children of this panel into the button row,
    // so a button added there needs no line of its own here.
    for (QPushButton* b : findChildren<QPushButton*>())
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(captions);
    left->addLayout(charts, 1);
    left->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(left, 1);
    // The list keeps between 180 and 280 pixels of the width; the charts take the rest.
    processList_->setMinimumWidth(180);
    processList_->setMaximumWidth(280);
    layout->addWidget(processList_);
}

// The button is parented to this panel but put in no layout; the constructor gathers all such
// buttons into the button row afterwards.
QPushButton* ResultsBrowserPanel::addButton(const QString& caption, const QString& objectName,
                                            const QString& hint) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    button->setToolTip(hint);
    return button;
}

// slot counts from 1, so slot - 1 indexes both slots_ and kChartColours; the ChartSlot is filled
// here and read by every later draw.
QCustomPlot* ResultsBrowserPanel::buildChart(int slot) {
    ChartSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
    auto* plot = new QCustomPlot(this);
    plot->setObjectName(QStringLiteral("resultChart%1").arg(slot));
    plot->setMinimumSize(160, 150);
    plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    plot->legend->setVisible(false);
    QLinearGradient gradient(0, 0, 0, 1);
    // In object mode the gradient's 0 to 1 spans the chart's own rectangle, so the fade runs from
    // top to bottom whatever the chart's size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.0, Qt::white);
    gradient.setColorAt(1.0, kChartColours[slot - 1]);
    plot->setBackground(QBrush(gradient));
    // Left, bottom and top margins follow the tick labels; the right one is a fixed 7 pixels so
    // the last tick label is not cut off.
    plot->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom | QCP::msTop);
    plot->axisRect()->setMargins(QMargins(0, 0, 7, 0));
    QFont small = plot->font();
    // Tick labels 1.5 points smaller than the chart's font, but never below 6: a 9 point font
    // gives 7.5, a 7 point font gives 6.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        axis->setTickLabelFont(small);
        axis->ticker()->setTickCount(4);
    }

    // A new row above the axis rect holds the title element, which DrawResultPage fills with the
    // unit's label.
    plot->plotLayout()->insertRow(0);
    s.title = new QCPTextElement(plot, QString(), small);
    plot->plotLayout()->addElement(0, 0, s.title);

    s.line = plot->addGraph();
    s.line->setPen(QPen(Qt::red));
    s.bars = new QCPBars(plot->xAxis, plot->yAxis);
    s.bars->setPen(QPen(QColor(0, 128, 0)));
    s.bars->setBrush(QColor(0, 200, 0));
    s.plot = plot;
    // Called last because clearSlot touches the line, bars, title and plot, all of which must be
    // set by then.
    clearSlot(s);

    auto* menu = new QMenu(plot);
    QAction* select = menu->addAction(QStringLiteral("Select unit for removing from dataset"));
    select->setObjectName(QStringLiteral("selectUnitForRemoving%1").arg(slot));
    // slot is captured by value, so each chart's menu acts on its own slot whatever page is shown.
    connect(select, &QAction::triggered, this, [this, slot] { onSelectUnit(slot); });
    QAction* raster = menu->addAction(QStringLiteral("Display raster plot"));
    raster->setObjectName(QStringLiteral("displayRasterPlot%1").arg(slot));
    connect(raster, &QAction::triggered, this, [this, slot] { onDisplayRasterPlot(slot); });
    QAction* periStimulus = menu->addAction(QStringLiteral("Display peri-stimulus raster"));
    periStimulus->setObjectName(QStringLiteral("displayPeriStimulusRaster%1").arg(slot));
    connect(periStimulus, &QAction::triggered, this,
            [this, slot] { onDisplayPeriStimulusRaster(slot); });
    // Only a PSTH is a count of spikes around the onsets; other curves have no such raster.
    connect(menu, &QMenu::aboutToShow, this, [this, periStimulus] {
        periStimulus->setVisible(browser_.loadedRoutine() == Routine::Psth);
    });
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu belongs to the chart and is deleted with it; the click position is mapped from
    // chart to screen coordinates.
    connect(plot, &QWidget::customContextMenuRequested, menu,
            [plot, menu](const QPoint& pos) { menu->popup(plot->mapToGlobal(pos)); });
    return plot;
}

// The base value is set back to 0 because DrawResultPage lifts the first chart's bars to their
// lowest value.
void ResultsBrowserPanel::clearSlot(ChartSlot& s) {
    s.line->data()->clear();
    s.bars->data()->clear();
    s.bars->setBaseValue(0.0);
    s.title->setText(QString());
    s.plot->xAxis->setRange(kEmptyChartRange);
    s.plot->yAxis->setRange(kEmptyChartRange);
}

void ResultsBrowserPanel::showStartCaptions() {
    analysisTitle_->setText(QStringLiteral("No Process Run"));
    pageLabel_->setText(QString::fromStdString(browser_.PageLabel()));
    xCaption_->setText(QStringLiteral("X:"));
    yCaption_->setText(QStringLiteral("Y:"));
}

QString ResultsBrowserPanel::chartTitle(int slot) const {
    return slots_[static_cast<std::size_t>(slot - 1)].title->text();
}
QString ResultsBrowserPanel::pageLabel() const {
    return pageLabel_->text();
}
QString ResultsBrowserPanel::analysisTitle() const {
    return analysisTitle_->text();
}
QString ResultsBrowserPanel::xCaption() const {
    return xCaption_->text();
}
QString ResultsBrowserPanel::yCaption() const {
    return yCaption_->text();
}

// Records the routine as run in this session; hasResultsToShow looks it up, and dataSetReplaced
// empties the set.
void ResultsBrowserPanel::noteRunStarted(Routine routine) {
    routinesRun_.insert(static_cast<int>(routine));
}

void ResultsBrowserPanel::noteRunFinished(Routine routine) {
    // Only routines with classification results announce them in the title; the others leave the
    // caption as it was.
    if (RoutineAt(routine).hasClassificationResults())
        analysisTitle_->setText(ResultsReadyCaption(routine));
}

void ResultsBrowserPanel::dataSetReplaced() {
    // Left on screen, the old pages would let Dismiss Units remove their unit codes from the
    // new data set and its spikes.tvn.
    browser_.Clear();
    routinesRun_.clear();
    for (ChartSlot& s : slots_) {
        clearSlot(s);
        s.plot->replot();
    }
    showStartCaptions();
    processList_->clearLines();
}

// Plot, Display Clusters and Dismiss Units read or change exchange files, so they are off while a
// run is going; page turning, saving, printing and export stay available.
void ResultsBrowserPanel::setRunning(bool running) {
    for (QPushButton* b : {plotButton_, clustersButton_, dismissButton_})
        b->setEnabled(!running);
}

bool ResultsBrowserPanel::hasResultsToShow() {
    // Result files left in the exchange directory by an earlier session may belong to
    // another recording, so only a run of this session counts.
    if (RoutineAt(state_.CurrentRoutine).hasClassificationResults() &&
        routinesRun_.contains(static_cast<int>(state_.CurrentRoutine)))
        return true;
    // The information box is this method's own reply, so callers only return when it gives false.
    dialogs_.information(this, kNoResults);
    return false;
}

// On failure browser_'s error is shown and the captions stay as they were; on success the page
// label and the three captions switch to the routine's texts.
bool ResultsBrowserPanel::LoadResults() {
    const Routine routine = state_.CurrentRoutine;
    const QString matrix = ExchangePath(QString::fromLatin1(RoutineAt(routine).matrixFile));
    const auto failure = browser_.LoadResults(
        ExchangePath(QStringLiteral("param.data")).toStdString(), matrix.toStdString(), routine);
    if (failure) {
        dialogs_.error(this, fromStd(failure->describe()));
        return false;
    }
    pageLabel_->setText(fromStd(browser_.PageLabel()));
    const RoutineInfo* captions = &RoutineAt(routine);
    analysisTitle_->setText(QString::fromLatin1(captions->browserTitle));
    xCaption_->setText(QString::fromLatin1(captions->xCaption));
    yCaption_->setText(QString::fromLatin1(captions->yCaption));
    return true;
}

void ResultsBrowserPanel::DrawResultPage() {
    ResultFileError failure;
    const auto params =
        ReadDrawingParameters(ExchangePath(QStringLiteral("param.tvn")).toStdString(), &failure);
    // When param.tvn cannot be read the error is shown and every slot is drawn from a default
    // page, which holds no curve.
    if (!params) dialogs_.error(this, fromStd(failure.describe()));
    const std::vector<ResultsBrowser::Slot> page =
        params ? browser_.Page(*params, state_.data.RecordingTime)
               : std::vector<ResultsBrowser::Slot>(kSlots);
    for (int k = 1; k <= kSlots; ++k) {
        ChartSlot& s = slots_[static_cast<std::size_t>(k - 1)];
        const ResultsBrowser::Slot& content = page[static_cast<std::size_t>(k - 1)];
        // An empty chart keeps no title, bars or range of the page before: they would speak
        // of a unit it does not show.
        clearSlot(s);
        // A slot whose column is 0 gets no title.
        if (content.column != 0)
            s.title->setText(UnitLabel(content.code, state_.data.MulticolumnMode, locale()));
        if (!content.x.empty()) {
            const QVector<double> keys(content.x.begin(), content.x.end());
            const QVector<double> values(content.y.begin(), content.y.end());
            // The bin width comes from the distance between the first two keys; with a single key
            // it is the bin of param.tvn. Keys 0.0 and 0.5 give a step of 0.5 and bars 0.05 wide.
            const double step = keys.size() > 1 ? std::abs(keys[1] - keys[0]) : params->bin;
            // Narrow bars, a tenth of the bin, as the curves have always been drawn here.
            s.bars->setWidth(step > 0 ? step * 0.1 : 1.0);
            // The first chart draws its bars up from its lowest value rather than from 0.
            if (k == 1) s.bars->setBaseValue(*std::min_element(values.begin(), values.end()));
            // The true flag tells QCustomPlot the keys are already in ascending order, so it does
            // not sort them.
            s.bars->setData(keys, values, true);
            // The axes fit the new bars and replace the empty range clearSlot set.
            s.plot->rescaleAxes();
        }
        s.plot->replot();
    }
}

void ResultsBrowserPanel::NextResultPage() {
    showTurnedPage(browser_.NextResultPage());
}

void ResultsBrowserPanel::PreviousResultPage() {
    showTurnedPage(browser_.PreviousResultPage());
}

// A refused turn leaves page label and charts untouched; a turn updates the label first and then
// reads param.tvn again to draw the new page.
void ResultsBrowserPanel::showTurnedPage(bool turned) {
    if (!turned) {
        dialogs_.information(this, kNoMorePages);
        return;
    }
    pageLabel_->setText(fromStd(browser_.PageLabel()));
    DrawResultPage();
}

void ResultsBrowserPanel::onPlot() {
    // A failed load leaves the pages as they were.
    if (hasResultsToShow() && LoadResults()) DrawResultPage();
}

void ResultsBrowserPanel::onNextPage() {
    NextResultPage();
}
void ResultsBrowserPanel::onPreviousPage() {
    PreviousResultPage();
}

void ResultsBrowserPanel::onSelectUnit(int slot) {
    std::string error;
    // browser_ decides whether the slot holds a unit that can be marked; its message is shown as
    // it stands.
    if (!browser_.SelectUnit(slot, &error)) dialogs_.error(this, fromStd(error));
}

void ResultsBrowserPanel::onDisplayRasterPlot(int slot) {
    std::string error;
    const std::optional<int> code = browser_.UnitOfSlot(slot, &error);
    if (!code) {
        dialogs_.error(this, fromStd(error));
        return;
    }
    // The unit's spikes go over the raster already drawn: only the stimulus trace is redrawn.
    // The raster may be the compact one: the trace and the view follow its rows.
    const RasterRowMap& drawn = mainChart_->rowMap();
    // The trace stands above the raster already drawn; when nothing is drawn yet (no rows), it
    // uses the row count the data set's raster would have.
    const int top =
        drawn.rowCount() ? drawn.rowCount() : mainChart_->rowMapFor(state_.data).rowCount();
    // Keeps the existing raster under the unit's marks instead of clearing it for the new drawing.
    mainChart_->setKeepRaster(true);
    mainChart_->drawStimulusTrace(top, state_.data.StimTable);
    mainChart_->drawUnitRaster(state_.data, *code);
    // Every dot of the raster turns into a circle, so on the full view nothing tells which
    // row was asked for: show the unit's row with a few neighbours (a double click on the
    // chart gives the full view back).
    if (const int row = mainChart_->rowMap().rowOf(*code))
        mainChart_->yAxis->setRange(row - kRasterNeighbours - 0.5, row + kRasterNeighbours + 0.5);
    mainChart_->replot();
    // Signals listeners with the unit code whose raster has just been drawn.
    emit unitRasterShown(*code);
}

void ResultsBrowserPanel::onDisplayPeriStimulusRaster(int slot) {
    // The routine checked is the one loaded into browser_, not the current one, since the slots
    // show what was last plotted.
    if (browser_.loadedRoutine() != Routine::Psth) {
        dialogs_.information(this, QStringLiteral("The peri-stimulus raster shows the spikes a "
                                                  "PSTH counts: plot the results of a PSTH "
                                                  "run first."));
        return;
    }
    std::string error;
    const std::optional<int> code = browser_.UnitOfSlot(slot, &error);
    if (!code) {
        dialogs_.error(this, fromStd(error));
        return;
    }
    // The run's window and bin, as param.tvn gave them to the program; the onsets and the
    // spikes are those of the open recording, which the run read.
    const ParamRecord& run = state_.Params;
    PeriStimulusWindow::Content content;
    content.unit = *code;
    content.unitLabel = UnitLabel(*code, state_.data.MulticolumnMode, locale());
    // A code outside SpikeTimes gives an empty spike list, so the window opens with no spikes
    // rather than failing.
    const std::vector<double>& spikes =
        *code >= 0 && static_cast<std::size_t>(*code) < state_.data.SpikeTimes.size()
            ? state_.data.SpikeTimes[static_cast<std::size_t>(*code)]
            : std::vector<double>{};
    content.raster = AlignOnOnsets(spikes, PsthOnsets(state_.data.StimTable),
                                   PsthWindow{run.ton, run.toff, run.bin});
    // The PSTH values are read back from the slot's bars as drawn, in ascending key order.
    const QCPBars* bars = slots_[static_cast<std::size_t>(slot - 1)].bars;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
        content.psth.push_back(it->value);
    content.psthCaption = QStringLiteral("PSTH (%1)").arg(
        QString::fromLatin1(RoutineAt(Routine::Psth).yCaption).remove(QStringLiteral("Y:")).trimmed());
    content.footer = FigureFooter(state_.RecordingPath);
    // The window is a child of this panel; periStimulusWindow_ keeps only the latest one opened.
    auto* window = new PeriStimulusWindow(std::move(content), dialogs_, figureScale_, this);
    periStimulusWindow_ = window;
    window->show();
    window->raise();
}

// The union of every chart's rectangle in panel coordinates, starting from an empty rectangle, so
// it spans the whole grid.
QRect ResultsBrowserPanel::chartsArea() const {
    QRect charts;
    for (const ChartSlot& s : slots_)
        charts |= QRect(s.plot->mapTo(this, QPoint(0, 0)), s.plot->size());
    return charts;
}

// The header is the bold title's height plus 8 pixels of room for the caption line of an exported
// page.
int ResultsBrowserPanel::pageHeaderHeight() const {
    return analysisTitle_->sizeHint().height() + 8;
}

QSize ResultsBrowserPanel::pageFigureSize() const {
    const QRect charts = chartsArea();
    return {charts.width(), charts.height() + pageHeaderHeight()};
}

// Draws one caption line across the top, then each chart moved by its offset in the grid plus the
// header height: a chart 300 by 150 pixels from the grid's corner with a 30 pixel header is drawn
// at (300, 180).
void ResultsBrowserPanel::onExportPage() {
    if (!browser_.loaded()) {
        dialogs_.information(this, QStringLiteral("There is no page to export: press Plot "
                                                  "first."));
        return;
    }
    const QRect charts = chartsArea();
    const int header = pageHeaderHeight();
    FigureContent content;
    content.size = pageFigureSize();
    for (const ChartSlot& s : slots_)
        content.plots << s.plot;
    const QString caption = QStringLiteral("%1    %2    %3    %4")
                                .arg(analysisTitle(), pageLabel(), xCaption(), yCaption());
    content.paint = [this, charts, header, caption](QCPPainter& painter) {
        QFont bold = analysisTitle_->font();
        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(QRect(4, 0, charts.width() - 8, header), Qt::AlignLeft | Qt::AlignVCenter,
                         caption);
        for (const ChartSlot& s : slots_) {
            const QPoint at = s.plot->mapTo(this, QPoint(0, 0)) - charts.topLeft();
            painter.save();
            painter.translate(at.x(), at.y() + header);
            s.plot->toPainter(&painter, s.plot->width(), s.plot->height());
            painter.restore();
        }
    };
    const QString path = ExportFigure(this, dialogs_, QStringLiteral("Export Page"), figureScale_,
                                      content, FigureFooter(state_.RecordingPath));
    // An empty path means nothing was written, and then nothing is logged.
    if (!path.isEmpty() && log_) log_(QStringLiteral("Page saved at ") + QDir::toNativeSeparators(path));
}

// The order is: confirm, claim the exchange, remove the units from state_.data, rewrite
// spikes.tvn, record them in the process list and log, signal, and only then report a failed
// write.
void ResultsBrowserPanel::onDismissUnits() {
    const std::vector<int> units = browser_.UnitsToDismiss();
    if (units.empty()) {
        dialogs_.information(this, kNothingToDismiss);
        return;
    }
    // Dismissal cannot be undone short of opening the file again: the user sees which units
    // of which recording go before anything changes.
    const QString labels = UnitLabelList(units, state_.data.MulticolumnMode, locale());
    const QString recording = QDir::toNativeSeparators(fromStd(state_.RecordingPath));
    const int count = static_cast<int>(units.size());
    if (!dialogs_.question(this, DismissQuestion(labels, count, recording))) return;
    // claimExchange_ may be unset, and then no claim is made; a refused claim stops before the
    // data set changes.
    if (claimExchange_ && !claimExchange_()) return;
    QStringList lines{QStringLiteral(" "), QStringLiteral("Dismissed units")};
    browser_.DismissUnits(state_.data);
    // The list in the process list comes from browser_'s dismiss list after the dismissal, not
    // from units.
    for (const int code : browser_.DismissList())
        lines << UnitLabel(code, state_.data.MulticolumnMode, locale());
    const QString path = ExchangePath(QStringLiteral("spikes.tvn"));
    std::string error;
    const bool written = WriteSpikesFile(path.toStdString(), state_.data.SpikeTimes, &error);
    lines << QStringLiteral(" ");
    processList_->appendLines(lines);
    if (log_) log_(DismissLogLine(labels, count, recording, written));
    // The data set lost them whether or not spikes.tvn could be rewritten.
    emit unitsDismissed(units);
    if (!written) dialogs_.error(this, fromStd(error));
}

void ResultsBrowserPanel::onDisplayClusters() {
    if (!hasResultsToShow()) return;
    const Routine routine = state_.CurrentRoutine;
    const QString path = ExchangePath(QStringLiteral("Classes/") +
                                      QString::fromLatin1(RoutineAt(routine).classFile));
    // The class file lies under Classes/ in the exchange directory and is read with the number of
    // classes the run's parameters give.
    const ClassTableRead table = ReadClassFile(path.toStdString(), state_.Params.clases);
    if (!table.ok()) {
        dialogs_.error(this, fromStd(table.error->describe()));
        return;
    }
    QStringList lines{QString(), QString::fromLatin1(RoutineAt(routine).classListTitle),
                      QStringLiteral(" ")};
    for (const std::vector<double>& line : table.data.lines)
        lines << ClusterListLine(line, locale());
    processList_->appendLines(lines);
}

void ResultsBrowserPanel::onSaveList() {
    const QString fileName = dialogs_.saveFileName(this, QStringLiteral("Save List"));
    if (fileName.isEmpty()) return;
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves any earlier file whole; each line is written as UTF-8 ending in a newline.
    QSaveFile file(fileName);
    QByteArray text;
    for (const QString& line : processList_->lines())
        text += line.toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        dialogs_.error(this, QDir::toNativeSeparators(fileName) + QStringLiteral(": ") +
                                 file.errorString());
        return;
    }
    processList_->appendLines(
        {QString(), QStringLiteral("List saved at") + QDir::toNativeSeparators(fileName)});
}

void ResultsBrowserPanel::onPrintList() {
    // Prints the lines kept by the list in the list's own font.
    PrintList(this, dialogs_, processList_->lines(), processList_->font());
}

} // namespace quorvex
