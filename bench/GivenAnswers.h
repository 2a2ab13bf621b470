#pragma once

// The dialogs of the benchmarks that drive the workbench's window: every open dialog is
// answered with one file and every figure dialog with one choice; what the workbench would
// tell the user is printed, and an error marks the run failed, so that a failed open or save
// is never timed or measured as a fast or small one.

#include "UserDialogs.h"

#include <QString>

#include <cstdio>
#include <optional>

namespace quorvex::bench {

class GivenAnswers : public UserDialogs {
public:
    QString open;        // the file every open dialog chooses
    FigureChoice figure; // what every figure dialog chooses
    bool failed = false; // the workbench showed an error

    QString openFileName(QWidget*, const QString&, const QString&) override { return open; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    std::optional<FigureChoice> figureFile(QWidget*, const QString&, const FigureChoice&) override {
        return figure;
    }
    void message(QWidget*, const QString& text) override { report(text); }
    void information(QWidget*, const QString& text) override { report(text); }
    void error(QWidget*, const QString& text) override {
        report(text);
        failed = true;
    }

private:
    static void report(const QString& text) {
        std::fprintf(stderr, "workbench says: %s\n", text.toLocal8Bit().constData());
    }
};

} // namespace quorvex::bench
