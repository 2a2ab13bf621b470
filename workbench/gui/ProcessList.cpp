#include "ProcessList.h"

#include <QTextCursor>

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
    lines_ << lines;
    setPlainText(lines_.join(QLatin1Char('\n')));
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

} // namespace quorvex
