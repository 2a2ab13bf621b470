/*
 * Loads, stores and clears the General Settings texts in the workbench preferences, each field
 * under a key found by its index in SettingNames. Loading starts from the locale's defaults and
 * overwrites only the fields that hold a stored value. Clearing also drops K-Means Starts and
 * Curve Normalisation.
 */
#include "StoredSettingsTexts.h"

#include "CurveNormalisationSetting.h"
#include "KmeansStartsSetting.h"
#include "WorkbenchPreferences.h"

namespace quorvex {

namespace {

// Empty when no setting name has this field index, and then SaveSettingsText stores nothing.
QString keyOf(int field) {
    for (const SettingName& s : SettingNames())
        if (s.field == field) return QStringLiteral("settings/") + QLatin1String(s.name);
    return {};
}

} // namespace

SettingsTexts LoadSettingsTexts(const QLocale& locale) {
    SettingsTexts texts = SettingsTexts::Defaults(locale);
    const QSettings prefs = WorkbenchPreferences();
    for (int field = 0; field < 12; ++field) {
        const QVariant stored = prefs.value(keyOf(field));
        // A stored empty text is still a valid value and replaces the default.
        if (stored.isValid()) *texts.field(field) = stored.toString();
    }
    return texts;
}

void SaveSettingsText(int field, const QString& text) {
    const QString key = keyOf(field);
    if (key.isEmpty()) return;
    QSettings prefs = WorkbenchPreferences();
    prefs.setValue(key, text);
}

void ForgetGeneralSettings() {
    QSettings prefs = WorkbenchPreferences();
    // Removing the group drops every settings/ key at once.
    prefs.remove(QStringLiteral("settings"));
    ForgetKmeansStarts();
    ForgetCurveNormalisation();
}

} // namespace quorvex
