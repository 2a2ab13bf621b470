#include "AnalysisLauncher.h"

#include <QEventLoop>
#include <QProcess>

namespace quorvex {

AnalysisLauncher::AnalysisLauncher(QObject* parent) : QObject(parent) {}

AnalysisLauncher::~AnalysisLauncher() {
    if (process_) {
        // A program still open when the workbench goes away is ended with it.
        process_->kill();
        process_->waitForFinished(2000);
    }
}

AnalysisLauncher::Result AnalysisLauncher::run(const QString& program,
                                               const QString& workingDirectory,
                                               const QProcessEnvironment& environment) {
    startError_.clear();
    endDescription_.clear();
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments({});
    process->setWorkingDirectory(workingDirectory);
    process->setProcessEnvironment(environment);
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
    QEventLoop loop;
    loop_ = &loop;
    connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    bool cancelled = false;
    if (process->state() != QProcess::NotRunning)
        cancelled = loop.exec() != 0;
    loop_ = nullptr;
    running_ = false;

    if (cancelled)
        return Result::WaitCancelled; // the process stays with the launcher until it ends

    // Whatever the program printed last arrives before its end is reported.
    emit standardOutput(QString::fromLocal8Bit(process->readAllStandardOutput()));
    emit standardError(QString::fromLocal8Bit(process->readAllStandardError()));
    endDescription_ = process->exitStatus() == QProcess::CrashExit
                          ? QStringLiteral("crashed")
                          : QStringLiteral("exit status %1").arg(process->exitCode());
    process_ = nullptr;
    process->deleteLater();
    return Result::Ended;
}

void AnalysisLauncher::cancelWait() {
    if (loop_)
        loop_->exit(1);
}

} // namespace quorvex
