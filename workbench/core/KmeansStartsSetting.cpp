#include "KmeansStartsSetting.h"

#include <QSettings>

#include <algorithm>

namespace quorvex {

namespace {

// The workbench's preferences: an INI file in the user's configuration folder.
QSettings Preferences() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvex"),
                     QStringLiteral("quorvex"));
}

const QString kKey = QStringLiteral("classification/kmeansStarts");

} // namespace

int LoadKmeansStarts() {
    bool ok = false;
    const int stored = Preferences().value(kKey, kDefaultKmeansStarts).toInt(&ok);
    return ok ? std::clamp(stored, 1, kMaxKmeansStarts) : kDefaultKmeansStarts;
}

void SaveKmeansStarts(int starts) {
    QSettings prefs = Preferences();
    prefs.setValue(kKey, std::clamp(starts, 1, kMaxKmeansStarts));
}

} // namespace quorvex
