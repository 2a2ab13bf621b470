#include "EventLogger.h"

#include <QScrollBar>

namespace quorvex {

EventLogger::EventLogger(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("eventLog"));
    setReadOnly(true);
    setToolTip(QStringLiteral("Event Logger"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void EventLogger::appendLine(const QString& line) {
    appendPlainText(line);
    // appendPlainText follows the end only when the view already showed it, which is not the
    // case after the user scrolled, or while the logger was hidden or not yet laid out.
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QStringList EventLogger::lines() const {
    const QString text = toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace quorvex
