#include "ConditionedSpikesCommands.h"

#include "ChooseVelocitiesDialog.h"
#include "ConditionedSpikesPanel.h"
#include "MainChart.h"
#include "UserDialogs.h"
#include "WorkbenchState.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScopeGuard>
#include <QScreen>
#include <QWidget>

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

ConditionedSpikesCommands::ConditionedSpikesCommands(WorkbenchState& state, UserDialogs& dialogs,
                                                     MainChart* chart,
                                                     ConditionedSpikesPanel* panel, LogFunction log,
                                                     QWidget* window)
    : QObject(window), state_(state), dialogs_(dialogs), chart_(chart), panel_(panel),
      log_(std::move(log)), window_(window) {
    dialog_ = new ChooseVelocitiesDialog(dialogs_, window_);
    connect(dialog_, &ChooseVelocitiesDialog::velocitiesChosen, this,
            &ConditionedSpikesCommands::runOneWindow);
    connect(panel_, &ConditionedSpikesPanel::closed, this,
            &ConditionedSpikesCommands::onPanelClosed);
}

void ConditionedSpikesCommands::warnWithoutStimulus() {
    // Without stimulus records the analysis still runs; every correlated count is 0.
    if (state_.data.StimNext() <= 1) dialogs_.message(window_, kNeedsStimulus);
}

bool ConditionedSpikesCommands::windowResizable() const {
    return window_ && !window_->isMaximized() && !window_->isFullScreen();
}

void ConditionedSpikesCommands::showPanel() {
    if (panel_->isVisible()) return;
    // The window grows by the panel so the chart keeps its size, as far as the screen
    // allows; closing the panel gives back what was added.
    const int before = window_ ? window_->width() : 0;
    panel_->show();
    if (!windowResizable()) return;
    // Let the layouts take in the panel first: they may already have widened the window to
    // its new minimum.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QWidget* parent = panel_->parentWidget();
    const int spacing = parent && parent->layout() ? std::max(0, parent->layout()->spacing()) : 0;
    int target = before + panel_->width() + spacing;
    if (const QScreen* screen = window_->screen())
        target = std::min(target, screen->availableGeometry().width() -
                                      (window_->frameGeometry().width() - window_->width()));
    if (window_->width() < target) window_->resize(target, window_->height());
    widenedBy_ = std::max(0, window_->width() - before);
}

void ConditionedSpikesCommands::onPanelClosed() {
    if (!windowResizable()) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window_->resize(std::max(window_->minimumSizeHint().width(), window_->width() - widenedBy_),
                    window_->height());
    widenedBy_ = 0;
}

void ConditionedSpikesCommands::drawStimulusTrace(int baseline) {
    chart_->drawStimulusTrace(baseline, state_.data.StimTable, state_.KeepRaster);
    state_.KeepRaster = false;
}

void ConditionedSpikesCommands::OneWindow() {
    emit oneWindowRequested();
    warnWithoutStimulus();
    emit generalTabWanted();
    dialog_->showCentred();
}

void ConditionedSpikesCommands::beginAnalysis(const QString& whatItDoes, const char* header) {
    log_(QStringLiteral("Conditioned Spikes Analysis..."));
    log_(whatItDoes);
    showPanel();
    ComputeRates(state_.data, rates_);
    panel_->appendLines({QString(), QString::fromLatin1(header)});
}

void ConditionedSpikesCommands::runOneWindow(int maxVelocity, int minVelocity) {
    maxVelocity_ = maxVelocity;
    minVelocity_ = minVelocity;
    const auto busy = BusyCursor();
    beginAnalysis(QStringLiteral("Finding conditioned spikes, please wait..."), kOneWindowHeader);
    const ConditionedPassOutcome outcome =
        ConditionedPass(state_, rates_, maxVelocity_, minVelocity_);
    panel_->appendLines({QString::fromStdString(outcome.line)});
    drawStimulusTrace(state_.ConditionedColumns() + 40);
    chart_->drawConditionedRaster(state_.ConditionedTimes);
}

void ConditionedSpikesCommands::SweepWindows() {
    warnWithoutStimulus();
    emit generalTabWanted();
    const auto busy = BusyCursor();
    beginAnalysis(QStringLiteral("Sweeping velocities to find conditioned spikes, please wait..."),
                  kSweepHeader);
    panel_->appendLines(ToQt(quorvex::SweepWindows(state_, rates_)));
}

void ConditionedSpikesCommands::drawPopulation(PopulationSource source) {
    const auto busy = BusyCursor();
    ComputePopulationResponse(state_, source);
    drawStimulusTrace(state_.PopulationPeak);
    // What is drawn is what popspikes.tvn will hold.
    state_.PopulationCounts = state_.PopulationBins;
    chart_->drawPopulationResponse(*state_.PopulationCounts);
}

void ConditionedSpikesCommands::PopulationResponse() {
    log_(QStringLiteral("Calculating and Plotting Population Response..."));
    drawPopulation(PopulationSource::AllSpikes);
}

void ConditionedSpikesCommands::CSPopulationResponse() {
    log_(QStringLiteral("Calculating and Plotting Conditioned Spikes Population Response..."));
    drawPopulation(PopulationSource::ConditionedSpikes);
}

} // namespace quorvex
