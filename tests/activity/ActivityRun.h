#pragma once

// Runs a built activity program the way the workbench does: exchange files written by the
// workbench's own writers into a scratch exchange directory, no arguments, headless figures.

#include "ExchangeFiles.h"

#include <QByteArray>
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

struct ActivityOutcome {
    int status = -1;
    bool finished = false;
    std::string out;
    std::string err;
};

class ActivityRun {
public:
    // units: unit column -> spike times.
    void writeInputs(const std::map<int, std::vector<double>>& units, const ParamRecord& param) {
        int last = 0;
        for (const auto& [code, times] : units)
            last = std::max(last, code);
        std::vector<std::vector<double>> columns(static_cast<std::size_t>(last) + 1);
        for (const auto& [code, times] : units)
            columns.at(static_cast<std::size_t>(code)) = times;
        std::string error;
        if (!WriteSpikesFile(path("spikes.tvn"), columns, &error) ||
            !WriteParamFile(path("param.tvn"), param, &error))
            qFatal("cannot write the exchange files: %s", error.c_str());
    }

    ActivityOutcome run(const char* program, bool frames = false) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_EXCHANGE_DIR", exchange.path());
        env.insert("QUORVEX_FIGURE_DIR", figures.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (frames)
            env.insert("QUORVEX_FIGURE_FRAMES", "1");
        else
            env.remove("QUORVEX_FIGURE_FRAMES");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(exchange.path());
        p.start(program, {});
        ActivityOutcome o;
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

    // The figures saved at the end of the run (not the frames saved at each pause).
    QStringList savedFigures() const {
        QStringList names = savedFiles("figure-*.png");
        names.removeIf([](const QString& n) { return n.contains("-frame-"); });
        return names;
    }
    QStringList savedFiles(const QString& pattern) const {
        return QDir(figures.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    qint64 figureBytes(const QString& name) const { return QFile(figures.filePath(name)).size(); }

    QTemporaryDir exchange;
    QTemporaryDir figures;
};

} // namespace quorvex::testing
