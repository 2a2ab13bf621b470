#pragma once

// A scratch exchange directory and figure directory for running a built analysis program the
// way the workbench does: no arguments, the exchange directory as working directory, headless
// figures, exchange files written by the workbench's own writers.

#include "exchange/ExchangeFiles.h"
#include "ProcessRunner.h"
#include "ScratchDirectory.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvex::testing {

class ScratchExchange : public ScratchDirectory {
public:
    ScratchExchange() { std::filesystem::create_directory(path() / "Classes"); }

    // Runs program; env holds variables to set (a value of nullptr removes the variable).
    ProgramOutcome runProgram(const QString& program, EnvironmentChanges env = {},
                              const std::function<void()>& childSetup = {}) const {
        const std::string exchange = path().string();
        const std::string figureDir = figures.path().string();
        env.insert({"QUORVEX_EXCHANGE_DIR", exchange.c_str()});
        env.insert({"QUORVEX_FIGURE_DIR", figureDir.c_str()});
        env.insert({"QT_QPA_PLATFORM", "offscreen"});
        return RunProcess(program, {}, EnvironmentWith(env), directory(), 120000, childSetup);
    }

    void writeSpikes(const std::vector<std::vector<double>>& columns) const {
        std::string error;
        if (!WriteSpikesFile(File("spikes.tvn"), columns, &error))
            qFatal("cannot write spikes.tvn: %s", error.c_str());
    }
    void writeStim(const std::vector<StimRecord>& stim) const {
        std::string error;
        if (!WriteStimFile(File("stim.tvn"), stim, &error))
            qFatal("cannot write stim.tvn: %s", error.c_str());
    }
    bool writeParam(const ParamRecord& param, std::string* error) const {
        return WriteParamFile(File("param.tvn"), param, error);
    }
    void writeParam(const ParamRecord& param) const {
        std::string error;
        if (!writeParam(param, &error))
            qFatal("cannot write param.tvn: %s", error.c_str());
    }

    // A file as another tool or a hand edit may leave it.
    void writeRaw(const QString& name, const std::string& bytes) const {
        Write(name.toStdString(), bytes);
    }

    QString directory() const { return QString::fromStdString(path().string()); }
    QString filePath(const QString& name) const { return QDir(directory()).filePath(name); }
    QString figureDirectory() const { return QString::fromStdString(figures.path().string()); }
    QString figurePath(const QString& name) const {
        return QDir(figureDirectory()).filePath(name);
    }

    // "<missing>" rather than empty, so that a file never written differs from an empty one.
    std::string read(const QString& name) const {
        return exists(name) ? Contents(name.toStdString()) : "<missing>";
    }
    bool exists(const QString& name) const {
        return std::filesystem::exists(path() / name.toStdString());
    }
    QStringList savedFiles(const QString& pattern) const {
        return QDir(figureDirectory()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    ScratchDirectory figures;
};

} // namespace quorvex::testing
