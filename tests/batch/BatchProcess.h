/*
 * Builds the test processes' environment, starts programs with a timeout, and locates sample data
 * and the files a run leaves behind.
 */
#pragma once

// Starts the built quorvex-batch (or a job runner over it) and collects what it printed.

#include "ProcessRunner.h"
#include "ScratchExchange.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>

namespace quorvex::testing {

inline ProgramOutcome RunCommand(const QString& program, const QStringList& arguments,
                                 const std::map<QString, QString>& env = {},
                                 int timeoutMs = 300000) {
    // Entries in env override inherited variables of the same name; the default timeout is 300000
    // ms, five minutes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env)
        environment.insert(name, value);
    return RunProcess(program, arguments, environment, {}, timeoutMs);
}

// Any env map passed replaces the default completely, so QUORVEX_SEED is then set only if the
// caller's map includes it.
inline ProgramOutcome RunBatch(const QStringList& arguments,
                               const std::map<QString, QString>& env = {{"QUORVEX_SEED", "1"}}) {
    return RunCommand(QUORVEX_BATCH_PATH, arguments, env);
}

inline QString SampleFile(const char* name) {
    return QStringLiteral(QUORVEX_SOURCE_DIR "/data/samples/") + QString::fromLatin1(name);
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every file under dir, by path relative to it.
inline QStringList FilesUnder(const QString& dir) {
    QStringList files;
    const QDir root(dir);
    // Lists a directory's own files by name before descending into its subdirectories, also by
    // name, so the order is the same on every call and can be compared between two runs.
    std::function<void(const QString&)> walk = [&](const QString& path) {
        const QDir d(path);
        for (const QString& f : d.entryList(QDir::Files, QDir::Name))
            files << root.relativeFilePath(d.filePath(f));
        for (const QString& sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            walk(d.filePath(sub));
    };
    walk(dir);
    return files;
}

} // namespace quorvex::testing
