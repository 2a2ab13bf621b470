#pragma once

#include "BurstChoices.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace quorvex {

class BurstParametersDialog;
class BurstStatisticsPanel;
class SttcWindow;
struct WorkbenchContext;

// The Bursts menu: single-unit bursts and network bursts drawn over the main chart, the
// Burst Statistics table and the Spike Time Tiling window. Every computation runs off the
// window's thread on copies of the open recording's trains, with a busy cursor; a result that
// comes back after another recording was opened is dropped, since what is on screen belongs
// to the open recording. Units dismissed in Edit Plot Mode leave the data set, and so every
// figure shown here: what was computed from them is done again on the units left.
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
    // Units were emptied in the open data set: their bars go at once; the network bands and
    // the table are computed again with the settings they were shown with, and the STTC
    // window keeps its pairs of the units left (a pair's figures read that pair alone).
    void unitsDismissed(const std::vector<int>& codes);

    BurstParametersDialog* dialog(BurstCommand command) const;
    BurstStatisticsPanel* statisticsPanel() const { return panel_; }
    SttcWindow* sttcWindow() const { return sttc_; }
    int runsGoing() const { return running_; }

signals:
    // A run came back: shown is false when it was dropped (another recording meanwhile).
    void runEnded(bool shown);

private:
    // What each view was last asked for, so that it can be asked again on the units left.
    struct UnitRequest {
        bursts::BurstParameters parameters;
        QString method;
    };
    struct NetworkRequest {
        BurstSettings settings;
        QString method;
    };
    struct StatisticsRequest {
        BurstSettings settings;
        QString unitMethod;
        QString networkMethod;
    };

    void runUnitBursts(const UnitRequest& request);
    void runNetworkBursts(const NetworkRequest& request);
    void runStatistics(const StatisticsRequest& request);
    void runSttc(const bursts::SttcParameters& parameters);
    void runSurrogates(const bursts::SttcParameters& parameters);
    // The STTC window's heading, %1 standing for the number of units.
    QString sttcHeading(const bursts::SttcParameters& parameters) const;
    // The General settings' electrodes across, for the STTC distances.
    int electrodesAcross() const;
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
    std::optional<UnitRequest> unitRequest_;
    std::optional<NetworkRequest> networkRequest_;
    std::optional<StatisticsRequest> statisticsRequest_;
    std::optional<bursts::SttcParameters> sttcRequest_;
    // Asked and not come back yet: a dismissal meanwhile drops the result, so it is asked again.
    bool unitPending_ = false;
    bool sttcPending_ = false;
    int generation_ = 0;
    int running_ = 0;
    std::shared_ptr<std::atomic<bool>> stopSurrogates_;
};

} // namespace quorvex
