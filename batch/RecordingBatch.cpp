/*
 * Runs one recording's batch. It converts and checks every --set, --bursts, --sttc and conditioned
 * pass, resolves each --run program, and imports the spike file. It then writes the exchange
 * directory and the in-process analyses before running the program steps in order. run() sets that
 * order, and each phase returns false after fail() has stored an ExitStatus in status_, so the
 * first refusal ends the run with that code. The imported DataSet in data_ serves the summary,
 * burst, STTC, conditioned and in-window steps, and it is released once the last of them has run.
 * While a program runs, its process id sits in gChildPid so a forwarded signal reaches it, and
 * gSignal becomes exit status 128+N.
 */
#include "RecordingBatch.h"

#include "AnalysisRun.h"
#include "BurstTables.h"
#include "DecimalArgument.h"
#include "exchange/AtomicFileWrite.h"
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
#include <limits>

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

// The pid of the program being waited for, or 0 between programs. The signal handler reads it,
// hence sig_atomic_t.
volatile std::sig_atomic_t gChildPid = 0;
// The last signal received, or 0. runStep checks it after each wait to stop the run.
volatile std::sig_atomic_t gSignal = 0;

// With a program running on Unix, the signal is passed to it and quorvex-batch lives on to report
// it. With none running, or off Unix, the default action is restored and the signal raised again,
// so the process ends by that signal.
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
    // A text holding "." is left as typed, commas included, for the conversion to judge. Otherwise
    // each "," becomes ".": "0,5" becomes "0.5".
    if (text.contains(QLatin1Char('.'))) return text;
    QString s = text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

// Used only in the import line of the console report. None has no text, since a run always has a
// layout by then.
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
    // Blanks and tabs at both ends are skipped, so " 8\t" gives 8. Blank text is refused.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t");
    int value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars must consume the whole trimmed text and stay in range: "8x", "0" and a value
    // above kMaxKmeansStarts are nullopt.
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value < 1 || value > kMaxKmeansStarts)
        return std::nullopt;
    return value;
}

// The line of the program's console output that says why it stopped.
QString LastErrorLine(const QString& logPath, const QString& program) {
    // An unreadable log gives an empty line, and the report then leaves the reason out.
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return ProgramErrorLine(QString::fromLocal8Bit(log.readAll()), program);
}

} // namespace

// The output directory is made absolute once, so every path built by outPath and the programs'
// working directory agree.
RecordingBatch::RecordingBatch(BatchOptions options, const ProgramLocator& locator,
                               std::ostream& out, std::ostream& err)
    : options_(std::move(options)), locator_(locator), out_(out), err_(err),
      outDir_(QDir(QString::fromStdString(options_.outDir)).absolutePath()) {}

// SIGHUP is added only where the platform defines it. All of them go to ForwardSignal.
void RecordingBatch::InstallSignalForwarding() {
    for (int sig : {SIGINT, SIGTERM
#ifdef SIGHUP
                    ,
                    SIGHUP
#endif
         })
        std::signal(sig, ForwardSignal);
}

// Reports on err_ and stores the status that run() returns. The false result lets each phase end
// with "return fail(...)".
bool RecordingBatch::fail(ExitStatus status, const std::string& why) {
    err_ << "quorvex-batch: " << why << std::endl;
    status_ = status;
    return false;
}

// Joins with "/", which Qt accepts on every platform. Paths meant for the user are converted with
// toNativeSeparators where they are printed.
QString RecordingBatch::outPath(const QString& relative) const {
    return outDir_ + QLatin1Char('/') + relative;
}

