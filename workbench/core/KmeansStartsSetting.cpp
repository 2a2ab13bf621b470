/*
 * Reads, writes and removes the K-Means starts count under one preferences key. Values are clamped
 * both when read and when written, so a stored 0 reads as 1.
 */
#include "KmeansStartsSetting.h"

#include "WorkbenchPreferences.h"

#include <algorithm>

namespace quorvex {

namespace {

const QString kKey = QStringLiteral("classification/kmeansStarts");

} // namespace

int LoadKmeansStarts() {
    bool ok = false;
    const int stored = WorkbenchPreferences().value(kKey, kDefaultKmeansStarts).toInt(&ok);
    // A stored value that is not a number reads as the default.
    return ok ? std::clamp(stored, 1, kMaxKmeansStarts) : kDefaultKmeansStarts;
}

void SaveKmeansStarts(int starts) {
    QSettings prefs = WorkbenchPreferences();
    prefs.setValue(kKey, std::clamp(starts, 1, kMaxKmeansStarts));
}

void ForgetKmeansStarts() {
    QSettings prefs = WorkbenchPreferences();
    prefs.remove(kKey);
}

} // namespace quorvex
