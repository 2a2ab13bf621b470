#pragma once

// Starts a built program as its own process and keeps what it left behind, so that a crash, a
// hang and a clean exit can each be told apart by the test.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>

namespace quorvex::testing {

struct ProgramOutcome {
    int status = -1; // -1 when the program crashed
    bool finished = false;
    std::string out;
    std::string err;
};

// The variables a run changes against the test's own environment; a value of nullptr removes
// the variable, so that a run can be shown to behave the same without it.
using EnvironmentChanges = std::map<QString, const char*>;

inline QProcessEnvironment EnvironmentWith(const EnvironmentChanges& changes) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : changes) {
        if (value)
            environment.insert(name, QString::fromUtf8(value));
        else
            environment.remove(name);
    }
    return environment;
}

// childSetup, when given, runs in the child before the program starts (limits, signals).
inline ProgramOutcome RunProcess(const QString& program, const QStringList& arguments,
                                 const QProcessEnvironment& environment,
                                 const QString& workingDirectory, int timeoutMs,
                                 const std::function<void()>& childSetup = {}) {
    QProcess p;
    p.setProcessEnvironment(environment);
#if defined(Q_OS_UNIX)
    if (childSetup) p.setChildProcessModifier(childSetup);
#endif
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, arguments);
    ProgramOutcome o;
    o.finished = p.waitForFinished(timeoutMs);
    o.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = p.readAllStandardOutput().toStdString();
    o.err = p.readAllStandardError().toStdString();
    return o;
}

} // namespace quorvex::testing