// The phases run in this order, joined by short-circuit &&. A refusal before writeExchangeFiles
// leaves the directory untouched, because nothing is written until the file has been read and
// every step checked.
int RecordingBatch::run() {
    // Everything that can be refused is refused before the spike file is read, and the file
    // is read whole before anything is written: a refused run leaves its directory as it was.
    if (!convertSettings() || !resolvePrograms() || !importFile() || !checkRequirements() ||
        !writeExchangeFiles() || !runAnalyses())
        return status_;
    // The analyses in the window need the data set; once the last of them has run, the
    // programs read the files just written and the data set would only take memory.
    std::size_t lastInWindow = 0;
    // lastInWindow is one past the index of the last in-window step, so 0 means there is none.
    // With steps [population, colactivity] it is 1, and the data set is freed right after
    // population.
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (RoutineAt(steps_[i].routine).kind == RoutineKind::InWindow) lastInWindow = i + 1;
    // With no in-window step, nothing after runAnalyses needs the data set, so it goes before the
    // first program starts.
    if (lastInWindow == 0) releaseDataSet();
    // A step that returns false ends the run: a write failure or a signal. A step that only did
    // not finish marks the run kUnfinished and the next step still runs. A later success does not
    // clear that mark.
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

// Starts from the panel's defaults, read in the C locale so the result does not depend on the
// machine's locale. Burst and STTC settings are set aside for checkAnalyses. The two
// environment-only settings are parsed here. Every other setting must be a param.tvn field whose
// text converts.
bool RecordingBatch::convertSettings() {
    const QLocale c = QLocale::c();
    texts_ = SettingsTexts::Defaults(c);
    std::vector<std::pair<std::string, std::string>> burstSettings;
    for (const auto& [name, value] : options_.settings) {
        const std::string given = "--set " + name + "=" + value;
        // Burst and STTC names are kept with their values and checked only after all --set options
        // are read, since whether they count depends on --bursts and --sttc.
        if (BurstSettingKindOf(name)) {
            burstSettings.emplace_back(name, value);
            continue;
        }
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
        // cols is taken from the data set in importFile, so a value set here would be overwritten.
        if (name == "cols")
            return fail(kRefused, given + ": cols follows the layout of the spike file (1 for "
                                          "--multicolumn, 0 for pairs) and cannot be set");
        // The caption of the field is added to messages so the user sees which panel entry the
        // name stands for.
        const SettingName* setting = FindSetting(name);
        const std::string named =
            setting ? given + " (" + Std(SettingsTexts::Captions().at(setting->field)) + ")"
                    : given;
        if (!setting)
            return fail(kRefused, given + ": no setting is called \"" + name +
                                      "\"; the settings are " + SetNames() +
                                      ", and those of the burst analyses " +
                                      BurstSettingNames());
        // A real is tried in its normalised form. On refusal it is converted again as typed, only
        // to get a message that quotes what the user typed. The stored text is the normalised one,
        // "0,5" kept as "0.5".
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
            // An integer is stored exactly as typed once it converts. Other kinds of setting are
            // stored without a check here and judged by ConvertSettings.
            if (!ToInteger(text, c, &v, &message))
                return fail(kRefused, named + ": " + Std(message));
        }
        *texts_.field(setting->field) = text;
    }
    // Multicolumn is the one layout known before reading that decides cols. importFile later sets
    // it from the data set read.
    const bool multicolumn = options_.layout == BatchOptions::Layout::Multicolumn;
    const SettingsConversion converted = ConvertSettings(texts_, multicolumn, c);
    if (converted.status == SettingsConversion::Status::ZeroBin) {
        // The default bin is not zero, so the user set this one: quote it as typed.
        std::string typed;
        // With several --set bin=..., the last one given is quoted, since it is the one that was
        // applied.
        for (const auto& [name, value] : options_.settings)
            if (name == "bin") typed = value;
        return fail(kRefused, "--set bin=" + typed + ": Bin \"0.0\" is not allowed");
    }
    if (converted.status != SettingsConversion::Status::Ok)
        return fail(kRefused, Std(converted.message));
    // These are the parameters param.tvn will hold. resolvePrograms checks the window in them, and
    // importFile takes elecx from them.
    params_ = converted.params;
    return checkAnalyses(burstSettings);
}

