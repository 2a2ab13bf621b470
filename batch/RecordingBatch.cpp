#include "RecordingBatch.h"

#include "AnalysisRun.h"
#include "KmeansStartsSetting.h"
#include "PairsLayoutCheck.h"
#include "PopulationResponse.h"
#include "RecordingImport.h"
#include "SpikeFileImport.h"
#include "exchange/RoutineTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>

#include <charconv>
#include <csignal>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/types.h>
#include <unistd.h>
#endif

namespace quorvex::batch {

namespace {

volatile std::sig_atomic_t gChildPid = 0;
volatile std::sig_atomic_t gSignal = 0;

extern "C" void ForwardSignal(int sig) {
    gSignal = sig;
#ifdef Q_OS_UNIX
    const pid_t child = static_cast<pid_t>(gChildPid);
    if (child > 0) {
        // The program's end ends the wait; the run then stops and reports the signal.
        ::kill(child, sig);
        return;
    }
#endif
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::string Std(const QString& s) {
    return s.toStdString();
}

std::string Number(double v) {
    return GeneralNumberText(v, '.');
}

// A command line is typed the same on every machine of a cluster, whatever their locales:
// reals take "." and, as the panel's defaults do, "," as their decimal mark; never a group
// separator.
QString NormalisedReal(const QString& text) {
    if (text.contains(QLatin1Char('.'))) return text;
    QString s = text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

const char* LayoutText(BatchOptions::Layout layout) {
    switch (layout) {
    case BatchOptions::Layout::PairsTimeFirst:
        return "pairs, time first";
    case BatchOptions::Layout::PairsElectrodeFirst:
        return "pairs, electrode first";
    case BatchOptions::Layout::Multicolumn:
        return "multicolumn";
    case BatchOptions::Layout::Nwb:
        return "NWB";
    case BatchOptions::Layout::SorterFolder:
        return "sorter folder";
    case BatchOptions::Layout::Csv:
        return "CSV";
    case BatchOptions::Layout::None:
        break;
    }
    return "";
}

// A number of k-means starts as typed: a whole number from 1 to kMaxKmeansStarts, blanks
// around it forgiven as the programs forgive them.
std::optional<int> KmeansStartsValue(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t");
    int value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value < 1 || value > kMaxKmeansStarts)
        return std::nullopt;
    return value;
}

// The line of the program's console output that says why it stopped.
QString LastErrorLine(const QString& logPath, const QString& program) {
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return ProgramErrorLine(QString::fromLocal8Bit(log.readAll()), program);
}

} // namespace

RecordingBatch::RecordingBatch(BatchOptions options, const ProgramLocator& locator,
                               std::ostream& out, std::ostream& err)
    : options_(std::move(options)), locator_(locator), out_(out), err_(err),
      outDir_(QDir(QString::fromStdString(options_.outDir)).absolutePath()) {}

void RecordingBatch::InstallSignalForwarding() {
    for (int sig : {SIGINT, SIGTERM
#ifdef SIGHUP
                    ,
                    SIGHUP
#endif
         })
        std::signal(sig, ForwardSignal);
}

bool RecordingBatch::fail(ExitStatus status, const std::string& why) {
    err_ << "quorvex-batch: " << why << std::endl;
    status_ = status;
    return false;
}

QString RecordingBatch::outPath(const QString& relative) const {
    return outDir_ + QLatin1Char('/') + relative;
}

int RecordingBatch::run() {
    // Everything that can be refused is refused before the spike file is read, and the file
    // is read whole before anything is written: a refused run leaves its directory as it was.
    if (!convertSettings() || !resolvePrograms() || !importFile() || !checkRequirements() ||
        !writeExchangeFiles())
        return status_;
    // The analyses in the window need the data set; once the last of them has run, the
    // programs read the files just written and the data set would only take memory.
    std::size_t lastInWindow = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (RoutineAt(steps_[i].routine).kind == RoutineKind::InWindow) lastInWindow = i + 1;
    if (lastInWindow == 0) releaseDataSet();
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        bool finished = false;
        const bool goOn = RoutineAt(step.routine).kind == RoutineKind::InWindow
                              ? runInWindowStep(step, &finished)
                              : runStep(step, &finished);
        if (!goOn) return status_;
        if (!finished) status_ = kUnfinished;
        if (i + 1 == lastInWindow) releaseDataSet();
    }
    return status_;
}

bool RecordingBatch::convertSettings() {
    const QLocale c = QLocale::c();
    texts_ = SettingsTexts::Defaults(c);
    for (const auto& [name, value] : options_.settings) {
        const std::string given = "--set " + name + "=" + value;
        // No line of param.tvn: these go to the programs' environment.
        if (name == kKmeansStartsName) {
            kmeansStarts_ = KmeansStartsValue(value);
            if (!kmeansStarts_)
                return fail(kRefused, given + ": K-Means Starts are a whole number from 1 to " +
                                          std::to_string(kMaxKmeansStarts));
            continue;
        }
        if (name == kNormalisationName) {
            normalisation_ = ParseNormalisation(value);
            if (!normalisation_)
                return fail(kRefused, given + ": the normalisations are " + NormalisationNames());
            continue;
        }
        if (name == "cols")
            return fail(kRefused, given + ": cols follows the layout of the spike file (1 for "
                                          "--multicolumn, 0 for pairs) and cannot be set");
        const SettingName* setting = FindSetting(name);
        const std::string named =
            setting ? given + " (" + Std(SettingsTexts::Captions().at(setting->field)) + ")"
                    : given;
        if (!setting)
            return fail(kRefused, given + ": no setting is called \"" + name +
                                      "\"; the settings are " + SetNames());
        const QString original = QString::fromStdString(value);
        QString text = original;
        QString message;
        if (setting->kind == SettingName::Kind::Real) {
            text = NormalisedReal(original);
            double v = 0.0;
            if (!ToReal(text, c, &v, nullptr)) {
                ToReal(original, c, &v, &message);
                return fail(kRefused, named + ": " + Std(message));
            }
        } else if (setting->kind == SettingName::Kind::Integer) {
            int v = 0;
            if (!ToInteger(text, c, &v, &message))
                return fail(kRefused, named + ": " + Std(message));
        }
        *texts_.field(setting->field) = text;
    }
    const bool multicolumn = options_.layout == BatchOptions::Layout::Multicolumn;
    const SettingsConversion converted = ConvertSettings(texts_, multicolumn, c);
    if (converted.status == SettingsConversion::Status::ZeroBin) {
        // The default bin is not zero, so the user set this one: quote it as typed.
        std::string typed;
        for (const auto& [name, value] : options_.settings)
            if (name == "bin") typed = value;
        return fail(kRefused, "--set bin=" + typed + ": Bin \"0.0\" is not allowed");
    }
    if (converted.status != SettingsConversion::Status::Ok)
        return fail(kRefused, Std(converted.message));
    params_ = converted.params;
    return true;
}

bool RecordingBatch::resolvePrograms() {
    for (const std::string& name : options_.programs) {
        // Only names from the routine table: a path here could start anything anywhere.
        const RoutineInfo* routine = FindRoutineByProgram(name);
        if (!routine)
            return fail(kRefused, "--run " + name + ": not an analysis program; the programs are " +
                                      std::string(ProgramNames()) +
                                      ", and the analyses of the window " +
                                      std::string(InWindowNames()));
        const QString program = QString::fromStdString(name);
        if (WindowIsEmpty(routine->routine, params_.ton, params_.toff))
            return fail(kRefused, "--run " + name + ": the window ton=" + Number(params_.ton) +
                                      " to toff=" + Number(params_.toff) +
                                      " is empty; Stop time must differ from Start time "
                                      "(--set toff=...)");
        if (WindowIsReversed(routine->routine, params_.ton, params_.toff))
            return fail(kRefused, "--run " + name + ": the window ton=" + Number(params_.ton) +
                                      " to toff=" + Number(params_.toff) +
                                      " runs backwards; Stop time must be later than Start "
                                      "time (--set toff=...)");
        if (routine->kind == RoutineKind::InWindow) {
            steps_.push_back({routine->routine, program, {}});
            continue;
        }
        std::string why;
        const std::filesystem::path path = locator_.find(name, &why);
        if (path.empty()) return fail(kRefused, "--run " + name + ": " + why);
        steps_.push_back({routine->routine, program, QString::fromStdString(path.string())});
    }
    return true;
}

bool RecordingBatch::importFile() {
    ImportOptions io;
    io.identifier1 = Std(texts_.identifier1);
    io.identifier2 = Std(texts_.identifier2);
    io.decimalPoint = '.';
    io.timeFirst = options_.layout != BatchOptions::Layout::PairsElectrodeFirst;
    io.electrodesFromZero = options_.electrodesFromZero;
    io.channelMap = options_.channelMap;
    io.gridColumns = params_.elecx;
    io.clusters = options_.keepNoise  ? ClusterChoice::KeepNoise
                  : options_.onlyGood ? ClusterChoice::OnlyGood
                                      : ClusterChoice::LeaveOutNoise;
    const bool multicolumn = options_.layout == BatchOptions::Layout::Multicolumn;
    // No one is there to ask, as the window does, whether the layout given is the file's own:
    // a file that contradicts it is refused rather than turned into a recording of nonsense.
    if (multicolumn && LooksLikePairsFile(options_.file, io))
        return fail(kBadInput,
                    options_.file +
                        ": every line holds two numbers, the second an electrode code or a "
                        "stimulus identifier: a pairs file, which read as multicolumn would give "
                        "one unit of all its times; give it with --pairs");
    SpikeFileLayout layout = SpikeFileLayout::Pairs;
    switch (options_.layout) {
    case BatchOptions::Layout::Multicolumn:
        layout = SpikeFileLayout::Multicolumn;
        break;
    case BatchOptions::Layout::Nwb:
        layout = SpikeFileLayout::Nwb;
        break;
    case BatchOptions::Layout::SorterFolder:
        layout = SpikeFileLayout::SorterFolder;
        break;
    case BatchOptions::Layout::Csv:
        layout = SpikeFileLayout::Csv;
        break;
    default:
        break;
    }
    ImportOutcome outcome = ImportRecording(layout, options_.file, io);
    if (!outcome.ok()) return fail(kBadInput, outcome.error->describe());
    if (const std::optional<TimeOrderBreak>& back = outcome.timeOrderBreak) {
        const bool timeFirst = io.timeFirst;
        return fail(kBadInput,
                    options_.file + ", line " + std::to_string(back->line) + ": the time " +
                        Number(back->time) + " follows " + Number(back->before) +
                        ": the times go back, as when the file is written " +
                        (timeFirst ? "electrode first" : "time first") + "; give it with " +
                        (timeFirst ? "--pairs-electrode-first" : "--pairs"));
    }
    data_ = std::move(outcome.data);
    importNotes_ = std::move(outcome.notes);
    // The readers of NWB files, sorter folders and CSV files, and a channel map, decide
    // whether units are named by column: param.tvn's cols follows the data set read.
    params_.multicolumnFlag = data_.MulticolumnMode ? 1.0 : 0.0;
    return true;
}

bool RecordingBatch::checkRequirements() {
    if (data_.StimNext() > 1) return true;
    for (const Step& step : steps_) {
        if (MissesStimulus(step.routine, data_))
            return fail(
                kBadInput,
                options_.file + ": no stimulus information found, which " + Std(step.program) +
                    " needs; verify the User Identifiers (identifier1=" + Std(texts_.identifier1) +
                    ", identifier2=" + Std(texts_.identifier2) + ")");
    }
    return true;
}

bool RecordingBatch::writeExchangeFiles() {
    if (!QDir().mkpath(outPath(QStringLiteral("Classes"))))
        return fail(kCannotWrite, "cannot create " + Std(QDir::toNativeSeparators(
                                                         outPath(QStringLiteral("Classes")))));
    // Two runs into one directory would each take the other's completion mark for their own.
    lock_ = ExchangeLock::Acquire(Std(outDir_), "quorvex-batch");
    if (lock_.state() == ExchangeLock::State::Busy) return fail(kBusy, lock_.describe());
    if (!lock_.held()) return fail(kCannotWrite, lock_.describe());
    std::string error;
    if (!WriteRecordingFiles(Std(outDir_), data_, &error)) return fail(kCannotWrite, error);

    std::size_t spikes = 0;
    for (const auto& column : data_.SpikeTimes)
        spikes += column.size();
    out_ << "import: " << options_.file << " (" << LayoutText(options_.layout)
         << "): " << data_.ActiveCells() << " active cells, " << spikes << " spikes, "
         << data_.StimTable.size() << " stimulus records, recording time "
         << Number(data_.RecordingTime) << " s" << std::endl;
    for (const std::string& note : importNotes_)
        out_ << "import: " << note << std::endl;
    if (data_.StimNext() == 1)
        out_ << "import: No stimulus information found, please verify the User Identifiers "
                "(identifier1="
             << Std(texts_.identifier1) << ", identifier2=" << Std(texts_.identifier2) << ")"
             << std::endl;

    if (!writeParamFile()) return false;
    const ParamRecord& p = params_;
    out_ << "settings: " << Std(QDir::toNativeSeparators(outPath(QStringLiteral("param.tvn"))))
         << ": grafx=" << p.grafx << " grafy=" << p.grafy << " elecx=" << p.elecx
         << " elecy=" << p.elecy << " clases=" << p.clases << " spikad=" << p.spikad
         << " bin=" << Number(p.bin) << " ton=" << Number(p.ton) << " toff=" << Number(p.toff)
         << " lag_max=" << p.lag_max << " cols=" << Number(p.multicolumnFlag);
    // Not in param.tvn, but what the programs run with; the names are those --set takes.
    if (kmeansStarts_) out_ << ' ' << kKmeansStartsName << '=' << *kmeansStarts_;
    if (normalisation_)
        out_ << ' ' << kNormalisationName << '=' << NormalisationName(*normalisation_);
    out_ << std::endl;
    return true;
}

void RecordingBatch::releaseDataSet() {
    // The programs read the files just written; the data set would only sit beside them in
    // memory, and with one job per core that is memory times the cores.
    data_ = DataSet();
    importNotes_.clear();
    importNotes_.shrink_to_fit();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool RecordingBatch::writeParamFile() {
    std::string error;
    if (!WriteParamFile(Std(outPath(QStringLiteral("param.tvn"))), params_, &error))
        return fail(kCannotWrite, error);
    return true;
}

bool RecordingBatch::runInWindowStep(const Step& step, bool* finished) {
    // The same computation as the window's command, on the same data set.
    switch (step.routine) {
    case Routine::PopulationResponse: {
        const PopulationResponseOutcome response =
            ComputePopulationResponse(data_.SpikeTimes, data_.PopBinCount);
        const QString path = outPath(QStringLiteral("popspikes.tvn"));
        std::string error;
        if (!WritePopSpikesFile(Std(path), response.bins, &error))
            return fail(kCannotWrite, error);
        out_ << Std(step.program) << ": " << response.bins.size() << " bins of 5 ms, peak "
             << response.peak << " spikes, written to " << Std(QDir::toNativeSeparators(path))
             << std::endl;
        *finished = true;
        return true;
    }
    default:
        break;
    }
    return fail(kRefused, "--run " + Std(step.program) + ": not an analysis of the window");
}

bool RecordingBatch::runStep(const Step& step, bool* finished) {
    // Each program gets a fresh completion mark of its own, as every analysis command writes
    // param.tvn before it starts its program.
    if (!writeParamFile()) return false;
    // Programs number their figures from 1: one directory each keeps them apart.
    const QString figures = outPath(QStringLiteral("figures/") + step.program);
    QDir figureDir(figures);
    if (!figureDir.mkpath(QStringLiteral(".")))
        return fail(kCannotWrite, "cannot create " + Std(QDir::toNativeSeparators(figures)));
    for (const QString& old : figureDir.entryList({QStringLiteral("figure-*")}, QDir::Files))
        figureDir.remove(old);
    const QString logPath = outPath(step.program + QStringLiteral(".log"));

    // K-Means Starts and Curve Normalisation as given with --set; else, as for every other
    // variable of the programs, whatever quorvex-batch itself was given.
    QProcessEnvironment env = RunEnvironment(outDir_, kmeansStarts_, normalisation_,
                                             QString::fromStdString(options_.file));
    env.insert(QStringLiteral("QUORVEX_FIGURE_DIR"), figures);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProgram(step.path);
    process.setArguments({});
    process.setWorkingDirectory(outDir_);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(logPath);
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef __linux__
    // The program ends with quorvex-batch, however that ends: a job runner that kills a run
    // must not leave a program writing into a directory the next run is given.
    const pid_t batchPid = ::getpid();
    process.setChildProcessModifier([batchPid] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != batchPid) ::raise(SIGTERM); // quorvex-batch ended before the prctl
    });
#endif

