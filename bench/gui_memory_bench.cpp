// Peak memory of the workbench with a data set open: the main window opens a pairs or
// multicolumn file through its own menu command, draws it, and the peak resident set size of
// the whole process is taken (Qt's own share included; the empty window shows how much that
// is).
//
//   bench_gui_memory_bench empty|pairs|multicolumn [FILE]
//       one window in this process; prints its peak resident memory in KB
//   bench_gui_memory_bench empty|pairs|multicolumn [FILE] --runs N [--program OTHER]
//       [--limit-mb M]
//       N windows, each a process of its own measured from outside (wait4); with --program,
//       another build's benchmark runs alternately with this one on the same file. Prints the
//       medians and fails when this build's median is above M MB.
#include "MainWindow.h"

#include "MainChart.h"
#include "BenchSupport.h"
#include "GivenAnswers.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_gui_memory_bench empty|pairs|multicolumn [FILE] [--runs N]\n"
                 "         [--program OTHER_BENCH] [--limit-mb M]\n",
                 why);
    std::exit(2);
}

// One window, measured from inside. A data mode that opened nothing fails, so that a file
// that did not read is never taken for a small peak.
int oneWindow(int argc, char** argv, const std::string& mode, const std::string& file) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir exchange;
    qputenv("QUORVEX_EXCHANGE_DIR", exchange.path().toLocal8Bit());
    // Opening a file puts it on the recent recordings: the user's stay as they are.
    QTemporaryDir preferences;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path());
    QApplication app(argc, argv);
    std::printf("before the window: peak %ld KB\n", peakKb());
    quorvex::bench::GivenAnswers dialogs;
    dialogs.open = QString::fromStdString(file);
    quorvex::MainWindow form(&dialogs);
    form.show();
    QApplication::processEvents();
    if (mode != "empty") {
        form.action(mode == "multicolumn" ? "openMulticolumnAction"
                                          : "openPairsTimeElectrodeAction")
            ->trigger();
        QApplication::processEvents();
    }
    form.chart()->replot();
    QApplication::processEvents();
    const std::size_t spikes = form.state().data.TotalSpikes();
    std::printf("spikes open: %zu, raster points: %zu\n", spikes,
                form.chart()->rasterSeries()->pointCount());
    std::printf("peak resident memory: %ld KB\n", peakKb());
    return mode == "empty" || (spikes > 0 && form.chart()->rasterSeries()->pointCount() == spikes)
               ? 0
               : 1;
}

// The peak of one run of program as a process of its own, or -1 when it failed.
long childPeakKb(const std::string& program, const std::string& mode, const std::string& file) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // What the window says is the child's own; the figure is taken from outside.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        std::vector<char*> args{const_cast<char*>(program.c_str()),
                                const_cast<char*>(mode.c_str())};
        if (!file.empty()) args.push_back(const_cast<char*>(file.c_str()));
        args.push_back(nullptr);
        execv(program.c_str(), args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) usage("give a mode");
    const std::string mode = argv[1];
    if (mode != "empty" && mode != "pairs" && mode != "multicolumn")
        usage(("unknown mode " + mode).c_str());
    int i = 2;
    std::string file;
    if (mode != "empty") {
        if (argc < 3) usage("give the file to open");
        file = argv[i++];
    }
    int runs = 0;
    std::string other;
    double limitMb = 0.0;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--runs")
            runs = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--program")
            other = value;
        else if (arg == "--limit-mb")
            limitMb = std::atof(value.c_str());
        else
            usage(("unknown option " + arg).c_str());
    }
    if (runs == 0) return oneWindow(argc, argv, mode, file);

    // /proc/self/exe: the child is this very build, wherever it was started from.
    std::string self = "/proc/self/exe";
    std::vector<double> mine, theirs;
    for (int run = 0; run < runs; ++run) {
        // Alternately, so that both builds see the same state of the machine.
        for (const std::string* program : {&other, &self}) {
            if (program->empty()) continue;
            const long kb = childPeakKb(*program, mode, file);
            if (kb < 0) {
                std::fprintf(stderr, "%s %s %s: the run failed\n", program->c_str(), mode.c_str(),
                             file.c_str());
                return 1;
            }
            (program == &self ? mine : theirs).push_back(static_cast<double>(kb));
            std::printf("run %d %s: peak %ld KB\n", run + 1, program == &self ? "this" : "other",
                        kb);
        }
    }
    if (!other.empty())
        std::printf("median peak, %s: %.0f KB\n", other.c_str(), quorvex::bench::Median(theirs));
    const double median = quorvex::bench::Median(mine);
    std::printf("median peak, this build: %.0f KB (%.1f MB)\n", median, median / 1024.0);
    if (limitMb > 0.0 && median > limitMb * 1024.0) {
        std::printf("above the limit of %.0f MB\n", limitMb);
        return 1;
    }
    return 0;
}