namespace {

// --bursts takes the short names and the library's own.
std::optional<bursts::BurstMethod> BurstMethodTyped(const std::string& text) {
    // The short names are tried first. Any other text goes to the library's own name lookup.
    if (text == "mi") return bursts::BurstMethod::MaxInterval;
    if (text == "logisi") return bursts::BurstMethod::LogIsi;
    if (text == "surprise") return bursts::BurstMethod::PoissonSurprise;
    bursts::BurstMethod method{};
    if (bursts::BurstMethodFromName(text, method)) return method;
    return std::nullopt;
}

// MaxInterval falls out of the switch to the shared return, so every method has an option text.
const char* BurstMethodOption(bursts::BurstMethod method) {
    switch (method) {
    case bursts::BurstMethod::LogIsi:
        return "--bursts logisi";
    case bursts::BurstMethod::PoissonSurprise:
        return "--bursts surprise";
    case bursts::BurstMethod::MaxInterval:
        break;
    }
    return "--bursts mi";
}

// MAX-MIN in whole hertz, as the Choose Velocities dialog takes them; nullopt for anything
// else, a window with MAX not above MIN included (both bounds are open: it would hold no rate).
std::optional<VelocityWindow> VelocityWindowTyped(const std::string& text) {
    // Splits at the first "-". Each bound goes through BillionthsOf and must be whole hertz:
    // "40-20" gives {40, 20}, "40.0-20" is accepted as the same, and "40.5-20" or "20-40" is
    // nullopt.
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const std::optional<long long> max = BillionthsOf(std::string_view(text).substr(0, dash));
    const std::optional<long long> min = BillionthsOf(std::string_view(text).substr(dash + 1));
    if (!max || !min || *max % kBillion != 0 || *min % kBillion != 0 || *max <= *min ||
        *max / kBillion > std::numeric_limits<int>::max())
        return std::nullopt;
    return VelocityWindow{static_cast<int>(*max / kBillion), static_cast<int>(*min / kBillion)};
}

} // namespace

