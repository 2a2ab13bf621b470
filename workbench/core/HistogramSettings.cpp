/*
 * Checks, stores and reloads the step, minimum and maximum that a histogram run asks for,
 * separately for each kind. The dialog's texts come from HistogramTexts and go back through
 * CheckHistogramSettings. That function reads each field with ToReal and then applies the order
 * rules of faultyField. LoadHistogramSettings and SaveHistogramSettings keep the numbers in
 * WorkbenchPreferences, under a group per kind with the keys of kKeys indexed by HistogramField.
 * The check and the load share faultyField, so a stored set the dialog would refuse is replaced by
 * the defaults.
 */
#include "HistogramSettings.h"

#include "SettingsConversion.h"
#include "WorkbenchPreferences.h"

#include <cmath>

namespace quorvex {

namespace {

// The kinds have separate groups, so ISI values ("isiHistograms/step") never overwrite frequency
// values.
QString group(HistogramKind kind) {
    return kind == HistogramKind::Frequency ? QStringLiteral("frequencyHistograms/")
                                            : QStringLiteral("isiHistograms/");
}

// The order must follow HistogramField, because the keys are indexed by it.
const char* const kKeys[HistogramFieldCount] = {"step", "minimum", "maximum"};

// Any index other than step or minimum, out-of-range ones included, yields maximum, so callers
// pass only 0..HistogramFieldCount-1.
double& valueOf(HistogramSettings& s, int field) {
    return field == HistogramStep ? s.step : field == HistogramMinimum ? s.minimum : s.maximum;
}

// The rules of CheckHistogramSettings on numbers, so stored values meet them too.
int faultyField(const HistogramSettings& s) {
    // Negated comparisons make NaN fail. The first fault in the order step, minimum, maximum wins:
    // step 1, minimum 5, maximum 5 gives HistogramMaximum, since the maximum must be strictly
    // above the minimum.
    if (!(s.step > 0.0)) return HistogramStep;
    if (!(s.minimum > 0.0)) return HistogramMinimum;
    if (!(s.maximum > s.minimum)) return HistogramMaximum;
    return -1;
}

} // namespace

// The kind is not used: both kinds share these defaults.
HistogramSettings DefaultHistogramSettings(HistogramKind) {
    return {1.0, 1.0, 100.0};
}

QString HistogramFieldCaption(HistogramKind kind, int field) {
    static const QString isi[HistogramFieldCount] = {
        QStringLiteral("ISI Step [ms]"), QStringLiteral("Min ISI [ms]"),
        QStringLiteral("Max ISI [ms]")};
    static const QString frequency[HistogramFieldCount] = {
        QStringLiteral("Rate Step [Hz]"), QStringLiteral("Min Rate [Hz]"),
        QStringLiteral("Max Rate [Hz]")};
    // An out-of-range field gets an empty caption.
    if (field < 0 || field >= HistogramFieldCount) return {};
    return kind == HistogramKind::Frequency ? frequency[field] : isi[field];
}

const QString& HistogramSettingsTexts::field(int index) const {
    return index == HistogramStep ? step : index == HistogramMinimum ? minimum : maximum;
}

HistogramSettingsTexts HistogramTexts(const HistogramSettings& values, const QLocale& locale) {
    QLocale plain = locale;
    // Without group separators, 1000 is shown as "1000" rather than "1,000" in an English locale.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest form uses the fewest digits that read back as the same double: 0.1 shows as
    // "0.1".
    auto text = [&](double v) { return plain.toString(v, 'g', QLocale::FloatingPointShortest); };
    return {text(values.step), text(values.minimum), text(values.maximum)};
}

HistogramSettingsCheck CheckHistogramSettings(HistogramKind kind,
                                              const HistogramSettingsTexts& texts,
                                              const QLocale& locale) {
    HistogramSettingsCheck check;
    // Each fault ends the check in one statement. check.values keeps whatever was parsed up to
    // that point.
    auto fail = [&](int field, const QString& message) {
        check.status = HistogramSettingsCheck::Status::Invalid;
        check.field = field;
        check.message = message;
        return check;
    };
    // The minimum first, as the dialog always checked it: its zero has a message of its own.
    for (const int field : {HistogramMinimum, HistogramStep, HistogramMaximum}) {
        const QString caption = HistogramFieldCaption(kind, field);
        const QString& text = texts.field(field);
        // A text of blanks only counts as empty.
        if (text.trimmed().isEmpty()) return fail(field, caption + QStringLiteral(" is empty"));
        QString message;
        if (!ToReal(text, locale, &valueOf(check.values, field), &message))
            return fail(field, caption + QStringLiteral(": ") + message);
        // A zero minimum is reported as soon as the minimum is read, before the step and maximum
        // are parsed. A negative minimum is caught later by faultyField.
        if (field == HistogramMinimum && check.values.minimum == 0.0) {
            check.status = HistogramSettingsCheck::Status::ZeroMinimum;
            check.field = field;
            check.message = QStringLiteral("0 ms Inter Spike Interval is not allowed.");
            return check;
        }
    }
    // The relations are checked only once all three numbers parsed; -1 leaves the status Ok, with
    // the values filled in.
    switch (faultyField(check.values)) {
    case HistogramStep:
        return fail(HistogramStep,
                    HistogramFieldCaption(kind, HistogramStep) + QStringLiteral(" must be above 0"));
    case HistogramMinimum:
        return fail(HistogramMinimum, HistogramFieldCaption(kind, HistogramMinimum) +
                                          QStringLiteral(" must be above 0"));
    case HistogramMaximum:
        return fail(HistogramMaximum, HistogramFieldCaption(kind, HistogramMaximum) +
                                          QStringLiteral(" must be above ") +
                                          HistogramFieldCaption(kind, HistogramMinimum));
    default:
        return check;
    }
}

HistogramSettings LoadHistogramSettings(HistogramKind kind) {
    const QSettings prefs = WorkbenchPreferences();
    HistogramSettings stored;
    for (int field = 0; field < HistogramFieldCount; ++field) {
        const QVariant value = prefs.value(group(kind) + QLatin1String(kKeys[field]));
        bool ok = false;
        // The first missing, non-numeric or non-finite field returns the defaults for the whole
        // kind, so stored values are never mixed with defaults.
        valueOf(stored, field) = value.toDouble(&ok);
        if (!value.isValid() || !ok || !std::isfinite(valueOf(stored, field)))
            return DefaultHistogramSettings(kind);
    }
    // A stored set that parses but breaks a rule (for example maximum below minimum) is replaced
    // as a whole as well.
    return faultyField(stored) < 0 ? stored : DefaultHistogramSettings(kind);
}

void SaveHistogramSettings(HistogramKind kind, const HistogramSettings& values) {
    QSettings prefs = WorkbenchPreferences();
    // A copy is needed because valueOf takes a non-const reference.
    HistogramSettings copy = values;
    for (int field = 0; field < HistogramFieldCount; ++field)
        prefs.setValue(group(kind) + QLatin1String(kKeys[field]), valueOf(copy, field));
}

} // namespace quorvex
