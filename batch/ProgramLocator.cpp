/*
 * Finds the path of an analysis program. The constructor loads the build listing into built_ only
 * when no --programs directory was given. After that, find looks in one place or two. With a
 * programs directory it looks only there. Otherwise it tries the listed path first, then the file
 * beside the executable.
 */
#include "ProgramLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvex::batch {

namespace {

// On Windows a program file carries ".exe". Elsewhere the bare name is the file name.
QString ExecutableName(const QString& name) {
#ifdef Q_OS_WIN
    return name + QStringLiteral(".exe");
#else
    return name;
#endif
}

// A name counts only when it is an existing regular file that may be executed, so a directory or a
// file without execute permission is passed over.
bool IsProgram(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

ProgramLocator::ProgramLocator(const QString& executableDir, const QString& programsDir)
    : executableDir_(executableDir), programsDir_(programsDir) {
    if (!programsDir_.isEmpty()) return;
    // Each listing line is "name<TAB>path". Lines without a tab, or with an empty name (tab at 0),
    // are skipped. A name listed twice keeps its last path, since QMap::insert replaces the value.
    QFile listing(QDir(executableDir_).filePath(QString::fromLatin1(kBuildListing)));
    if (!listing.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    while (!listing.atEnd()) {
        const QString line = QString::fromUtf8(listing.readLine()).trimmed();
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0) built_.insert(line.left(tab), line.mid(tab + 1));
    }
}

// A listed path that is no longer an executable file falls through to the copy beside the
// executable. On failure the result is empty and *why names the directory searched.
QString ProgramLocator::find(const QString& name, QString* why) const {
    if (!programsDir_.isEmpty()) {
        const QString path = QDir(programsDir_).filePath(ExecutableName(name));
        if (IsProgram(path)) return QFileInfo(path).absoluteFilePath();
        *why = QStringLiteral("%1 is not in %2 (--programs), or not executable")
                   .arg(name, QDir::toNativeSeparators(programsDir_));
        return {};
    }
    const auto built = built_.constFind(name);
    if (built != built_.constEnd() && IsProgram(*built)) return *built;
    const QString beside = QDir(executableDir_).filePath(ExecutableName(name));
    if (IsProgram(beside)) return beside;
    *why = QStringLiteral("%1 was not built with quorvex-batch nor installed next to it (%2); "
                          "give --programs DIR")
               .arg(name, QDir::toNativeSeparators(executableDir_));
    return {};
}

} // namespace quorvex::batch
