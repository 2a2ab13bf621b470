#pragma once

#include <QSettings>

namespace quorvex {

// The workbench's preferences: an INI file in the user's configuration folder, one for every
// setting kept between runs, so a test that moves the folder moves them all.
inline QSettings WorkbenchPreferences() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvex"),
                     QStringLiteral("quorvex"));
}

} // namespace quorvex
