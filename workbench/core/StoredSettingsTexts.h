#pragma once

#include "SettingsConversion.h"

#include <QLocale>
#include <QString>

namespace quorvex {

// The twelve General Settings as the user left them, kept in the workbench's preferences
// under the names param.tvn and quorvex-batch know them by (settings/grafx ...). They are
// kept as typed, half-typed numbers included: the panel comes back as it was left, and
// Save Changes judges the texts as it always did.

// The stored texts over the locale's defaults: a field never stored is its default.
SettingsTexts LoadSettingsTexts(const QLocale& locale);
// Stores one field, 0..11.
void SaveSettingsText(int field, const QString& text);

// Forgets the twelve fields, K-Means Starts and Curve Normalisation: every loader gives its
// default from then on.
void ForgetGeneralSettings();

} // namespace quorvex
