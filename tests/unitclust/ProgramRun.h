#pragma once

// Runs a built classification program (unitclust by default) the way the workbench does:
// exchange files written by the workbench's own writers into a scratch exchange directory, no
// arguments, headless figures.

#include "DataSet.h"
#include "exchange/ExchangeFiles.h"
#include "ScratchExchange.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::testing {

class ExchangeRun : public ScratchExchange {
public:
    // units: code -> spike times; stim: one record per (time, code) as the import keeps them.
    void writeInputs(const std::map<int, std::vector<double>>& units,
                     const std::vector<StimRecord>& stim, const ParamRecord& param) {
        std::vector<std::vector<double>> columns(kMaxUnits + 1);
        for (const auto& [code, times] : units)
            columns.at(static_cast<std::size_t>(code)) = times;
        writeSpikes(columns);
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
                           {"QUORVEX_KMEANS_STARTS", starts}});
    }

    QString program = "unitclust";

    int savedFigures() const { return static_cast<int>(savedFiles("figure-*.png").size()); }
};

inline ParamRecord SmallParam() {
    ParamRecord p;
    p.grafx = 3;
    p.grafy = 3;
    p.elecx = 10;
    p.elecy = 10;
    p.clases = 2;
    p.spikad = 3;
    p.bin = 0.1;
    p.ton = 0.0;
    p.toff = 0.1;
    p.lag_max = 0;
    p.multicolumnFlag = 0.0;
    return p;
}

// Two stimuli, at 1 s and 2 s, each an onset and an end record.
inline std::vector<StimRecord> TwoStimuli() {
    return {{1.0, 100}, {1.05, 200}, {2.0, 100}, {2.05, 200}};
}

} // namespace quorvex::testing
