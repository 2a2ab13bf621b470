#pragma once

// Runs a built classification program (unitclust by default) the way the workbench does:
// exchange files written by the workbench's own writers into a scratch exchange directory, no
// arguments, headless figures.

#include "DataSet.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/UnitCode.h"
#include "ParamRecords.h"
#include "ScratchExchange.h"
#include "SpikeColumns.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quorvex::testing {

class ExchangeRun : public ScratchExchange {
public:
    // units: code -> spike times; stim: one record per (time, code) as the import keeps them.
    void writeInputs(const UnitTimes& units, const std::vector<StimRecord>& stim,
                     const ParamRecord& param) {
        writeSpikes(ColumnsByUnit(units, kMaxUnits + 1));
        writeStim(stim);
        writeParam(param);
    }

    void writeDataSet(const DataSet& data, const ParamRecord& param) {
        writeSpikes(data.SpikeTimes);
        writeStim(data.StimTable);
        writeParam(param);
    }

    using ScratchExchange::writeParam;

    ProgramOutcome run(std::optional<std::string> seed = std::string("1"),
                       const char* starts = nullptr) const {
        return runProgram(QString(CLASSIFICATION_PROGRAM_DIR "/") + program,
                          {{"QUORVEX_TIMING", nullptr},
                           {"QUORVEX_SEED", seed ? seed->c_str() : nullptr},
                           {"QUORVEX_KMEANS_STARTS", starts},
                           {"QUORVEX_NORMALISATION", normalisation}},
                          childSetup);
    }

    QString program = "unitclust";
    const char* normalisation = nullptr; // QUORVEX_NORMALISATION, unset when null
    std::function<void()> childSetup;    // run in the program's process before it starts

    int savedFigures() const { return static_cast<int>(savedFiles("figure-*.png").size()); }
};

inline ParamRecord SmallParam() {
    return ClassificationParam(3, 3, 10, 10, 2, 3, 0.1, 0.0, 0.1);
}

// Two stimuli, at 1 s and 2 s, each an onset and an end record.
inline std::vector<StimRecord> TwoStimuli() {
    return {{1.0, 100}, {1.05, 200}, {2.0, 100}, {2.05, 200}};
}

} // namespace quorvex::testing
