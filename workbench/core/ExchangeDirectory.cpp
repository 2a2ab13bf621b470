/*
 * Resolves the exchange directory and the paths inside it. An environment variable overrides a
 * per-platform default, and the program, display and sample paths are all composed from that one
 * directory.
 */
#include "ExchangeDirectory.h"

#include <QDir>
#include <QtGlobal>

namespace quorvex {

QString ExchangeDirectory() {
    const QString fromEnvironment = qEnvironmentVariable("QUORVEX_EXCHANGE_DIR");
    // A set value is only cleaned with cleanPath, not made absolute, so a relative value stays
    // relative to the working directory.
    if (!fromEnvironment.isEmpty()) return QDir::cleanPath(fromEnvironment);
#ifdef Q_OS_WIN
    return QStringLiteral("c:/trelvane");
#else
    return QDir::homePath() + QStringLiteral("/trelvane");
#endif
}

QString ExchangePath(const QString& relative) {
    return ExchangeDirectory() + QLatin1Char('/') + relative;
}

QString DisplayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString ProgramPath(const QString& name) {
#ifdef Q_OS_WIN
    return ExchangePath(name + QStringLiteral(".exe"));
#else
    return ExchangePath(name);
#endif
}

QString SampleFilesDirectory() {
    const QString installed = ExchangePath(QStringLiteral("samples"));
    // An installed samples folder wins over the compiled-in source path; an empty result means
    // neither folder exists.
    if (QDir(installed).exists()) return installed;
#ifdef QUORVEX_SAMPLES_DIR
    const QString source = QStringLiteral(QUORVEX_SAMPLES_DIR);
    if (QDir(source).exists()) return source;
#endif
    return {};
}

} // namespace quorvex
