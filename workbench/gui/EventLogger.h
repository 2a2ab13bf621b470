#pragma once

#include <QPlainTextEdit>

namespace quorvex {

// The workbench's running report: whole lines are appended, none is ever removed, and the
// newest line is always in view.
class EventLogger : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EventLogger(QWidget* parent = nullptr);

    void appendLine(const QString& line);
    QStringList lines() const;
};

} // namespace quorvex
