#include "ConditionedSpikesCommands.h"

#include "ChooseVelocitiesDialog.h"
#include "ConditionedSpikesPanel.h"
#include "EventLogger.h"
#include "MainChart.h"
#include "UserDialogs.h"
#include "WorkbenchContext.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScopeGuard>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace quorvex {

namespace {

const QString kNeedsStimulus = QStringLiteral(
    "This routine requires of stimulus information for the calculation of the Conditioned "
    "Spikes correlated to Stimulus, please verify the User Identifiers on the General Settings "
    "panel in order to specify stimulus labels and reload the file.");

QStringList ToQt(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines)
        out << QString::fromStdString(line);
    return out;
}

// The computations run to their end on this thread (they take a fraction of a second on a
// full data set); the cursor says the window is busy meanwhile.
auto BusyCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
}

} // namespace

ConditionedSpikesCommands::ConditionedSpikesCommands(WorkbenchContext& context,
                                                     ConditionedSpikesPanel* panel, QObject* parent)
    : QObject(parent), ctx_(context), panel_(panel) {
    dialog_ = new ChooseVelocitiesDialog(ctx_.dialogs, ctx_.window);
    connect(dialog_, &ChooseVelocitiesDialog::velocitiesChosen, this,
            &ConditionedSpikesCommands::runOneWindow);
    connect(panel_, &ConditionedSpikesPanel::closed, this,
            &ConditionedSpikesCommands::onPanelClosed);
}

void ConditionedSpikesCommands::log(const QString& line) {
    ctx_.eventLog->appendLine(line);
}

void ConditionedSpikesCommands::warnWithoutStimulus() {
    // Without stimulus records the analysis still runs; every correlated count is 0.
    if (ctx_.state.data.StimNext() <= 1) ctx_.dialogs.message(ctx_.window, kNeedsStimulus);
}

bool ConditionedSpikesCommands::windowResizable() const {
    const QWidget* window = ctx_.window;
    return window && !window->isMaximized() && !window->isFullScreen();
}

void ConditionedSpikesCommands::showPanel() {
    if (panel_->isVisible()) return;
    // The window grows by the panel so the chart keeps its size, as far as the screen
    // allows; closing the panel gives back what was added.
    QWidget* window = ctx_.window;
    const int before = window ? window->width() : 0;
    panel_->show();
    if (!windowResizable()) return;
    // Let the layouts take in the panel first: they may already have widened the window to
    // its new minimum.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QWidget* parent = panel_->parentWidget();
    const int spacing = parent && parent->layout() ? std::max(0, parent->layout()->spacing()) : 0;
    int target = before + panel_->width() + spacing;
    if (const QScreen* screen = window->screen())
        target = std::min(target, screen->availableGeometry().width() -
                                      (window->frameGeometry().width() - window->width()));
    if (window->width() < target) window->resize(target, window->height());
    widenedBy_ = std::max(0, window->width() - before);
}

void ConditionedSpikesCommands::onPanelClosed() {
    if (!windowResizable()) return;
    QWidget* window = ctx_.window;
    // The window's minimum still counts the panel until every layout between them has
    // been told that the panel is gone.
    for (QWidget* w = panel_->parentWidget(); w && w != window; w = w->parentWidget())
        w->updateGeometry();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window->resize(std::max(window->minimumSizeHint().width(), window->width() - widenedBy_),
                   window->height());
    widenedBy_ = 0;
}

void ConditionedSpikesCommands::drawStimulusTrace(int baseline) {
    ctx_.chart->drawStimulusTrace(baseline, ctx_.state.data.StimTable);
}

void ConditionedSpikesCommands::OneWindow() {
    emit oneWindowRequested();
    warnWithoutStimulus();
    emit generalTabWanted();
    dialog_->showCentred();
}

std::string ConditionedSpikesCommands::recordingName() const {
    return QFileInfo(QString::fromStdString(ctx_.state.RecordingPath)).fileName().toStdString();
}

QString ConditionedSpikesCommands::conditionedTitle() const {
    return QString::fromStdString(ConditionedSpikesTitle(ctx_.state.ConditionedWindow));
}

void ConditionedSpikesCommands::beginAnalysis(const QString& whatItDoes,
                                              const std::string& recordingLine,
                                              const char* header) {
    log(QStringLiteral("Conditioned Spikes Analysis..."));
    log(whatItDoes);
    showPanel();
    ComputeRates(ctx_.state.data, rates_);
    // The list keeps the blocks of earlier recordings: each says which one it belongs to.
    panel_->appendLines(
        {QString(), QString::fromStdString(recordingLine), QString::fromLatin1(header)});
}

void ConditionedSpikesCommands::runOneWindow(int maxVelocity, int minVelocity) {
    maxVelocity_ = maxVelocity;
    minVelocity_ = minVelocity;
    const auto busy = BusyCursor();
    const VelocityWindow window{maxVelocity_, minVelocity_};
    beginAnalysis(QStringLiteral("Finding conditioned spikes, please wait..."),
                  OneWindowListHeader(recordingName(), window), kOneWindowHeader);
    ConditionedPassOutcome outcome =
        ConditionedPass(ctx_.state.data, rates_, maxVelocity_, minVelocity_);
    panel_->appendLines({QString::fromStdString(ConditionedReportLine(
        maxVelocity_, minVelocity_, outcome.correlated, outcome.columns))});
    // The CS population response and cspikes.tvn take the spikes of the last pass.
    ctx_.state.ConditionedTimes = std::move(outcome.times);
    ctx_.state.ConditionedWindow = window;
    drawStimulusTrace(ConditionedTraceBaseline(ctx_.state.ConditionedTimes));
    ctx_.chart->drawConditionedRaster(ctx_.state.ConditionedTimes, conditionedTitle());
}

void ConditionedSpikesCommands::SweepWindows() {
    warnWithoutStimulus();
    emit generalTabWanted();
    const auto busy = BusyCursor();
    beginAnalysis(QStringLiteral("Sweeping velocities to find conditioned spikes, please wait..."),
                  SweepListHeader(recordingName()), kSweepHeader);
    SweepOutcome sweep = quorvex::SweepWindows(ctx_.state.data, rates_);
    panel_->appendLines(ToQt(SweepReportLines(sweep)));
    // The sweep leaves the chart alone, but the last window counts as the last pass.
    ctx_.state.ConditionedTimes = std::move(sweep.lastTimes);
    ctx_.state.ConditionedWindow = sweep.windows.back().window;
}

void ConditionedSpikesCommands::drawPopulation(const std::vector<std::vector<double>>& columns,
                                               const QString& title) {
    const auto busy = BusyCursor();
    // What is drawn is what popspikes.tvn will hold.
    ctx_.state.Population = ComputePopulationResponse(columns, ctx_.state.data.PopBinCount);
    drawStimulusTrace(ctx_.state.Population->peak);
    ctx_.chart->drawPopulationResponse(ctx_.state.Population->bins, title);
}

void ConditionedSpikesCommands::PopulationResponse() {
    log(QStringLiteral("Calculating and Plotting Population Response..."));
    drawPopulation(ctx_.state.data.SpikeTimes,
                   QStringLiteral("All spikes of ") + QString::fromStdString(recordingName()));
}

void ConditionedSpikesCommands::CSPopulationResponse() {
    log(QStringLiteral("Calculating and Plotting Conditioned Spikes Population Response..."));
    // The two curves look alike: the title tells which window's spikes this one counts.
    drawPopulation(ctx_.state.ConditionedTimes, conditionedTitle());
}

} // namespace quorvex
