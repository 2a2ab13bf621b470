/*
 * Converts the settings panel's twelve texts into a ParamRecord for param.tvn, using the given
 * locale's decimal separator but accepting no group separators. SettingsTexts holds the texts and
 * exposes them by field index 0..11, in the same order as Captions and the kSettingNames table, so
 * errors and named settings can point at a field by its number. ConvertSettings reports either the
 * first field that fails, with its caption, or a zero bin as a status of its own.
 */
#include "SettingsConversion.h"

#include <cmath>

namespace quorvex {

namespace {

QLocale strictLocale(const QLocale& locale) {
    QLocale strict = locale;
    // With RejectGroupSeparator, '1,000' in an English locale fails to parse instead of reading as
    // 1000. OmitGroupSeparator keeps toString from writing a group separator.
    strict.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return strict;
}

} // namespace

SettingsTexts SettingsTexts::Defaults(const QLocale& locale) {
    const QLocale l = strictLocale(locale);
    SettingsTexts t;
    // The record's own defaults, as the panel shows them.
    const ParamRecord d;
    // Integers are written without the locale. Only the three reals use its decimal separator,
    // with two decimals, for example '0,50' under a German locale.
    t.grafx = QString::number(d.grafx);
    t.grafy = QString::number(d.grafy);
    t.elecx = QString::number(d.elecx);
    t.elecy = QString::number(d.elecy);
    t.clases = QString::number(d.clases);
    t.spikad = QString::number(d.spikad);
    t.bin = l.toString(d.bin, 'f', 2);
    t.ton = l.toString(d.ton, 'f', 2);
    t.toff = l.toString(d.toff, 'f', 2);
    t.lagMax = QString::number(d.lag_max);
    t.identifier1 = QStringLiteral("1000");
    t.identifier2 = QStringLiteral("2000");
    return t;
}

const QStringList& SettingsTexts::Captions() {
    static const QStringList captions = {
        QStringLiteral("Matlab Figures_X"),  QStringLiteral("Matlab Figures_Y"),
        QStringLiteral("Electrodes_X"),      QStringLiteral("Electrodes_Y"),
        QStringLiteral("K-Means Classes"),   QStringLiteral("Min spks/channel"),
        QStringLiteral("Bin size"),          QStringLiteral("Start Time"),
        QStringLiteral("Stop Time"),         QStringLiteral("Maximum Lag"),
        QStringLiteral("User Identifier 1"), QStringLiteral("User Identifier 2")};
    return captions;
}

QString* SettingsTexts::field(int index) {
    QString* fields[12] = {&grafx, &grafy, &elecx, &elecy,  &clases,      &spikad,
                           &bin,   &ton,   &toff,  &lagMax, &identifier1, &identifier2};
    // Returns nullptr outside 0..11. Callers in this file pass only indexes from their own enums.
    return (index >= 0 && index < 12) ? fields[index] : nullptr;
}

const QString* SettingsTexts::field(int index) const {
    return const_cast<SettingsTexts*>(this)->field(index);
}

bool ToInteger(const QString& text, const QLocale& locale, int* value, QString* message) {
    bool ok = false;
    // Surrounding blanks are trimmed before parsing, but the message quotes the untrimmed text.
    const int v = strictLocale(locale).toInt(text.trimmed(), &ok);
    if (!ok) {
        if (message) *message = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return false;
    }
    *value = v;
    return true;
}

bool ToReal(const QString& text, const QLocale& locale, double* value, QString* message) {
    bool ok = false;
    const double v = strictLocale(locale).toDouble(text.trimmed(), &ok);
    // Infinite and NaN results are refused as well.
    if (!ok || !std::isfinite(v)) {
        if (message)
            *message = QStringLiteral("'%1' is not a valid floating point value").arg(text);
        return false;
    }
    *value = v;
    return true;
}

SettingsConversion ConvertSettings(const SettingsTexts& t, bool multicolumnMode,
                                   const QLocale& locale) {
    SettingsConversion result;
    QString message;
    auto fail = [&](int field) {
        result.status = SettingsConversion::Status::InvalidNumber;
        result.field = field;
        result.message = SettingsTexts::Captions().at(field) + QStringLiteral(": ") + message;
        return result;
    };
    enum { Grafx, Grafy, Elecx, Elecy, Clases, Spikad, Bin, Ton, Toff, LagMax };
    double bin = 0.0;
    // The bin is checked before any other field, so an unreadable or zero bin is reported even
    // when earlier fields are also wrong. It is parsed again into p.bin below.
    if (!ToReal(t.bin, locale, &bin, &message)) return fail(Bin);
    // Zero is a valid number, so it gets its own status and no message.
    if (bin == 0.0) {
        result.status = SettingsConversion::Status::ZeroBin;
        result.field = Bin;
        return result;
    }
    ParamRecord& p = result.params;
    const std::pair<int, int*> integers[] = {{Grafx, &p.grafx},   {Grafy, &p.grafy},
                                             {Elecx, &p.elecx},   {Elecy, &p.elecy},
                                             {Clases, &p.clases}, {Spikad, &p.spikad}};
    // Fields are checked in panel order and the first failure returns, leaving the fields after it
    // at the record's defaults. For example, 'x' in Electrodes_Y gives "Electrodes_Y: 'x' is not a
    // valid integer value".
    for (const auto& [field, value] : integers)
        if (!ToInteger(*t.field(field), locale, value, &message)) return fail(field);
    const std::pair<int, double*> reals[] = {{Bin, &p.bin}, {Ton, &p.ton}, {Toff, &p.toff}};
    for (const auto& [field, value] : reals)
        if (!ToReal(*t.field(field), locale, value, &message)) return fail(field);
    if (!ToInteger(t.lagMax, locale, &p.lag_max, &message)) return fail(LagMax);
    // The two identifier texts are not converted into the record.
    p.multicolumnFlag = multicolumnMode ? 1.0 : 0.0;
    return result;
}

namespace {

// The number is the SettingsTexts field index. The first ten names match the ParamRecord members
// those fields convert into.
constexpr SettingName kSettingNames[] = {
    {"grafx", SettingName::Kind::Integer, 0},
    {"grafy", SettingName::Kind::Integer, 1},
    {"elecx", SettingName::Kind::Integer, 2},
    {"elecy", SettingName::Kind::Integer, 3},
    {"clases", SettingName::Kind::Integer, 4},
    {"spikad", SettingName::Kind::Integer, 5},
    {"bin", SettingName::Kind::Real, 6},
    {"ton", SettingName::Kind::Real, 7},
    {"toff", SettingName::Kind::Real, 8},
    {"lag_max", SettingName::Kind::Integer, 9},
    {"identifier1", SettingName::Kind::Text, 10},
    {"identifier2", SettingName::Kind::Text, 11},
};

} // namespace

std::span<const SettingName> SettingNames() { return kSettingNames; }

const SettingName* FindSetting(std::string_view name) {
    // Matches the name exactly and case-sensitively, and returns nullptr for an unknown name.
    for (const SettingName& s : kSettingNames)
        if (name == s.name)
            return &s;
    return nullptr;
}

} // namespace quorvex
