#pragma once

#include "BatchOptions.h"
#include "BurstAnalysis.h"
#include "ConditionedSpikes.h"
#include "DataSet.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeLock.h"
#include "exchange/ProgramLocator.h"
#include "exchange/RoutineTable.h"
#include "SettingsConversion.h"
#include "exchange/CurveNormalisation.h"

#include <QString>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvex::batch {

// Exit statuses of quorvex-batch, so a job runner can tell a bad recording from a bad command.
enum ExitStatus : int {
    kAllFinished = 0,
    kUnfinished = 1,  // a program ran but left the completion mark at 2, or did not start
    kRefused = 2,     // command line, setting or program refused: nothing written
    kBadInput = 3,    // spike file unreadable, or without the stimulus a program needs
    kCannotWrite = 4, // the output directory or a file in it cannot be written
    kBusy = 5,        // another run holds the output directory: nothing written
};

// One recording from spike file to results. Everything it writes goes into its own output
// directory and the programs it starts are told to use only that one, so any number of
// recordings can run side by side without sharing anything.
class RecordingBatch {
public:
    RecordingBatch(BatchOptions options, const ProgramLocator& locator, std::ostream& out,
                   std::ostream& err);

    // Runs every step and returns the exit status. Summary lines go to out, errors to err.
    int run();

    // Forwards SIGINT, SIGTERM and SIGHUP to the program running at the time, so a job runner
    // that stops quorvex-batch does not leave an analysis program behind.
    static void InstallSignalForwarding();

private:
    struct Step {
        Routine routine;
        QString program;
        QString path;
    };

    bool convertSettings();
    // --bursts, --sttc, --one-window and the burst settings of --set, refused as the settings
    // are: before anything is read or written.
    bool checkAnalyses(const std::vector<std::pair<std::string, std::string>>& burstSettings);
    // The analyses of the data set that write tables rather than start programs, and the
    // recording's summary; false when a file cannot be written.
    bool runAnalyses();
    bool writeRecordingSummary();
    bool writeBurstResults(const std::vector<bursts::UnitTrain>& trains);
    bool writeSttc(const std::vector<bursts::UnitTrain>& trains);
    bool writeConditioned();
    bool resolvePrograms();
    bool importFile();
    bool checkRequirements();
    bool writeExchangeFiles();
    bool writeParamFile();
    void releaseDataSet();
    // Returns false when the run must stop (interrupted, or param.tvn cannot be written).
    bool runStep(const Step& step, bool* finished);
    // An analysis of the window on the data set read; false when its file cannot be written.
    bool runInWindowStep(const Step& step, bool* finished);

    // Reports the error and records the exit status; returns false for the caller to stop.
    bool fail(ExitStatus status, const std::string& why);
    QString outPath(const QString& relative) const;

    BatchOptions options_;
    const ProgramLocator& locator_;
    std::ostream& out_;
    std::ostream& err_;

    QString outDir_;
    SettingsTexts texts_;
    ParamRecord params_;
    // Given with --set; otherwise the programs inherit whatever quorvex-batch was given.
    std::optional<int> kmeansStarts_;
    std::optional<CurveNormalisation> normalisation_;
    std::vector<Step> steps_;
    BurstSettings burstSettings_;
    bool bursts_ = false;
    bool sttc_ = false;
    // --sweep as nullopt, --one-window as its window, in the order given.
    std::vector<std::optional<VelocityWindow>> conditioned_;
    DataSet data_;
    ExchangeLock lock_; // held from the first write on, inherited by the programs
    std::vector<std::string> importNotes_;
    int status_ = kAllFinished;
};

} // namespace quorvex::batch
