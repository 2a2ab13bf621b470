/*
 * Implements the run steps that AnalysisRun.h declares. The three pre-start checks read only the
 * routine table's needsWindow and needsStimulus flags. RunEnvironment starts from
 * AnalysisProgramEnvironment and adds the exchange directory, the recording name, the optional
 * settings and, where needed, a runtime directory. ProgramErrorLine scans the output backwards,
 * using IsQtNoise to skip Qt's own lines. JudgeRun combines the exit code with the completion mark
 * read from the parameter file.
 */
#include "AnalysisRun.h"

#include "ProgramEnvironment.h"
#include "exchange/CompletionMark.h"
#include "exchange/ExchangeDirectory.h"
#include "KmeansStartsSetting.h"

#include <QFileInfo>
#include <QStringList>

#include <array>

namespace quorvex {

namespace {

// Qt takes its runtime directory from this variable; RunEnvironment replaces the value when it is
// not a private directory.
const QString kRuntimeDirVariable = QStringLiteral("XDG_RUNTIME_DIR");

// Lines Qt prints on a program's error stream by itself: where it found no runtime directory,
// messages of its logging categories, what the platform plugin cannot do. None says why a
// program stopped, and the last of them would otherwise stand for the program's own word.
bool IsQtNoise(const QString& line) {
    // Matched by prefix only, so "qt.qpa.xcb: ..." counts as noise, and so would any program line
    // that starts the same way.
    static const std::array<QLatin1StringView, 6> prefixes{
        QLatin1StringView("QStandardPaths: "),
        QLatin1StringView("qt."),
        QLatin1StringView("This plugin does not support "),
        QLatin1StringView("QFont::"),
        QLatin1StringView("Fontconfig warning:"),
        QLatin1StringView("Fontconfig error:")};
    for (const QLatin1StringView& prefix : prefixes)
        if (line.startsWith(prefix)) return true;
    return false;
}

} // namespace

bool WindowIsEmpty(Routine routine, double ton, double toff) {
    // The test is exact equality of the bounds, so ton 5.0 and toff 5.0 is empty, while a reversed
    // window is left to WindowIsReversed.
    return RoutineAt(routine).needsWindow && toff - ton == 0.0;
}

bool WindowIsReversed(Routine routine, double ton, double toff) {
    return RoutineAt(routine).needsWindow && toff < ton;
}

bool MissesStimulus(Routine routine, const DataSet& data) {
    // A StimNext of 0 or 1 fails this check; 2 passes.
    return RoutineAt(routine).needsStimulus && data.StimNext() <= 1;
}

QProcessEnvironment RunEnvironment(const QString& exchangeDir, std::optional<int> kmeansStarts,
                                   std::optional<CurveNormalisation> normalisation,
                                   const QString& recordingPath, QProcessEnvironment base) {
    QProcessEnvironment env = AnalysisProgramEnvironment(std::move(base));
    env.insert(QString::fromLatin1(kExchangeDirVariable), exchangeDir);
    // fileName drops the folder, so "/data/r7/rec.tvn" gives "rec.tvn". An empty path gives an
    // empty name, and then any inherited value is removed.
    const QString recording = QFileInfo(recordingPath).fileName();
    if (recording.isEmpty())
        env.remove(QString::fromLatin1(kRecordingNameVariable));
    else
        env.insert(QString::fromLatin1(kRecordingNameVariable), recording);
    if (kmeansStarts)
        env.insert(QString::fromLatin1(kKmeansStartsVariable), QString::number(*kmeansStarts));
    if (normalisation)
        env.insert(QString::fromLatin1(kNormalisationVariable),
                   QString::fromStdString(std::string(NormalisationName(*normalisation))));
    // If ProgramRuntimeDirectory returns empty, the inherited value stays as it was.
    if (!IsPrivateRuntimeDirectory(env.value(kRuntimeDirVariable))) {
        const QString own = ProgramRuntimeDirectory(exchangeDir + QLatin1Char('/') +
                                                    QLatin1StringView(kRuntimeDirectoryName));
        if (!own.isEmpty()) env.insert(kRuntimeDirVariable, own);
    }
    return env;
}

QString ProgramErrorLine(const QString& output, const QString& program) {
    const QString prefix = program + QStringLiteral(": error:");
    // Walked from the end so that the last error line wins; the trimmed check also drops lines
    // holding only whitespace.
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString lastLine;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(prefix)) return line;
        // Only the first non-noise line met from the end is kept, which is the last one in the
        // output; it is returned only when no error line exists.
        if (lastLine.isEmpty() && !IsQtNoise(line)) lastLine = line;
    }
    return lastLine;
}

RunVerdict JudgeRun(const std::string& paramFile, std::optional<int> exitCode) {
    RunVerdict verdict;
    verdict.mark = ReadCompletionMark(paramFile, &verdict.markError);
    // All three must hold. A crash (no exit code), a nonzero status or an unreadable mark each
    // leave finished false, while mark and markError still report what was read.
    verdict.finished = exitCode == 0 && verdict.mark && MarksFinished(*verdict.mark);
    return verdict;
}

} // namespace quorvex
