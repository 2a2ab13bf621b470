/*
 * Seeds a missing or empty exchange directory on first start. FindExchangeSources locates each
 * program routine through ProgramLocator and takes help, sample and figure-window sources either
 * from the build tree or from the installation beside the executable. SetUpExchangeDirectory then
 * creates the folders and copies those sources in, stopping at the first failure. Setup runs only
 * into an empty directory and each copy refuses an existing target, so no file is overwritten. The
 * outcome carries log lines on what was set up, what was not found, or where setup stopped.
 */
#include "ExchangeSetup.h"

#include "ExchangePaths.h"
#include "exchange/ExchangeDirectory.h"
#include "exchange/ProgramLocator.h"
#include "exchange/RoutineTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace quorvex {

namespace {

// Converts a filesystem path to a cleaned QString with '/' separators.
QString FromPath(const std::filesystem::path& path) {
    return QDir::cleanPath(QString::fromStdString(path.string()));
}

QString ExistingDirectory(const QString& path) {
    // Empty when the path is not an existing directory, so callers test a source with isEmpty().
    return QFileInfo(path).isDir() ? QDir::cleanPath(path) : QString();
}

// QFile::copy refuses an existing target, which is what keeps the user's files.
bool CopyFile(const QString& from, const QString& to, QString* error) {
    QFile source(from);
    if (source.copy(to)) return true;
    *error = QStringLiteral("cannot copy %1 to %2: %3")
                 .arg(DisplayPath(from), DisplayPath(to), source.errorString());
    return false;
}

bool MakeDirectory(const QString& path, QString* error) {
    // mkpath creates missing parents and also succeeds when the directory already exists.
    if (QDir().mkpath(path)) return true;
    *error = QStringLiteral("cannot create %1").arg(DisplayPath(path));
    return false;
}

// Files of from, subfolders included (a sorter folder is a sample), copied under to.
bool CopyTree(const QString& from, const QString& to, int* copied, QString* error) {
    if (!MakeDirectory(to, error)) return false;
    const QDir source(from);
    // Only files are visited, and folders are recreated from each file's relative path, so empty
    // subfolders are not copied.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        if (!MakeDirectory(QFileInfo(target).path(), error) || !CopyFile(file, target, error))
            return false;
        // Counts files only, adding to the caller's starting value.
        ++*copied;
    }
    return true;
}

bool IsMissingOrEmpty(const QString& dir) {
    const QFileInfo info(dir);
    // A plain file at this path counts as neither missing nor empty, so setup skips it.
    if (!info.exists()) return true;
    // Hidden and system entries count, so a directory holding only dotfiles is left alone.
    return info.isDir() && QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot);
}

} // namespace

ExchangeSources FindExchangeSources(const QString& executableDirectory) {
    const std::filesystem::path executableDir = executableDirectory.toStdString();
    const ProgramLocator locator(executableDir, {});
    ExchangeSources sources;
    for (const RoutineInfo& routine : Routines()) {
        // Only program routines have a file to copy.
        if (routine.kind != RoutineKind::Program) continue;
        std::string why;
        const std::filesystem::path path = locator.find(routine.program, &why);
        // The locator's reason is not reported: a program that is not found is only listed by
        // name.
        if (path.empty())
            sources.missingPrograms << QString::fromStdString(routine.program);
        else
            sources.programs.emplace_back(QString::fromStdString(routine.program),
                                          FromPath(path));
    }
    // From the build tree, help and samples come from the source data directory only when that is
    // compiled in, and no figure-windows module is taken.
    if (locator.runsFromBuildTree()) {
        sources.origin = QStringLiteral("the build tree");
#ifdef QUORVEX_SOURCE_DATA_DIR
        sources.helpDirectory = ExistingDirectory(QStringLiteral(QUORVEX_SOURCE_DATA_DIR "/help"));
        sources.samplesDirectory =
            ExistingDirectory(QStringLiteral(QUORVEX_SOURCE_DATA_DIR "/samples"));
#endif
    } else {
        // The data folder is found relative to the executable directory.
        const QString data = QDir::cleanPath(executableDirectory + QLatin1Char('/') +
                                             QStringLiteral(QUORVEX_DATA_FROM_BIN));
        sources.origin = QStringLiteral("the installation in %1")
                             .arg(DisplayPath(QDir::cleanPath(executableDirectory + "/..")));
        sources.helpDirectory = ExistingDirectory(data + QStringLiteral("/help"));
        sources.samplesDirectory = ExistingDirectory(data + QStringLiteral("/samples"));
        const QString module =
            FromPath(ProgramLocator::InstalledProgramsDirectory(executableDir) /
                     QUORVEX_FIGURE_WINDOWS_FILE);
        // The module is taken only when it exists as a file.
        if (QFileInfo(module).isFile()) sources.figureWindows = module;
    }
    return sources;
}