// Runs after the param.tvn settings, with the burst and STTC settings set aside by
// convertSettings. The order matters: the method and the STTC window must be known before each
// setting can be judged as counting or not.
bool RecordingBatch::checkAnalyses(
    const std::vector<std::pair<std::string, std::string>>& burstSettings) {
    using bursts::BurstMethod;
    if (!options_.burstMethod.empty()) {
        const std::optional<BurstMethod> method = BurstMethodTyped(options_.burstMethod);
        if (!method)
            return fail(kRefused, "--bursts " + options_.burstMethod +
                                      ": the methods are mi (maximum interval), logisi and "
                                      "surprise (Poisson surprise)");
        burstSettings_.method = *method;
        bursts_ = true;
    }
    if (!options_.sttcWindow.empty()) {
        const std::string given = "--sttc " + options_.sttcWindow;
        // DT is read on the nanosecond grid and must be above 0. Example: "0.05" gives 50,000,000
        // ticks, passed on as 0.05 s.
        const std::optional<long long> ticks = BillionthsOf(options_.sttcWindow);
        if (!ticks || *ticks <= 0)
            return fail(kRefused, given + ": the tiling window DT is a positive number of "
                                          "seconds with at most nine decimals, e.g. --sttc 0.05");
        const std::string problem = bursts::SetSttcParameter(
            burstSettings_.sttc, "sttc_dt", static_cast<double>(*ticks) / kBillion);
        if (!problem.empty()) return fail(kRefused, given + ": " + problem);
        sttc_ = true;
    }
    // A setting of an analysis that does not run would pass unnoticed: the run would not be
    // the one asked for.
    for (const auto& [name, value] : burstSettings) {
        const std::string given = "--set " + name + "=" + value;
        // The tiling window has its own option, so giving it through --set is refused.
        if (name == "sttc_dt")
            return fail(kRefused, given + ": the tiling window is given as --sttc DT");
        std::string needs;
        // Every name here has a kind, since convertSettings kept only names for which
        // BurstSettingKindOf gave one.
        switch (*BurstSettingKindOf(name)) {
        case BurstSettingKind::MaxInterval:
        case BurstSettingKind::LogIsi:
        case BurstSettingKind::PoissonSurprise: {
            // A method parameter needs the option of a method whose parameter table holds the
            // name, unless that method is the one --bursts chose. Without --bursts, every such
            // name is refused.
            for (BurstMethod m : {BurstMethod::MaxInterval, BurstMethod::LogIsi,
                                  BurstMethod::PoissonSurprise}) {
                for (const auto& info : bursts::BurstParameterTable(m))
                    if (name == info.name && (!bursts_ || m != burstSettings_.method))
                        needs = BurstMethodOption(m);
            }
            break;
        }
        case BurstSettingKind::NetworkMethod:
        case BurstSettingKind::IsiN:
        case BurstSettingKind::UnitsTogether:
            if (!bursts_) needs = "--bursts";
            break;
        case BurstSettingKind::Sttc:
            if (!sttc_) needs = "--sttc DT";
            break;
        }
        if (!needs.empty())
            return fail(kRefused, given + ": this setting counts only with " + needs);
        const std::string problem = SetBurstSetting(burstSettings_, name, value);
        if (!problem.empty()) return fail(kRefused, given + ": " + problem);
    }
    // The choice between isi_n and units_together is checked in a second pass, after all settings
    // are applied. That way the network method counts wherever it appears on the command line.
    for (const auto& [name, value] : burstSettings) {
        const std::optional<BurstSettingKind> kind = BurstSettingKindOf(name);
        const bool isiN = burstSettings_.networkMethod == bursts::NetworkBurstMethod::IsiN;
        if ((kind == BurstSettingKind::IsiN && !isiN) ||
            (kind == BurstSettingKind::UnitsTogether && isiN))
            return fail(kRefused, "--set " + name + "=" + value +
                                      ": this setting counts only with --set " +
                                      kNetworkMethodName + "=" +
                                      bursts::NetworkBurstMethodName(
                                          isiN ? bursts::NetworkBurstMethod::UnitsTogether
                                               : bursts::NetworkBurstMethod::IsiN));
    }
    // A sweep is queued as nullopt and a window as its parsed bounds, in the order typed, for
    // writeConditioned.
    for (const BatchOptions::ConditionedPass& pass : options_.conditioned) {
        if (pass.sweep) {
            conditioned_.emplace_back(std::nullopt);
            continue;
        }
        const std::optional<VelocityWindow> window = VelocityWindowTyped(pass.window);
        if (!window)
            return fail(kRefused, "--one-window " + pass.window +
                                      ": MAX-MIN in whole hertz with MAX above MIN, e.g. "
                                      "--one-window 40-20 for the rates between 20 and 40 Hz");
        conditioned_.emplace_back(window);
    }
    return true;
}

// The recording summary is always written. The burst trains are built once and shared by the burst
// and STTC analyses. Conditioned passes run only when one was asked for.
bool RecordingBatch::runAnalyses() {
    if (!writeRecordingSummary()) return false;
    if (bursts_ || sttc_) {
        const std::vector<bursts::UnitTrain> trains = BurstTrains(data_);
        if (bursts_ && !writeBurstResults(trains)) return false;
        if (sttc_ && !writeSttc(trains)) return false;
    }
    return conditioned_.empty() || writeConditioned();
}

bool RecordingBatch::writeRecordingSummary() {
    // What only the run knows of the recording, for scripts/batch-summary.sh: the units the
    // analyses see (those with spikes), their spikes, the recording time and the mean rate of
    // a unit.
    std::size_t units = 0, spikes = 0;
    // Index 0 is skipped and units without spikes are not counted, so the summary counts the units
    // the analyses see.
    for (std::size_t u = 1; u < data_.SpikeTimes.size(); ++u) {
        if (data_.SpikeTimes[u].empty()) continue;
        ++units;
        spikes += data_.SpikeTimes[u].size();
    }
    std::string text = "units,spikes,duration_s,mean_rate_hz,file\n";
    text += std::to_string(units) + ',' + std::to_string(spikes) + ',';
    char buf[64];
    // to_chars gives the shortest text that reads back as the same double, in the C locale.
    text.append(buf, std::to_chars(buf, buf + sizeof buf, data_.RecordingTime).ptr);
    text += ',';
    // The mean rate per unit is spikes / (units * seconds): 600 spikes in 3 units over 100 s give
    // 2 Hz. With no unit or no recording time the field stays empty.
    if (units > 0 && data_.RecordingTime > 0.0)
        text.append(buf, std::to_chars(buf, buf + sizeof buf,
                                       static_cast<double>(spikes) /
                                           (static_cast<double>(units) * data_.RecordingTime))
                             .ptr);
    // Last, quoted as CSV quotes: a path may hold commas.
    std::string file = "\"";
    // Each quote is doubled, as CSV requires: a"b.txt is written as "a""b.txt".
    for (const char c : options_.file)
        file += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += ',' + file + "\"\n";
    std::string error;
    // Written through WriteFileAtomically, and a failure becomes kCannotWrite.
    if (!WriteFileAtomically(Std(outPath(QStringLiteral("recording-summary.csv"))), text, &error))
        return fail(kCannotWrite, error);
    return true;
}

