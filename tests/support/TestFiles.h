#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sstream>

namespace quorvex::testing {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The unit codes spikes.tvn lists: a count line, then per unit its code, its number of
// spikes and the spike times.
inline QList<int> spikesFileUnits(const QByteArray& spikesFile) {
    std::istringstream in(spikesFile.toStdString());
    int units = 0;
    in >> units;
    QList<int> codes;
    for (int i = 0; i < units; ++i) {
        int code = 0, count = 0;
        in >> code >> count;
        double t = 0;
        for (int k = 0; k < count; ++k)
            in >> t;
        codes << code;
    }
    return codes;
}

} // namespace quorvex::testing
