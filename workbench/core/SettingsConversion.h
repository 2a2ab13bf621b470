#pragma once

#include "exchange/ExchangeFiles.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

namespace quorvex {

// The twelve General Settings texts, in the panel's order, as the user typed them.
struct SettingsTexts {
    QString grafx, grafy, elecx, elecy, clases, spikad; // figure page, grid, classes, minimum
    QString bin, ton, toff;                             // bin size and analysis window
    QString lagMax;                                     // maximum lag
    QString identifier1, identifier2;                   // stimulus marks

    // The defaults, with reals written in the locale's own decimal mark: a comma text in a
    // point locale would make every conversion fail.
    static SettingsTexts Defaults(const QLocale& locale);

    // The panel's captions, in the panel's order; messages name the field by them.
    static const QStringList& Captions();
    QString* field(int index);             // 0..11
    const QString* field(int index) const; // 0..11
};

struct SettingsConversion {
    enum class Status { Ok, InvalidNumber, ZeroBin };
    Status status = Status::Ok;
    ParamRecord params;
    QString message; // the conversion message for InvalidNumber, led by the field's caption
    int field = -1;  // 0..11, the field at fault
};

// Converts the panel the way param.tvn is written: the bin size first (a zero bin is
// refused before anything else), then every field in file order.
SettingsConversion ConvertSettings(const SettingsTexts& texts, bool multicolumnMode,
                                   const QLocale& locale);

// The settings under the names param.tvn and the analysis programs know them by (grafx ..
// lag_max), the two identifiers as identifier1 and identifier2: how a command line names them.
struct SettingName {
    enum class Kind { Integer, Real, Text };
    const char* name;
    Kind kind;
    int field; // SettingsTexts::field index, 0..11
};
std::span<const SettingName> SettingNames();
// nullptr for a name that is no setting.
const SettingName* FindSetting(std::string_view name);

// Locale conversions with the messages users know from the panel. Infinities and NaN are
// refused: param.tvn holds a number of fixed width, and no setting means anything unbounded.
bool ToInteger(const QString& text, const QLocale& locale, int* value, QString* message);
bool ToReal(const QString& text, const QLocale& locale, double* value, QString* message);

} // namespace quorvex
