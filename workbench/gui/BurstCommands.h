#pragma once

#include "BurstChoices.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace quorvex {

class BurstParametersDialog;
class BurstStatisticsPanel;
class SttcWindow;
struct WorkbenchContext;

// The Bursts menu: single-unit bursts and network bursts drawn over the main chart, the
// Burst Statistics table and the Spike Time Tiling window. Every computation runs off the
// window's thread on copies of the open recording's trains, with a busy cursor; a result that
// comes back after another recording was opened is dropped, since what is on screen belongs
// to the open recording.
class BurstCommands : public QObject {
    Q_OBJECT
public:
    BurstCommands(WorkbenchContext& context, QObject* parent = nullptr);
    ~BurstCommands() override;

    // Bursts > "Detect Bursts…", "Network Bursts", "Spike Time Tiling…": the dialog first.
    void DetectBursts();
    void NetworkBursts();
    void SpikeTimeTiling();
    // Bursts > "Burst Statistics": the table of the methods last chosen.
    void BurstStatistics();
    // Another recording is open: the overlays, the table and the matrix of the last go, and
    // runs still going on it will be dropped.
    void recordingReplaced();

    BurstParametersDialog* dialog(BurstCommand command) const;
    BurstStatisticsPanel* statisticsPanel() const { return panel_; }
    SttcWindow* sttcWindow() const { return sttc_; }
    int runsGoing() const { return running_; }

signals:
    // A run came back: shown is false when it was dropped (another recording meanwhile).
    void runEnded(bool shown);

private:
    void runUnitBursts(const BurstParameterChoice& choice);
    void runNetworkBursts(const BurstParameterChoice& choice);
    void runSttc(const BurstParameterChoice& choice);
    void runSurrogates(const bursts::SttcParameters& parameters);
    // Starts a run's busy cursor; the returned generation is what the result must match.
    int beginRun(const QString& line);
    // Ends it; true when the result is still the open recording's and should be shown.
    bool endRun(int generation);
    void log(const QString& line);
    QString saveStatistics(const QString& path) const;

    WorkbenchContext& ctx_;
    BurstParametersDialog* unitDialog_;
    BurstParametersDialog* networkDialog_;
    BurstParametersDialog* sttcDialog_;
    BurstStatisticsPanel* panel_;
    SttcWindow* sttc_;
    int generation_ = 0;
    int running_ = 0;
    std::shared_ptr<std::atomic<bool>> stopSurrogates_;
};

} // namespace quorvex
