/*
 * Runs the Bursts menu's computations and shows their results on the main chart, the Burst
 * Statistics panel or the STTC window. Three menu commands open a parameters dialog, whose
 * accepted choice becomes a request; Burst Statistics builds its request from the stored choices.
 * Each request is kept and then run through RunInBackground on copies of the open data set's
 * trains. Every run is bracketed by beginRun and endRun, which count the runs going, hold the busy
 * cursor and compare a generation counter, so that recordingReplaced and unitsDismissed can drop
 * results computed on data changed since. An STTC run shows its matrix first and then starts the
 * surrogates, which a shared atomic flag lets the window's stop button, a new run, a dismissal or
 * the destructor end early.
 */
#include "BurstCommands.h"

#include "BackgroundRun.h"
#include "BurstParametersDialog.h"
#include "BurstRuns.h"
#include "BurstStatisticsModel.h"
#include "BurstStatisticsPanel.h"
#include "BurstTables.h"
#include "EventLogger.h"
#include "GeneralSettingsPanel.h"
#include "MainChart.h"
#include "SttcWindow.h"
#include "WorkbenchContext.h"

#include "bursts/SttcSurrogates.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>

namespace quorvex {

namespace {

// "Maximum interval" reads "maximum interval" inside a sentence; "logISI" keeps its case.
QString InSentence(const char* caption) {
    // Only the first letter is lowered, and only when the second is lower case: "Maximum interval"
    // becomes "maximum interval", while a caption such as "ISI_N" stays as it is because its
    // second letter is upper case.
    QString text = QString::fromUtf8(caption);
    if (text.size() > 1 && text[1].isLower()) text[0] = text[0].toLower();
    return text;
}

// choice.method indexes the command's method table directly, so it must be a valid method index,
// as the dialog's combo box gives.
QString UnitMethodCaption(const BurstParameterChoice& choice) {
    return InSentence(BurstMethodsOf(BurstCommand::UnitBursts)[choice.method].caption);
}

QString NetworkMethodCaption(const BurstParameterChoice& choice) {
    return InSentence(BurstMethodsOf(BurstCommand::NetworkBursts)[choice.method].caption);
}

} // namespace

BurstCommands::BurstCommands(WorkbenchContext& context, QObject* parent)
    : QObject(parent), ctx_(context) {
    unitDialog_ = new BurstParametersDialog(BurstCommand::UnitBursts, ctx_.dialogs, ctx_.window);
    networkDialog_ =
        new BurstParametersDialog(BurstCommand::NetworkBursts, ctx_.dialogs, ctx_.window);
    sttcDialog_ =
        new BurstParametersDialog(BurstCommand::SpikeTimeTiling, ctx_.dialogs, ctx_.window);
    // The dialogs have stored what they accepted: the runs read the stored settings.
    connect(unitDialog_, &BurstParametersDialog::choiceAccepted, this,
            [this](const BurstParameterChoice& choice) {
                // The accepted choice only supplies the method's caption, used in the log and the
                // chart's legend; the values come from the stored settings.
                runUnitBursts({StoredBurstSettings().unitParameters(), UnitMethodCaption(choice)});
            });
    connect(networkDialog_, &BurstParametersDialog::choiceAccepted, this,
            [this](const BurstParameterChoice& choice) {
                runNetworkBursts({StoredBurstSettings(), NetworkMethodCaption(choice)});
            });
    connect(sttcDialog_, &BurstParametersDialog::choiceAccepted, this,
            [this] { runSttc(StoredBurstSettings().sttc); });
    // The panel writes its lines to the event log through log, and its Save goes through
    // saveStatistics.
    panel_ = new BurstStatisticsPanel(ctx_.dialogs, [this](const QString& line) { log(line); },
                                      ctx_.window);
    panel_->setSaveFunction([this](const QString& path) { return saveStatistics(path); });
    sttc_ = new SttcWindow(ctx_.window);
    // Sets the flag of the surrogates going now, if any; with none going the click does nothing.
    connect(sttc_, &SttcWindow::stopRequested, this, [this] {
        if (stopSurrogates_) stopSurrogates_->store(true);
    });
}

BurstCommands::~BurstCommands() {
    // Surrogates still running have nobody to report to.
    if (stopSurrogates_) stopSurrogates_->store(true);
}

// Any command other than the first two falls out of the switch and gets the STTC dialog.
BurstParametersDialog* BurstCommands::dialog(BurstCommand command) const {
    switch (command) {
    case BurstCommand::UnitBursts:
        return unitDialog_;
    case BurstCommand::NetworkBursts:
        return networkDialog_;
    case BurstCommand::SpikeTimeTiling:
        break;
    }
    return sttcDialog_;
}

void BurstCommands::log(const QString& line) {
    ctx_.eventLog->appendLine(line);
}

void BurstCommands::DetectBursts() {
    unitDialog_->open();
}

void BurstCommands::NetworkBursts() {
    networkDialog_->open();
}

void BurstCommands::SpikeTimeTiling() {
    sttcDialog_->open();
}

// Raising the generation makes endRun refuse every run begun before, and clearing the requests
// keeps a later dismissal from asking them again on the new recording.
void BurstCommands::recordingReplaced() {
    ++generation_;
    if (stopSurrogates_) stopSurrogates_->store(true);
    stopSurrogates_.reset();
    unitRequest_.reset();
    networkRequest_.reset();
    statisticsRequest_.reset();
    sttcRequest_.reset();
    unitPending_ = sttcPending_ = false;
    ctx_.chart->clearBurstOverlays();
    panel_->clear();
    sttc_->clear();
}

void BurstCommands::unitsDismissed(const std::vector<int>& codes) {
    // Nothing was asked since the last recording was opened, so nothing shown depends on the
    // dismissed units.
    if (!unitRequest_ && !networkRequest_ && !statisticsRequest_ && !sttcRequest_) return;
    // Runs going read the units before: their results are dropped like those of another
    // recording, and whatever they were to show is asked again below.
    ++generation_;
    // Taken before the flag is reset, so the STTC window can still be told below that its
    // surrogates were cut short.
    const bool surrogatesGoing = stopSurrogates_ != nullptr;
    if (stopSurrogates_) stopSurrogates_->store(true);
    stopSurrogates_.reset();
    log(QStringLiteral("Units were dismissed: the bursts shown are computed again without them"));

    // A unit's bursts read its own spikes alone.
    ctx_.chart->dropUnitBursts(codes);
    // A unit run already shown needs only dropUnitBursts; one still pending had its result dropped
    // by the generation raised above, so it is started again.
    if (unitRequest_ && unitPending_) runUnitBursts(*unitRequest_);
    // Network bursts and the table's network line read every unit: until they come back,
    // nothing of them is shown.
    if (networkRequest_) {
        // Empty spans clear the network bands until the new run shows its own.
        ctx_.chart->showNetworkBursts({}, {});
        runNetworkBursts(*networkRequest_);
    }
    if (statisticsRequest_) {
        panel_->clear();
        runStatistics(*statisticsRequest_);
        // Placed after runStatistics, which shows its own busy text, so the panel says why it is
        // busy.
        panel_->showBusy(QStringLiteral("Units were dismissed: computing the burst statistics "
                                        "again without them..."));
    }
    if (!sttcRequest_) return;
    // The matrix was not shown yet, so there is nothing to filter: the whole STTC run is asked
    // again.
    if (sttcPending_) return runSttc(*sttcRequest_);
    const bursts::SttcMatrix kept = SttcMatrixWithout(sttc_->matrix(), codes);
    const std::optional<std::vector<bursts::FunctionalConnection>> pairs = sttc_->connections();
    // The heading's placeholder takes the number of units kept, so it counts what the filtered
    // matrix shows.
    sttc_->showMatrix(kept, ctx_.state.data.MulticolumnMode, electrodesAcross(),
                      sttcHeading(*sttcRequest_).arg(kept.size()) +
                          QStringLiteral(" (dismissed units left out)"));
    // Shown pairs are filtered like the matrix; surrogates that were going are shown as stopped
    // with no pairs, since the flag set above ended them.
    if (pairs)
        sttc_->showConnections({false, ConnectionsWithout(*pairs, codes)},
                               sttcRequest_->percentile);
    else if (surrogatesGoing)
        sttc_->showConnections({true, {}}, sttcRequest_->percentile);
}

// Override cursors stack, so each beginRun must be matched by exactly one endRun; the generation
// returned is the one in force when the run began.
int BurstCommands::beginRun(const QString& line) {
    log(line);
    ++running_;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    return generation_;
}

// Always decrements the count and restores the cursor, even for a dropped result, so the cursor
// and runsGoing stay balanced.
bool BurstCommands::endRun(int generation) {
    --running_;
    QGuiApplication::restoreOverrideCursor();
    const bool current = generation == generation_;
    if (!current) log(QStringLiteral("A burst run over data changed since ended; its result "
                                     "was not shown"));
    return current;
}

// The request is kept before the run starts, so a dismissal while it runs can ask it again.
void BurstCommands::runUnitBursts(const UnitRequest& request) {
    unitRequest_ = request;
    unitPending_ = true;
    const QString method = request.method;
    const int generation = beginRun(QStringLiteral("Detecting bursts (%1)...").arg(method));
    RunInBackground<std::vector<bursts::UnitBursts>>(
        this,
        [trains = BurstTrains(ctx_.state.data), parameters = request.parameters,
         time = ctx_.state.data.RecordingTime] {
            return RunUnitBursts(trains, parameters, time).bursts;
        },
        [this, generation, method](std::vector<bursts::UnitBursts> found) {
            // unitPending_ stays set on a dropped result; the run that dropped it has already
            // asked again.
            if (!endRun(generation)) return emit runEnded(false);
            unitPending_ = false;
            std::vector<MainChart::UnitSpan> spans;
            std::size_t units = 0;
            for (const bursts::UnitBursts& ub : found) {
                // units counts only those with at least one burst: three units with 2, 0 and 5
                // bursts give 7 spans and "7 bursts in 2 of 3 units".
                units += ub.bursts.empty() ? 0 : 1;
                for (const bursts::Burst& b : ub.bursts)
                    spans.push_back({ub.code, b.start, b.end});
            }
            log(QStringLiteral("Bursts (%1): %2 bursts in %3 of %4 units")
                    .arg(method)
                    .arg(spans.size())
                    .arg(units)
                    .arg(found.size()));
            ctx_.chart->showUnitBursts(std::move(spans),
                                       QStringLiteral("Bursts (%1)").arg(method));
            emit runEnded(true);
        });
}

// There is no pending flag here: a dismissal asks the network bursts again whenever a request is
// kept, shown or not.
void BurstCommands::runNetworkBursts(const NetworkRequest& request) {
    networkRequest_ = request;
    const QString method = request.method;
    const int generation =
        beginRun(QStringLiteral("Detecting network bursts (%1)...").arg(method));
    const BurstSettings& settings = request.settings;
    RunInBackground<NetworkBurstRun>(
        this,
        [trains = BurstTrains(ctx_.state.data), settings, time = ctx_.state.data.RecordingTime] {
            // Units bursting together reads the single-unit bursts; ISI_N needs none.
            const std::vector<bursts::UnitBursts> unit =
                settings.networkMethod == bursts::NetworkBurstMethod::UnitsTogether
                    ? RunUnitBursts(trains, settings.unitParameters(), time).bursts
                    : std::vector<bursts::UnitBursts>{};
            return RunNetworkBursts(trains, unit, settings, time);
        },
        [this, generation, method, settings](NetworkBurstRun run) {
            if (!endRun(generation)) return emit runEnded(false);
            // When the threshold line is not empty it is logged instead of the result's note, so
            // at most one of the two appears.
            if (const std::string line = IsiNThresholdLine(run.result, settings); !line.empty())
                log(QString::fromStdString(line));
            else if (!run.result.note.empty())
                log(QStringLiteral("Network bursts: ") + QString::fromStdString(run.result.note));
            std::vector<TimeSpansPlottable::Span> spans;
            for (const bursts::NetworkBurst& b : run.result.bursts)
                spans.push_back({b.start, b.end, 0.0});
            log(QStringLiteral("Network bursts (%1): %2").arg(method).arg(spans.size()));
            ctx_.chart->showNetworkBursts(std::move(spans),
                                          QStringLiteral("Network bursts (%1)").arg(method));
            emit runEnded(true);
        });
}

// Runs at once with the stored settings, without a dialog; the panel is shown and raised while the
// table is computed.
void BurstCommands::BurstStatistics() {
    // The methods last chosen in the two dialogs, or their defaults.
    const BurstParameterChoice unitChoice = LoadBurstChoice(BurstCommand::UnitBursts);
    const BurstParameterChoice networkChoice = LoadBurstChoice(BurstCommand::NetworkBursts);
    runStatistics({StoredBurstSettings(), UnitMethodCaption(unitChoice),
                   NetworkMethodCaption(networkChoice)});
    panel_->show();
    panel_->raise();
}

void BurstCommands::runStatistics(const StatisticsRequest& request) {
    statisticsRequest_ = request;
    const QString& unitMethod = request.unitMethod;
    const QString& networkMethod = request.networkMethod;
    const int generation =
        beginRun(QStringLiteral("Computing burst statistics (%1)...").arg(unitMethod));
    panel_->showBusy(QStringLiteral("Computing the burst statistics..."));
    // The data set is read here on the window's thread only; the worker gets copies made by the
    // init captures.
    const DataSet& data = ctx_.state.data;
    const bool multicolumn = data.MulticolumnMode;
    // Only the recording's file name goes into the heading, not its folder.
    const QString heading =
        QStringLiteral("%1: bursts by %2, network bursts by %3")
            .arg(QFileInfo(QString::fromStdString(ctx_.state.RecordingPath)).fileName(),
                 unitMethod, networkMethod);
    RunInBackground<BurstStatisticsTable>(
        this,
        [trains = BurstTrains(data), settings = request.settings, time = data.RecordingTime] {
            return ComputeBurstStatisticsTable(trains, settings, time);
        },
        [this, generation, multicolumn, heading, networkMethod](BurstStatisticsTable table) {
            if (!endRun(generation)) return emit runEnded(false);
            log(QStringLiteral("Burst statistics of %1 units").arg(table.rows.size()));
            panel_->showTable(std::move(table), multicolumn, heading, networkMethod);
            emit runEnded(true);
        });
}

// The third argument puts "%1" back in place, so the caller fills the unit count later: with Δt
// 0.05 the text ends in "Δt 0.05 s, %1 units with spikes", and .arg(12) gives "12 units with
// spikes".
QString BurstCommands::sttcHeading(const bursts::SttcParameters& parameters) const {
    return QStringLiteral("%1: STTC, \u0394t %2 s, %3 units with spikes")
        .arg(QFileInfo(QString::fromStdString(ctx_.state.RecordingPath)).fileName(),
             ctx_.window->locale().toString(parameters.dt, 'g', 12), QStringLiteral("%1"));
}

int BurstCommands::electrodesAcross() const {
    // The text is read in the window's locale; one that is not a whole number gives 0.
    return ctx_.window->locale().toInt(
        ctx_.settings->edit(GeneralSettingsPanel::ElectrodesX)->text().trimmed());
}

void BurstCommands::runSttc(const bursts::SttcParameters& parameters) {
    sttcRequest_ = parameters;
    sttcPending_ = true;
    const QString dt = ctx_.window->locale().toString(parameters.dt, 'g', 12);
    const int generation = beginRun(QStringLiteral("Spike time tiling, \u0394t %1 s...").arg(dt));
    // Surrogates of an earlier run are stopped before this run begins; their result is then
    // recognised as superseded in runSurrogates.
    if (stopSurrogates_) stopSurrogates_->store(true);
    stopSurrogates_.reset();
    sttc_->clear();
    sttc_->showBusy(QStringLiteral("Computing the STTC of every pair..."));
    sttc_->show();
    sttc_->raise();
    const DataSet& data = ctx_.state.data;
    const bool multicolumn = data.MulticolumnMode;
    const int across = electrodesAcross();
    const QString heading = sttcHeading(parameters);
    RunInBackground<bursts::SttcMatrix>(
        this,
        [trains = BurstTrains(data), parameters, time = data.RecordingTime] {
            // The matrix first, on its own: the surrogates may take minutes.
            bursts::SttcParameters matrixOnly = parameters;
            // With connections off, RunSttc computes the matrix only, so it can be shown before
            // the surrogates start.
            matrixOnly.connections = false;
            return RunSttc(trains, matrixOnly, time).matrix;
        },
        [this, generation, multicolumn, across, heading, parameters](bursts::SttcMatrix matrix) {
            if (!endRun(generation)) return emit runEnded(false);
            sttcPending_ = false;
            log(QStringLiteral("STTC of %1 units").arg(matrix.size()));
            sttc_->showMatrix(matrix, multicolumn, across, heading.arg(matrix.size()));
            // The surrogates get a run of their own, with their own beginRun, so runsGoing still
            // counts them after this run has ended.
            if (parameters.connections) runSurrogates(parameters);
            emit runEnded(true);
        });
}

void BurstCommands::runSurrogates(const bursts::SttcParameters& parameters) {
    const int generation = beginRun(
        QStringLiteral("Surrogates: %1 per pair...").arg(parameters.surrogates));
    // A new flag for each surrogate run; the one kept in stopSurrogates_ is how the stop button, a
    // new STTC run, a dismissal or the destructor reach it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stopSurrogates_ = stop;
    sttc_->showProgress(0.0);
    // QPointer turns null if the window is deleted, which the queued progress call checks before
    // using it.
    QPointer<SttcWindow> window = sttc_;
    const DataSet& data = ctx_.state.data;
    RunInBackground<bursts::ConnectionsOutcome>(
        this,
        [trains = BurstTrains(data), parameters, time = data.RecordingTime, stop, window] {
            // Progress comes from the workers; the window hears of it on its own thread, if
            // it is still there by then.
            auto progress = [window](double fraction) {
                // The worker cannot touch widgets, so each fraction is queued to the application
                // object's thread and shown there.
                QMetaObject::invokeMethod(
                    qApp,
                    [window, fraction] {
                        if (window) window->showProgress(fraction);
                    },
                    Qt::QueuedConnection);
            };
            return *RunSttc(trains, parameters, time, progress, stop.get()).connections;
        },
        [this, generation, stop, percentile = parameters.percentile](
            bursts::ConnectionsOutcome outcome) {
            // A later STTC run of the same recording stopped this one and shows its own.
            const bool superseded = stopSurrogates_ != stop;
            // Only a flag that is still this run's own is cleared; a newer run's flag is left for
            // that run.
            if (!superseded) stopSurrogates_.reset();
            // A superseded run is dropped even when the generation still matches, since the newer
            // run will show its own pairs.
            if (!endRun(generation) || superseded) return emit runEnded(false);
            // A stopped outcome is still passed to the window, which then shows no pairs marked.
            if (outcome.stopped)
                log(QStringLiteral("Surrogates stopped: no pairs marked"));
            else
                log(QStringLiteral("Surrogates: %1 of %2 pairs significant")
                        .arg(outcome.significantCount())
                        .arg(outcome.pairs.size()));
            sttc_->showConnections(outcome, percentile);
            emit runEnded(true);
        });
}

// Returns an empty string on success and the writer's error text otherwise, as the panel's save
// function expects.
QString BurstCommands::saveStatistics(const QString& path) const {
    const BurstStatisticsModel* model = panel_->model();
    std::string error;
    if (!WriteBurstStatisticsCsv(path.toStdString(), model->table().rows, model->table().network,
                                 model->multicolumn(), &error))
        return QString::fromStdString(error);
    return {};
}

} // namespace quorvex
