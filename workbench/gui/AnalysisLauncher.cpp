#include "AnalysisLauncher.h"

#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <csignal>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <vector>

namespace quorvex {

namespace {

// Programs still running when their launcher went away. A QProcess ends its program when it
// is destroyed, so these are never destroyed: an analysis program is a process of its own and
// runs to its end (results, figures, completion mark) whatever happens to the workbench.
// The list itself is never destroyed either, so that the survivors stay reachable (and are
// not taken for leaks) until the workbench's very end.
std::vector<QProcess*>& Survivors() {
    static auto* survivors = new std::vector<QProcess*>;
    return *survivors;
}

} // namespace

AnalysisLauncher::AnalysisLauncher(QObject* parent) : QObject(parent) {}

AnalysisLauncher::~AnalysisLauncher() {
    if (!process_) return;
    process_->disconnect(this);
    process_->setParent(nullptr);
    if (process_->state() == QProcess::NotRunning) {
        delete process_;
        return;
    }
    QProcess* survivor = process_;
    Survivors().push_back(survivor);
    // Once its program has ended there is nothing left to keep alive.
    QObject::connect(survivor, &QProcess::finished, survivor, [survivor] {
        auto& list = Survivors();
        list.erase(std::remove(list.begin(), list.end(), survivor), list.end());
        survivor->deleteLater();
    });
}

AnalysisLauncher::Result AnalysisLauncher::run(const QString& program,
                                               const QString& workingDirectory,
                                               const QProcessEnvironment& environment) {
    startError_.clear();
    endDescription_.clear();
    exitCode_.reset();
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments({});
    process->setWorkingDirectory(workingDirectory);
    process->setProcessEnvironment(environment);
    // A session of its own, so that the workbench's terminal going away does not end it, and
    // writes to a console nobody reads any more fail quietly instead of killing it.
#ifdef Q_OS_UNIX
    process->setChildProcessModifier([] {
        ::setsid();
        std::signal(SIGPIPE, SIG_IGN);
    });
#endif
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        emit standardOutput(QString::fromLocal8Bit(process->readAllStandardOutput()));
    });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] {
        emit standardError(QString::fromLocal8Bit(process->readAllStandardError()));
    });

    process->start();
    if (!process->waitForStarted(10000)) {
        startError_ = process->errorString();
        delete process;
        return Result::FailedToStart;
    }

    process_ = process;
    running_ = true;
    stopped_ = false;
    QEventLoop loop;
    loop_ = &loop;
    connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    bool cancelled = false;
    if (process->state() != QProcess::NotRunning) cancelled = loop.exec() != 0;
    loop_ = nullptr;
    running_ = false;

    if (cancelled)
        return Result::WaitCancelled; // the process stays with the launcher until it ends

    // Whatever the program printed last arrives before its end is reported.
    emit standardOutput(QString::fromLocal8Bit(process->readAllStandardOutput()));
    emit standardError(QString::fromLocal8Bit(process->readAllStandardError()));
    if (!stopped_ && process->exitStatus() == QProcess::NormalExit)
        exitCode_ = process->exitCode();
    endDescription_ = stopped_ ? QStringLiteral("stopped")
                      : process->exitStatus() == QProcess::CrashExit
                          ? QStringLiteral("crashed")
                          : QStringLiteral("exit status %1").arg(process->exitCode());
    process_ = nullptr;
    process->deleteLater();
    return Result::Ended;
}

void AnalysisLauncher::stop() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    stopped_ = true;
    // The whole session: a program may have started helpers of its own.
    const qint64 pid = process_->processId();
#ifdef Q_OS_UNIX
    if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
#endif
    process_->kill();
}

void AnalysisLauncher::cancelWait() {
    if (loop_) loop_->exit(1);
}

} // namespace quorvex