// Unit bursts are found first, because the network bursts are built from them. The three files are
// written in order, and the first that fails ends the run with its error.
bool RecordingBatch::writeBurstResults(const std::vector<bursts::UnitTrain>& trains) {
    const UnitBurstRun units =
        RunUnitBursts(trains, burstSettings_.unitParameters(), data_.RecordingTime);
    const NetworkBurstRun network =
        RunNetworkBursts(trains, units.bursts, burstSettings_, data_.RecordingTime);
    std::string error;
    const bool multicolumn = data_.MulticolumnMode;
    const QString burstsPath = outPath(QStringLiteral("bursts.csv"));
    const QString statsPath = outPath(QStringLiteral("burst-stats.csv"));
    const QString networkPath = outPath(QStringLiteral("network-bursts.csv"));
    if (!WriteBurstsCsv(Std(burstsPath), units.bursts, multicolumn, &error) ||
        !WriteBurstStatisticsCsv(Std(statsPath), units.statistics, network.summary, multicolumn,
                                 &error) ||
        !WriteNetworkBurstsCsv(Std(networkPath), network.result.bursts, &error))
        return fail(kCannotWrite, error);
    // count is the total number of bursts. bursting counts the units with at least one burst.
    std::size_t count = 0, bursting = 0;
    for (const bursts::UnitBursts& unit : units.bursts) {
        count += unit.bursts.size();
        bursting += unit.bursts.empty() ? 0 : 1;
    }
    const bool isiN = burstSettings_.networkMethod == bursts::NetworkBurstMethod::IsiN;
    out_ << "bursts: " << bursts::BurstMethodCaption(burstSettings_.method) << ", " << count
         << " bursts in " << bursting << " of " << trains.size() << " units; "
         << network.result.bursts.size() << " network bursts ("
         << bursts::NetworkBurstMethodName(burstSettings_.networkMethod);
    // The report gives the ISI-N threshold, or for units_together the number of units that must
    // burst at once.
    if (isiN)
        out_ << ", threshold " << Number(network.result.threshold) << " s";
    else
        out_ << ", " << network.result.minUnits << " units at once";
    out_ << "), written to " << Std(QDir::toNativeSeparators(burstsPath)) << ", "
         << Std(QDir::toNativeSeparators(statsPath)) << ", "
         << Std(QDir::toNativeSeparators(networkPath)) << std::endl;
    if (!network.result.note.empty()) out_ << "bursts: " << network.result.note << std::endl;
    return true;
}

bool RecordingBatch::writeSttc(const std::vector<bursts::UnitTrain>& trains) {
    // When the run computed connections, their file is written. Otherwise only the STTC matrix is
    // written.
    const SttcRun run = RunSttc(trains, burstSettings_.sttc, data_.RecordingTime);
    const QString path = outPath(QStringLiteral("sttc.csv"));
    std::string error;
    const bool written = run.connections ? WriteSttcCsv(Std(path), *run.connections, &error)
                                         : WriteSttcCsv(Std(path), run.matrix, &error);
    if (!written) return fail(kCannotWrite, error);
    const std::size_t n = run.matrix.size();
    // A pair is two different units, n(n-1)/2 of them: 4 units give 6 pairs. With n = 0 the factor
    // n - 1 is not taken, so the size_t does not wrap.
    out_ << "sttc: " << n * (n > 0 ? n - 1 : 0) / 2 << " pairs of " << n << " units, dt "
         << Number(burstSettings_.sttc.dt) << " s";
    if (run.connections)
        out_ << ", " << run.connections->significantCount() << " significant of "
             << burstSettings_.sttc.surrogates << " surrogates a pair";
    out_ << ", written to " << Std(QDir::toNativeSeparators(path)) << std::endl;
    return true;
}

