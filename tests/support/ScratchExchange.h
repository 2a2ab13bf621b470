#pragma once

// A scratch exchange directory and figure directory for running a built analysis program the
// way the workbench does: no arguments, the exchange directory as working directory, headless
// figures, exchange files written by the workbench's own writers.

#include "exchange/ExchangeFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

namespace quorvex::testing {

struct ProgramOutcome {
    int status = -1; // -1 when the program crashed
    bool finished = false;
    std::string out;
    std::string err;
};

class ScratchExchange {
public:
    ScratchExchange() { QDir(exchange.path()).mkpath("Classes"); }

    // Runs program; env holds variables to set (a value of nullptr removes the variable).
    ProgramOutcome runProgram(const QString& program,
                              const std::map<QString, const char*>& env = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVEX_EXCHANGE_DIR", exchange.path());
        environment.insert("QUORVEX_FIGURE_DIR", figures.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const auto& [name, value] : env) {
            if (value)
                environment.insert(name, QString::fromUtf8(value));
            else
                environment.remove(name);
        }
        QProcess p;
        p.setProcessEnvironment(environment);
        p.setWorkingDirectory(exchange.path());
        p.start(program, {});
        ProgramOutcome o;
        o.finished = p.waitForFinished(120000);
        o.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = p.readAllStandardOutput().toStdString();
        o.err = p.readAllStandardError().toStdString();
        return o;
    }

    // Spike columns by unit code (index 0 unused).
    static std::vector<std::vector<double>> Columns(
        const std::map<int, std::vector<double>>& units) {
        int last = 0;
        for (const auto& [code, times] : units)
            last = std::max(last, code);
        std::vector<std::vector<double>> columns(static_cast<std::size_t>(last) + 1);
        for (const auto& [code, times] : units)
            columns.at(static_cast<std::size_t>(code)) = times;
        return columns;
    }

    void writeSpikes(const std::vector<std::vector<double>>& columns) const {
        std::string error;
        if (!WriteSpikesFile(path("spikes.tvn"), columns, &error))
            qFatal("cannot write spikes.tvn: %s", error.c_str());
    }
    void writeStim(const std::vector<StimRecord>& stim) const {
        std::string error;
        if (!WriteStimFile(path("stim.tvn"), stim, &error))
            qFatal("cannot write stim.tvn: %s", error.c_str());
    }
    bool writeParam(const ParamRecord& param, std::string* error) const {
        return WriteParamFile(path("param.tvn"), param, error);
    }
    void writeParam(const ParamRecord& param) const {
        std::string error;
        if (!writeParam(param, &error))
            qFatal("cannot write param.tvn: %s", error.c_str());
    }

    // A file as another tool or a hand edit may leave it.
    void writeRaw(const QString& name, const std::string& bytes) const {
        QFile f(exchange.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(name));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string path(const QString& name) const { return exchange.filePath(name).toStdString(); }
    std::string read(const QString& name) const {
        QFile f(exchange.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }
    bool exists(const QString& name) const { return QFile::exists(exchange.filePath(name)); }
    QStringList savedFiles(const QString& pattern) const {
        return QDir(figures.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    QTemporaryDir exchange;
    QTemporaryDir figures;
};

} // namespace quorvex::testing
