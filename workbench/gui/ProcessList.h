#pragma once

#include <QPlainTextEdit>

namespace quorvex {

// The list of analysis runs and their settings on the Edit Plot Mode tab.
class ProcessList : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProcessList(QWidget* parent = nullptr);

    void appendLines(const QStringList& lines);
    void clearLines();
    QStringList lines() const { return lines_; }

private:
    QStringList lines_;
};

} // namespace quorvex