    const std::string name = Std(step.program);
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(-1)) {
        out_ << name << ": could not start " << Std(QDir::toNativeSeparators(step.path)) << ": "
             << Std(process.errorString()) << std::endl;
        *finished = false;
        return true;
    }
    gChildPid = static_cast<std::sig_atomic_t>(process.processId());
    process.waitForFinished(-1);
    gChildPid = 0;
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", seconds);

    if (gSignal != 0) {
        out_ << name << ": stopped by signal " << gSignal << " after " << elapsed << std::endl;
        status_ = static_cast<ExitStatus>(128 + gSignal);
        return false;
    }

    const QString ended = process.exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("crashed")
                              : QStringLiteral("exit status %1").arg(process.exitCode());
    const std::optional<int> exitCode =
        process.exitStatus() == QProcess::NormalExit ? std::optional<int>(process.exitCode())
                                                     : std::nullopt;
    const RunVerdict verdict = JudgeRun(Std(outPath(QStringLiteral("param.tvn"))), exitCode);
    const bool markRead = verdict.mark.has_value();
    const double mark = verdict.mark.value_or(0.0);
    const QString error = QString::fromStdString(verdict.markError);
    *finished = verdict.finished;
    const std::string log = Std(QDir::toNativeSeparators(logPath));
    if (*finished) {
        const int count = static_cast<int>(
            figureDir.entryList({QStringLiteral("figure-*.png")}, QDir::Files).size());
        out_ << name << ": finished in " << elapsed << " (completion mark " << Number(mark)
             << "), " << count << (count == 1 ? " figure" : " figures") << std::endl;
        return true;
    }
    out_ << name << ": did not finish in " << elapsed << " ("
         << (markRead ? "completion mark " + Number(mark) : Std(error)) << ", " << Std(ended)
         << ")";
    const QString why = LastErrorLine(logPath, step.program);
    if (!why.isEmpty()) out_ << ": " << Std(why);
    out_ << "; console output in " << log << std::endl;
    return true;
}

} // namespace quorvex::batch