bool RecordingBatch::writeConditioned() {
    // The statistics panel's list as Save List writes it: its title, then one block per pass.
    const std::string recording = Std(QFileInfo(QString::fromStdString(options_.file)).fileName());
    // Rates are computed once and shared by every pass.
    RateMatrix rates;
    ComputeRates(data_, rates);
    std::vector<std::string> lines{kConditionedListTitle};
    std::vector<std::vector<double>> last;
    // Each pass adds a blank line and its block to the list. last is replaced each time, so only
    // the final pass's times reach cspikes.tvn.
    for (const std::optional<VelocityWindow>& window : conditioned_) {
        if (window) {
            ConditionedPassOutcome pass =
                ConditionedPass(data_, rates, window->maxVelocity, window->minVelocity);
            lines.insert(lines.end(), {"", OneWindowListHeader(recording, *window),
                                       kOneWindowHeader,
                                       ConditionedReportLine(window->maxVelocity,
                                                             window->minVelocity,
                                                             pass.correlated, pass.columns)});
            last = std::move(pass.times);
        } else {
            SweepOutcome sweep = SweepWindows(data_, rates);
            lines.insert(lines.end(), {"", SweepListHeader(recording), kSweepHeader});
            const std::vector<std::string> report = SweepReportLines(sweep);
            lines.insert(lines.end(), report.begin(), report.end());
            last = std::move(sweep.lastTimes);
        }
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    const QString spikesPath = outPath(QStringLiteral("cspikes.tvn"));
    const QString listPath = outPath(QStringLiteral("conditioned-list.txt"));
    std::string error;
    // cspikes.tvn holds the last pass's spikes, as File > Save writes them after it.
    if (!WriteSpikesFile(Std(spikesPath), last, &error) ||
        !WriteFileAtomically(Std(listPath), text, &error))
        return fail(kCannotWrite, error);
    // A StimNext() of 1 or less means no stimulus record was read. The run is not refused here:
    // the warning explains the zero counts in the list.
    if (data_.StimNext() <= 1)
        out_ << "conditioned: no stimulus information found: every correlated count is 0"
             << std::endl;
    out_ << "conditioned: " << conditioned_.size()
         << (conditioned_.size() == 1 ? " pass" : " passes") << ", written to "
         << Std(QDir::toNativeSeparators(spikesPath)) << ", "
         << Std(QDir::toNativeSeparators(listPath)) << std::endl;
    return true;
}

bool RecordingBatch::resolvePrograms() {
    // Every name is resolved before the spike file is read, so an unknown program, an empty or
    // backward window, or a program that cannot be found is refused at no cost.
    for (const std::string& name : options_.programs) {
        // Only names from the routine table: a path here could start anything anywhere.
        const RoutineInfo* routine = FindRoutineByProgram(name);
        if (!routine)
            return fail(kRefused, "--run " + name + ": not an analysis program; the programs are " +
                                      std::string(ProgramNames()) +
                                      ", and the analyses of the window " +
                                      std::string(InWindowNames()));
        const QString program = QString::fromStdString(name);
        // The window tests take the routine, so only the routines that use ton and toff are
        // refused here.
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
        // In-window analyses run inside quorvex-batch and need no program path.
        if (routine->kind == RoutineKind::InWindow) {
            steps_.push_back({routine->routine, program, {}});
            continue;
        }
        std::string why;
        // The QString path from the locator becomes a filesystem path. An empty one means it was
        // not found, and why holds the reason.
        const std::filesystem::path path = locator_.find(name, &why);
        if (path.empty()) return fail(kRefused, "--run " + name + ": " + why);
        steps_.push_back({routine->routine, program, QString::fromStdString(path.string())});
    }
    return true;
}

bool RecordingBatch::importFile() {
    // The import reads as the window's File > Open does, but with "." as the fixed decimal mark
    // and without a dialog to ask about the layout.
    ImportOptions io;
    io.identifier1 = Std(texts_.identifier1);
    io.identifier2 = Std(texts_.identifier2);
    io.decimalPoint = '.';
    // Every layout except PairsElectrodeFirst is read time first. The flag is used by the pairs
    // reader and by the pairs test below.
    io.timeFirst = options_.layout != BatchOptions::Layout::PairsElectrodeFirst;
    io.electrodesFromZero = options_.electrodesFromZero;
    io.channelMap = options_.channelMap;
    io.gridColumns = params_.elecx;
    // With neither option given, clusters labelled noise are left out.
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
    // Both pairs layouts fall to the default, which keeps Pairs. Their difference travels in
    // io.timeFirst.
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
    // Times that go backwards in a pairs file point to the other column order. The message names
    // the option for that order.
    if (const std::optional<TimeOrderBreak>& back = outcome.timeOrderBreak) {
        const bool timeFirst = io.timeFirst;
        return fail(kBadInput,
                    options_.file + ", line " + std::to_string(back->line) + ": the time " +
                        Number(back->time) + " follows " + Number(back->before) +
                        ": the times go back, as when the file is written " +
                        (timeFirst ? "electrode first" : "time first") + "; give it with " +
                        (timeFirst ? "--pairs-electrode-first" : "--pairs"));
    }
    // The data set and the import notes are kept for writeExchangeFiles. multicolumnFlag below
    // overrides the value convertSettings derived from the layout.
    data_ = std::move(outcome.data);
    importNotes_ = std::move(outcome.notes);
    // The readers of NWB files, sorter folders and CSV files, and a channel map, decide
    // whether units are named by column: param.tvn's cols follows the data set read.
    params_.multicolumnFlag = data_.MulticolumnMode ? 1.0 : 0.0;
    return true;
}

bool RecordingBatch::checkRequirements() {
    // With stimulus records present, every step has what it needs. Without them, the first step
    // that needs them refuses the run before anything is written.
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
    // mkpath also creates the output directory itself, which must exist before the lock can be
    // taken in it.
    if (!QDir().mkpath(outPath(QStringLiteral("Classes"))))
        return fail(kCannotWrite, "cannot create " + Std(QDir::toNativeSeparators(
                                                         outPath(QStringLiteral("Classes")))));
    // Two runs into one directory would each take the other's completion mark for their own.
    lock_ = ExchangeLock::Acquire(Std(outDir_), "quorvex-batch");
    // A lock held by another run becomes kBusy (exit 5). Any other failure to take it means the
    // directory cannot be written.
    if (lock_.state() == ExchangeLock::State::Busy) return fail(kBusy, lock_.describe());
    if (!lock_.held()) return fail(kCannotWrite, lock_.describe());
    std::string error;
    // The recording's files are written only once the lock is held.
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

    // param.tvn is written here once. runStep rewrites it before each program, so each starts with
    // a fresh completion mark.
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
    // On glibc, malloc_trim returns freed heap pages to the system, so the dropped data set no
    // longer counts against the process while programs run.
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
    // PopulationResponse is the one in-window analysis handled here. Any other routine falls
    // through to the refusal after the switch.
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
    // Reached only for an in-window routine without a case above.
    return fail(kRefused, "--run " + Std(step.program) + ": not an analysis of the window");
}

bool RecordingBatch::runStep(const Step& step, bool* finished) {
    // Each program gets a fresh completion mark of its own, as every analysis command writes
    // param.tvn before it starts its program.
    if (!writeParamFile()) return false;
    // Programs number their figures from 1: one directory each keeps them apart.
    const QString figures = outPath(QStringLiteral("figures/") + step.program);
    // mkpath(".") creates the whole figures/PROGRAM path. Old figure-* files are then removed, so
    // the count reported afterwards is this run's.
    QDir figureDir(figures);
    if (!figureDir.mkpath(QStringLiteral(".")))
        return fail(kCannotWrite, "cannot create " + Std(QDir::toNativeSeparators(figures)));
    for (const QString& old : figureDir.entryList({QStringLiteral("figure-*")}, QDir::Files))
        figureDir.remove(old);
    // Each program's console output goes to DIR/PROGRAM.log. LastErrorLine reads it when the
    // program does not finish.
    const QString logPath = outPath(step.program + QStringLiteral(".log"));

    // K-Means Starts and Curve Normalisation as given with --set; else, as for every other
    // variable of the programs, whatever quorvex-batch itself was given.
    QProcessEnvironment env = RunEnvironment(outDir_, kmeansStarts_, normalisation_,
                                             QString::fromStdString(options_.file));
    // The program writes its figures into its own directory.
    env.insert(QStringLiteral("QUORVEX_FIGURE_DIR"), figures);
    // The offscreen platform lets a Qt program open no display, so it runs on a machine without
    // one.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProgram(step.path);
    process.setArguments({});
    process.setWorkingDirectory(outDir_);
    process.setProcessEnvironment(env);
    // stderr is merged into stdout and both go to the log. stdin is the null device, so a program
    // that reads input gets end of file instead of waiting.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(logPath);
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef __linux__
    // The program ends with quorvex-batch, however that ends: a job runner that kills a run
    // must not leave a program writing into a directory the next run is given.
    const pid_t batchPid = ::getpid();
    // On Linux the child asks for SIGTERM when its parent dies. If quorvex-batch had already ended
    // before prctl took effect, the parent pid no longer matches and the child ends itself.
    process.setChildProcessModifier([batchPid] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != batchPid) ::raise(SIGTERM); // quorvex-batch ended before the prctl
    });
