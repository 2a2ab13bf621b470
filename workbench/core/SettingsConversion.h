#pragma once

#include "ExchangeFiles.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace quorvex {

// The twelve General Settings texts, Edit1..Edit12, as the user typed them.
struct SettingsTexts {
    QString grafx, grafy, elecx, elecy, clases, spikad; // Edit1..Edit6
    QString bin, ton, toff;                             // Edit7..Edit9
    QString lagMax;                                     // Edit10
    QString identifier1, identifier2;                   // Edit11, Edit12

    // The defaults, with reals written in the locale's own decimal mark: a comma text in a
    // point locale would make every conversion fail.
    static SettingsTexts Defaults(const QLocale& locale);
};

struct SettingsConversion {
    enum class Status { Ok, InvalidNumber, ZeroBin };
    Status status = Status::Ok;
    ParamRecord params;
    QString message; // the conversion message for InvalidNumber
};

// Converts the panel the way param.tvn is written: the bin size first (a zero bin is
// refused before anything else), then every field in file order.
SettingsConversion ConvertSettings(const SettingsTexts& texts, bool multicolumnMode,
                                   const QLocale& locale);

// Locale conversions with the messages users know from the panel.
bool ToInteger(const QString& text, const QLocale& locale, int* value, QString* message);
bool ToReal(const QString& text, const QLocale& locale, double* value, QString* message);


} // namespace quorvex
