#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace quorvex {

// Shows what an analysis program prints while it runs: its echoed values and, in red, its
// error text, which is how a user finds out why a run did not finish.
class AnalysisConsole : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisConsole(QWidget* parent = nullptr);

    void beginRun(const QString& program);
    void appendOutput(const QString& text);
    void appendError(const QString& text);
    void endRun(const QString& summary);
    // The Stop button is there for a program that hangs; it works only during a run.
    void setRunning(bool running);

signals:
    void stopRequested();

public:
    QString text() const;

private:
    void append(const QString& text, const QColor& colour);
    QPlainTextEdit* view_;
    QPushButton* stop_;
};

} // namespace quorvex
