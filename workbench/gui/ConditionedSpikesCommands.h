#pragma once

#include "ConditionedSpikes.h"
#include "PopulationResponse.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace quorvex {

class ChooseVelocitiesDialog;
class ConditionedSpikesPanel;
struct WorkbenchContext;

// The commands of the Conditioned Spikes menu and the two population responses of the
// Visualization menu: they run the computations on the open data set, keep in the workbench
// state what the drawing and the saved files need, and show the results in the statistics
// panel, the main chart and the event logger.
class ConditionedSpikesCommands : public QObject {
    Q_OBJECT
public:
    // The context's window is widened while the panel shows and narrowed again when it
    // closes.
    ConditionedSpikesCommands(WorkbenchContext& context, ConditionedSpikesPanel* panel,
                              QObject* parent = nullptr);

    ChooseVelocitiesDialog* chooseVelocitiesDialog() const { return dialog_; }
    int maxVelocity() const { return maxVelocity_; }
    int minVelocity() const { return minVelocity_; }

    // Conditioned Spikes > "One Window": asks for the window; the pass runs on "OK".
    void OneWindow();
    // Conditioned Spikes > "Sweep Windows": 25 windows of 20 Hz from 0 to 500 Hz.
    void SweepWindows();
    // Visualization > "Population Response" and "CS Population Response".
    void PopulationResponse();
    void CSPopulationResponse();

signals:
    // "One Window" makes the conditioned-spike population response available.
    void oneWindowRequested();
    // Both commands bring the General tab forward.
    void generalTabWanted();

private:
    // Logs, shows the panel, computes the rates and starts the list's block with the line
    // naming the recording (and window) and the column header.
    void beginAnalysis(const QString& whatItDoes, const std::string& recordingLine,
                       const char* header);
    // The open recording's file name, as the list's block lines name it.
    std::string recordingName() const;
    QString conditionedTitle() const;
    void runOneWindow(int maxVelocity, int minVelocity);
    void warnWithoutStimulus();
    bool windowResizable() const;
    void showPanel();
    void onPanelClosed();
    void log(const QString& line);
    void drawStimulusTrace(int baseline);
    void drawPopulation(const std::vector<std::vector<double>>& columns, const QString& title);

    WorkbenchContext& ctx_;
    ConditionedSpikesPanel* panel_;
    ChooseVelocitiesDialog* dialog_;
    RateMatrix rates_; // kept between commands so its memory is reused
    int maxVelocity_ = 0;
    int minVelocity_ = 0;
    int widenedBy_ = 0;
};

} // namespace quorvex
