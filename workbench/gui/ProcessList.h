#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace quorvex {

// The process list of Edit Plot Mode: what each analysis run was asked for, the class lists
// and the dismissed units, one line after another. Lines are only ever appended.
class ProcessList : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProcessList(QWidget* parent = nullptr);

    void appendLines(const QStringList& lines);
    QStringList lines() const { return lines_; }

private:
    // Kept beside the text: an empty first line must stay a line of its own, which appending
    // to an empty text edit would swallow.
    QStringList lines_;
};

} // namespace quorvex
