/*
 * Qt string forms of the exchange directory and the paths beneath it. The directory and the
 * program file name come from the exchange library, so both sides build them alike.
 */
#include "ExchangePaths.h"

#include "exchange/ExchangeDirectory.h"

#include <QDir>
#include <QtGlobal>

namespace quorvex {

QString ExchangeDirectory() {
    // cleanPath turns separators into '/' and drops a trailing slash, so the '/' that ExchangePath
    // adds does not double for a directory given with one.
    return QDir::cleanPath(QString::fromStdString(ExchangeDirectoryPath().string()));
}

QString ExchangePath(const QString& relative) {
    return ExchangeDirectory() + QLatin1Char('/') + relative;
}

QString DisplayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString ProgramPath(const QString& name) {
    // The platform suffix comes from ProgramFileName, passed through std::string.
    return ExchangePath(QString::fromStdString(ProgramFileName(name.toStdString())));
}

QString SampleFilesDirectory() {
    const QString installed = ExchangePath(QStringLiteral("samples"));
    if (QDir(installed).exists()) return installed;
#ifdef QUORVEX_SAMPLES_DIR
    const QString source = QStringLiteral(QUORVEX_SAMPLES_DIR);
    if (QDir(source).exists()) return source;
#endif
    return {};
}

} // namespace quorvex
