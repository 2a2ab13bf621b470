#include "AnalysisRun.h"

#include "ProgramEnvironment.h"
#include "exchange/CompletionMark.h"
#include "exchange/ExchangeDirectory.h"
#include "KmeansStartsSetting.h"

#include <QFileInfo>
#include <QStringList>

namespace quorvex {

bool WindowIsEmpty(Routine routine, double ton, double toff) {
    return RoutineAt(routine).needsWindow && toff - ton == 0.0;
}

bool MissesStimulus(Routine routine, const DataSet& data) {
    return RoutineAt(routine).needsStimulus && data.StimNext() <= 1;
}

QProcessEnvironment RunEnvironment(const QString& exchangeDir, std::optional<int> kmeansStarts,
                                   std::optional<CurveNormalisation> normalisation,
                                   const QString& recordingPath, QProcessEnvironment base) {
    QProcessEnvironment env = AnalysisProgramEnvironment(std::move(base));
    env.insert(QString::fromLatin1(kExchangeDirVariable), exchangeDir);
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
    return env;
}

QString ProgramErrorLine(const QString& output, const QString& program) {
    const QString prefix = program + QStringLiteral(": error:");
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString lastLine;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(prefix)) return line;
        if (lastLine.isEmpty()) lastLine = line;
    }
    return lastLine;
}

RunVerdict JudgeRun(const std::string& paramFile, std::optional<int> exitCode) {
    RunVerdict verdict;
    verdict.mark = ReadCompletionMark(paramFile, &verdict.markError);
    verdict.finished = exitCode == 0 && verdict.mark && MarksFinished(*verdict.mark);
    return verdict;
}

} // namespace quorvex