#endif

    const std::string name = Std(step.program);
    QElapsedTimer clock;
    clock.start();
    process.start();
    // A program that cannot start is reported and counted as unfinished, but the run goes on to
    // the next step.
    if (!process.waitForStarted(-1)) {
        out_ << name << ": could not start " << Std(QDir::toNativeSeparators(step.path)) << ": "
             << Std(process.errorString()) << std::endl;
        *finished = false;
        return true;
    }
    // The pid is published only for the time of the wait. ForwardSignal then sends a signal to
    // this program, and afterwards to none.
    gChildPid = static_cast<std::sig_atomic_t>(process.processId());
    process.waitForFinished(-1);
    gChildPid = 0;
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", seconds);

    // A signal received during the wait ends the run with 128+N: SIGTERM (15) gives 143. No later
    // step runs.
    if (gSignal != 0) {
        out_ << name << ": stopped by signal " << gSignal << " after " << elapsed << std::endl;
        status_ = static_cast<ExitStatus>(128 + gSignal);
        return false;
    }

    const QString ended = process.exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("crashed")
                              : QStringLiteral("exit status %1").arg(process.exitCode());
    // An exit code counts only for a normal exit. A crash leaves it nullopt for JudgeRun.
    const std::optional<int> exitCode =
        process.exitStatus() == QProcess::NormalExit ? std::optional<int>(process.exitCode())
                                                     : std::nullopt;
    // JudgeRun decides whether the step finished from the completion mark it reads in param.tvn
    // and from the exit code. It returns the mark, or a reason why it could not be read.
    const RunVerdict verdict = JudgeRun(Std(outPath(QStringLiteral("param.tvn"))), exitCode);
    const bool markRead = verdict.mark.has_value();
    const double mark = verdict.mark.value_or(0.0);
    const QString error = QString::fromStdString(verdict.markError);
    *finished = verdict.finished;
    const std::string log = Std(QDir::toNativeSeparators(logPath));
    // Only figure-*.png files are counted, in the directory emptied before the start.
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
    // The report ends with the reason line from the log, when one is found, and the log's path.
    const QString why = LastErrorLine(logPath, step.program);
    if (!why.isEmpty()) out_ << ": " << Std(why);
    out_ << "; console output in " << log << std::endl;
    return true;
}

} // namespace quorvex::batch
