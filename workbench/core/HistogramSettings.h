#pragma once

#include <QLocale>
#include <QString>

namespace quorvex {

// Step, minimum and maximum of the two histogram classifications that ask for them before
// they run: ISI Histograms in ms, Frequency Histograms in Hz. They stand in for bin size,
// start and stop time in param.tvn for that one run.
enum class HistogramKind { Isi, Frequency };

struct HistogramSettings {
    double step = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// What the dialog shows the first time: 1-unit steps from 1 to 100 (ms or Hz). A minimum
// of 0 is refused, so the first offer is the smallest whole one that is not.
HistogramSettings DefaultHistogramSettings(HistogramKind kind);

// The three fields in the dialog's order, and their captions ("Min Rate [Hz]"): the dialog
// shows them, and every message about a field names it by them.
enum HistogramField { HistogramStep, HistogramMinimum, HistogramMaximum, HistogramFieldCount };
QString HistogramFieldCaption(HistogramKind kind, int field);

struct HistogramSettingsTexts {
    QString step, minimum, maximum;
    const QString& field(int index) const;
};

// The values as the dialog shows them: shortest form, the locale's decimal mark.
HistogramSettingsTexts HistogramTexts(const HistogramSettings& values, const QLocale& locale);

struct HistogramSettingsCheck {
    // ZeroMinimum has the message users know from the first design, in a plain box; the
    // other faults are errors naming the field.
    enum class Status { Ok, Invalid, ZeroMinimum };
    Status status = Status::Ok;
    HistogramSettings values;
    QString message;
    int field = -1; // the field at fault
};

// Reads the three texts in the locale and checks them as a run needs them: numbers, a step
// above 0, a minimum above 0 and a maximum above the minimum.
HistogramSettingsCheck CheckHistogramSettings(HistogramKind kind,
                                              const HistogramSettingsTexts& texts,
                                              const QLocale& locale);

// The values last sent for that kind, kept in the workbench's preferences; the defaults
// when none are stored or the stored ones would not pass CheckHistogramSettings.
HistogramSettings LoadHistogramSettings(HistogramKind kind);
void SaveHistogramSettings(HistogramKind kind, const HistogramSettings& values);

} // namespace quorvex