ExchangeSetupOutcome SetUpExchangeDirectory(const ExchangeSources& sources) {
    ExchangeSetupOutcome outcome;
    const QString dir = ExchangeDirectory();
    // Any content at all leaves the directory untouched and setUp false.
    if (!IsMissingOrEmpty(dir)) return outcome;
    outcome.setUp = true;
    // Records the error and hands back the outcome with setUp and failed both true; anything
    // already copied stays in place.
    const auto fail = [&](const QString& error) {
        outcome.failed = true;
        outcome.logLines << QStringLiteral("Setting up the exchange directory %1 stopped: %2")
                                .arg(DisplayPath(dir), error);
        return outcome;
    };
    QString error;
    // Classes and help files are created even when there are no sources to fill them.
    if (!MakeDirectory(dir + QStringLiteral("/Classes"), &error)) return fail(error);
    int helpTexts = 0;
    if (!MakeDirectory(dir + QStringLiteral("/help files"), &error)) return fail(error);
    if (!sources.helpDirectory.isEmpty()) {
        const QDir help(sources.helpDirectory);
        // Only top-level .txt files are copied, all into help files.
        for (const QString& name : help.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            if (!CopyFile(help.filePath(name), dir + QStringLiteral("/help files/") + name,
                          &error))
                return fail(error);
            ++helpTexts;
        }
    }
    int samples = 0;
    if (!sources.samplesDirectory.isEmpty() &&
        !CopyTree(sources.samplesDirectory, dir + QStringLiteral("/samples"), &samples, &error))
        return fail(error);
    for (const auto& [name, path] : sources.programs) {
        // Each program lands at the path ProgramPath composes for its name.
        const QString target = ProgramPath(name);
        if (!CopyFile(path, target, &error)) return fail(error);
        // Sets rwxr-xr-x; a failure here stops setup just as a failed copy does.
        if (!QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther))
            return fail(QStringLiteral("cannot make %1 executable").arg(DisplayPath(target)));
    }
    if (!sources.figureWindows.isEmpty() &&
        !CopyFile(sources.figureWindows,
                  dir + QLatin1Char('/') + QFileInfo(sources.figureWindows).fileName(), &error))
        return fail(error);
    // This summary and the Not set up lines below are reached only when every step succeeded; on
    // failure the stop line is the only log line.
    outcome.logLines << QStringLiteral("First start: set up the exchange directory %1 from %2: "
                                       "%3 analysis programs, %4 help texts, %5 sample files")
                            .arg(DisplayPath(dir), sources.origin)
                            .arg(sources.programs.size())
                            .arg(helpTexts)
                            .arg(samples);
    if (!sources.missingPrograms.isEmpty())
        outcome.logLines << QStringLiteral("Not set up: %1 (not found in %2)")
                                .arg(sources.missingPrograms.join(QStringLiteral(", ")),
                                     sources.origin);
    if (sources.helpDirectory.isEmpty())
        outcome.logLines << QStringLiteral("Not set up: no help texts were found in %1")
                                .arg(sources.origin);
    if (sources.samplesDirectory.isEmpty())
        outcome.logLines << QStringLiteral("Not set up: no sample recordings were found in %1")
                                .arg(sources.origin);
    return outcome;
}

} // namespace quorvex
