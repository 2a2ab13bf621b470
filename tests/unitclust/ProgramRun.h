#pragma once

// Runs the built unitclust program the way the workbench does: exchange files written by the
// workbench's own writers into a scratch exchange directory, no arguments, headless figures.

#include "DataSet.h"
#include "ExchangeFiles.h"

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

struct ProgramOutcome {
    int status = -1;
    bool finished = false;
    std::string out;
    std::string err;
};

class ExchangeRun {
public:
    ExchangeRun() { QDir(exchange.path()).mkpath("Classes"); }

    // units: code -> spike times; stim: one record per (time, code) as the import keeps them.
    void writeInputs(const std::map<int, std::vector<double>>& units,
                     const std::vector<StimRecord>& stim, const ParamRecord& param) {
        std::vector<std::vector<double>> columns(kMaxUnits + 1);
        for (const auto& [code, times] : units)
            columns.at(static_cast<std::size_t>(code)) = times;
        std::string error;
        if (!WriteSpikesFile(path("spikes.tvn"), columns, &error) ||
            !WriteStimFile(path("stim.tvn"), stim, &error) || !writeParam(param, &error))
            qFatal("cannot write the exchange files: %s", error.c_str());
    }

    void writeDataSet(const DataSet& data, const ParamRecord& param) {
        std::string error;
        if (!WriteSpikesFile(path("spikes.tvn"), data.SpikeTimes, &error) ||
            !WriteStimFile(path("stim.tvn"), data.StimTable, &error) || !writeParam(param, &error))
            qFatal("cannot write the exchange files: %s", error.c_str());
    }

    bool writeParam(const ParamRecord& param, std::string* error) {
        return WriteParamFile(path("param.tvn"), param, error);
    }

    ProgramOutcome run(std::optional<std::string> seed = std::string("1")) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_EXCHANGE_DIR", exchange.path());
        env.insert("QUORVEX_FIGURE_DIR", figures.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("QUORVEX_TIMING");
        if (seed)
            env.insert("QUORVEX_SEED", QString::fromStdString(*seed));
        else
            env.remove("QUORVEX_SEED");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(UNITCLUST_PATH, {});
        ProgramOutcome o;
        o.finished = p.waitForFinished(120000);
        o.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = p.readAllStandardOutput().toStdString();
        o.err = p.readAllStandardError().toStdString();
        return o;
    }

    std::string path(const QString& name) const { return exchange.filePath(name).toStdString(); }

    std::string read(const QString& name) const {
        QFile f(exchange.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll().toStdString();
    }
    bool exists(const QString& name) const { return QFile::exists(exchange.filePath(name)); }

    int savedFigures() const {
        return static_cast<int>(
            QDir(figures.path()).entryList({"figure-*.png"}, QDir::Files).size());
    }

    QTemporaryDir exchange;
    QTemporaryDir figures;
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
    p.cols = 0.0;
    return p;
}

// Two stimuli, at 1 s and 2 s, each an onset and an end record.
inline std::vector<StimRecord> TwoStimuli() {
    return {{1.0, 100}, {1.05, 200}, {2.0, 100}, {2.05, 200}};
}

} // namespace quorvex::testing
