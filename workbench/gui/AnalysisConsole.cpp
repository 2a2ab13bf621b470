/*
 * Shows the progress of analysis runs in a separate read-only, monospaced window. AnalysisCommands
 * calls beginRun, then appendOutput and appendError as output arrives, then endRun; each goes
 * through append with its own colour. setRunning enables Stop only during a run. Stop itself only
 * emits stopRequested for the owner to act on.
 */
#include "AnalysisConsole.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace quorvex {

// Qt::Window makes the console a top-level window even though it has a parent.
AnalysisConsole::AnalysisConsole(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("AnalysisConsole"));
    setWindowTitle(QStringLiteral("Analysis console"));
    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Past 20000 blocks the oldest lines are dropped.
    view_->setMaximumBlockCount(20000);
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("stopButton"));
    stop_->setToolTip(QStringLiteral("End the running analysis program"));
    stop_->setEnabled(false);
    connect(stop_, &QPushButton::clicked, this, &AnalysisConsole::stopRequested);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    connect(clear, &QPushButton::clicked, view_, &QPlainTextEdit::clear);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);
    resize(560, 420);
}

// A cursor on the document writes at the end whatever the user has selected, and the view then
// scrolls to the newest text.
void AnalysisConsole::append(const QString& text, const QColor& colour) {
    QTextCharFormat format;
    format.setForeground(colour);
    QTextCursor cursor(view_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

void AnalysisConsole::beginRun(const QString& program) {
    // A blank line separates runs; the first run gets none.
    if (!view_->document()->isEmpty()) append(QStringLiteral("\n"), Qt::black);
    append(QStringLiteral("--- %1 ---\n").arg(program), Qt::darkBlue);
}

void AnalysisConsole::appendOutput(const QString& text) {
    append(text, Qt::black);
}
void AnalysisConsole::appendError(const QString& text) {
    append(text, Qt::red);
}

void AnalysisConsole::endRun(const QString& summary) {
    // A newline is added only when the output did not end with one, so the summary always starts
    // its own line.
    const QString text = view_->toPlainText();
    append((text.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) +
               QStringLiteral("--- %1 ---\n").arg(summary),
           Qt::darkBlue);
}

QString AnalysisConsole::text() const {
    return view_->toPlainText();
}

void AnalysisConsole::setRunning(bool running) {
    stop_->setEnabled(running);
}

} // namespace quorvex
