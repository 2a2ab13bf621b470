/*
 * Reads, writes and removes the stored curve normalisation under one preferences key. The value is
 * kept as the normalisation's name text, and reading falls back to kDefaultNormalisation when the
 * stored text parses to nothing.
 */
#include "CurveNormalisationSetting.h"

#include "WorkbenchPreferences.h"

#include <QString>

#include <string>

namespace quorvex {

namespace {

// Load, Save and Forget all share this one key, so renaming it would leave values already stored
// unread.
const QString kKey = QStringLiteral("classification/normalisation");

} // namespace

CurveNormalisation LoadCurveNormalisation() {
    const QString stored = WorkbenchPreferences().value(kKey).toString();
    return ParseNormalisation(stored.toStdString()).value_or(kDefaultNormalisation);
}

void SaveCurveNormalisation(CurveNormalisation normalisation) {
    QSettings prefs = WorkbenchPreferences();
    prefs.setValue(kKey, QString::fromStdString(std::string(NormalisationName(normalisation))));
}

void ForgetCurveNormalisation() {
    QSettings prefs = WorkbenchPreferences();
    prefs.remove(kKey);
}

} // namespace quorvex
