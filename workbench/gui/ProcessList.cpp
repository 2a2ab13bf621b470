#include "ProcessList.h"

namespace quorvex {

ProcessList::ProcessList(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("processList"));
    setReadOnly(true);
    setToolTip(QStringLiteral("Process list"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ProcessList::appendLines(const QStringList& lines) {
    // An empty first line must stay a line of its own, which appending to an empty text
    // edit would swallow; the list is short, so it is simply set again.
    lines_ << lines;
    setPlainText(lines_.join(QLatin1Char('\n')));
    moveCursor(QTextCursor::End);
}

void ProcessList::clearLines() {
    lines_.clear();
    clear();
}

} // namespace quorvex
