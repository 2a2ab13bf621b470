// Peak memory of the workbench with a data set open: the main window opens a pairs or
// multicolumn file through its own menu command, draws it, and reports the peak resident
// set size. Usage: bench_gui_memory_bench <pairs|multicolumn> <file>
#include "MainWindow.h"

#include "AnalysisCommands.h"
#include "AnalysisConsole.h"
#include "GeneralSettingsPanel.h"
#include "HistogramSettingsDialog.h"
#include "MainChart.h"
#include "RecordingCommands.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

class FixedAnswer : public quorvex::UserDialogs {
public:
    explicit FixedAnswer(QString path) : path_(std::move(path)) {}
    QString openFileName(QWidget*, const QString&, const QString&) override { return path_; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    void message(QWidget*, const QString& t) override { std::printf("message: %s\n", qPrintable(t)); }
    void information(QWidget*, const QString& t) override { std::printf("info: %s\n", qPrintable(t)); }
    void error(QWidget*, const QString& t) override { std::printf("error: %s\n", qPrintable(t)); }

private:
    QString path_;
};

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s pairs|multicolumn FILE\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir exchange;
    qputenv("QUORVEX_EXCHANGE_DIR", exchange.path().toLocal8Bit());
    // Opening a file puts it on the recent recordings: the user's stay as they are.
    QTemporaryDir preferences;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path());
    QApplication app(argc, argv);
    std::printf("before opening: peak %ld MB\n", peakKb() / 1024);
    FixedAnswer dialogs(QString::fromLocal8Bit(argv[2]));
    quorvex::MainWindow form(&dialogs);
    form.show();
    QApplication::processEvents();
    const bool multicolumn = std::string(argv[1]) == "multicolumn";
    form.action(multicolumn ? "openMulticolumnAction" : "openPairsTimeElectrodeAction")->trigger();
    QApplication::processEvents();
    form.chart()->replot();
    QApplication::processEvents();
    std::printf("spikes open: %zu\n", form.state().data.TotalSpikes());
    std::printf("peak resident memory: %ld MB\n", peakKb() / 1024);
    return 0;
}
