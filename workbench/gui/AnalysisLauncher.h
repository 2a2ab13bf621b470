#pragma once

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>

#include <optional>

class QEventLoop;
class QProcess;

namespace quorvex {

// Starts one analysis program and waits for its end in a local event loop, so the
// workbench keeps repainting and its menus keep working meanwhile.
class AnalysisLauncher : public QObject {
    Q_OBJECT
public:
    enum class Result { FailedToStart, Ended, WaitCancelled };

    explicit AnalysisLauncher(QObject* parent = nullptr);
    ~AnalysisLauncher() override;

    // Starts program (no arguments, no shell) in workingDirectory with the given environment
    // (the workbench's own unless told) and returns once it has ended or the wait was
    // cancelled.
    Result run(const QString& program, const QString& workingDirectory,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    bool isRunning() const { return running_; }
    // Ends a wait in progress: what closing the main window does. The program runs on.
    void cancelWait();
    // Ends the running program itself (a hung one): the wait then ends as for any program
    // that ended without its completion mark.
    void stop();
    QString startError() const { return startError_; }
    // How the last program that ended did so, for the console: "exit status 0" or
    // "crashed".
    QString endDescription() const { return endDescription_; }
    // The exit status of the last program that ended by itself; empty when it crashed, was
    // stopped or was no longer waited for.
    std::optional<int> exitCode() const { return exitCode_; }

signals:
    void standardOutput(const QString& text);
    void standardError(const QString& text);

private:
    bool running_ = false;
    QPointer<QEventLoop> loop_;
    QProcess* process_ = nullptr;
    bool stopped_ = false;
    QString startError_;
    QString endDescription_;
    std::optional<int> exitCode_;
};

} // namespace quorvex
