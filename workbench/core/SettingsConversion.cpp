#include "SettingsConversion.h"

namespace quorvex {

namespace {

QLocale strictLocale(const QLocale& locale) {
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return strict;
}

} // namespace

SettingsTexts SettingsTexts::Defaults(const QLocale& locale) {
    const QLocale l = strictLocale(locale);
    SettingsTexts t;
    t.grafx = t.grafy = t.elecx = t.elecy = QStringLiteral("10");
    t.clases = QStringLiteral("4");
    t.spikad = QStringLiteral("20");
    t.bin = l.toString(0.01, 'f', 2);
    t.ton = l.toString(0.0, 'f', 2);
    t.toff = l.toString(0.0, 'f', 2);
    t.lagMax = QStringLiteral("0");
    t.identifier1 = QStringLiteral("1000");
    t.identifier2 = QStringLiteral("2000");
    return t;
}

bool ToInteger(const QString& text, const QLocale& locale, int* value, QString* message) {
    bool ok = false;
    const int v = strictLocale(locale).toInt(text.trimmed(), &ok);
    if (!ok) {
        if (message)
            *message = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return false;
    }
    *value = v;
    return true;
}

bool ToReal(const QString& text, const QLocale& locale, double* value, QString* message) {
    bool ok = false;
    const double v = strictLocale(locale).toDouble(text.trimmed(), &ok);
    if (!ok) {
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
    auto fail = [&](const QString& message) {
        result.status = SettingsConversion::Status::InvalidNumber;
        result.message = message;
        return result;
    };
    QString message;
    double bin = 0.0;
    if (!ToReal(t.bin, locale, &bin, &message))
        return fail(message);
    if (bin == 0.0) {
        result.status = SettingsConversion::Status::ZeroBin;
        return result;
    }
    ParamRecord& p = result.params;
    const std::pair<const QString*, int*> integers[] = {
        {&t.grafx, &p.grafx}, {&t.grafy, &p.grafy},   {&t.elecx, &p.elecx},
        {&t.elecy, &p.elecy}, {&t.clases, &p.clases}, {&t.spikad, &p.spikad}};
    for (const auto& [text, field] : integers)
        if (!ToInteger(*text, locale, field, &message))
            return fail(message);
    const std::pair<const QString*, double*> reals[] = {
        {&t.bin, &p.bin}, {&t.ton, &p.ton}, {&t.toff, &p.toff}};
    for (const auto& [text, field] : reals)
        if (!ToReal(*text, locale, field, &message))
            return fail(message);
    if (!ToInteger(t.lagMax, locale, &p.lag_max, &message))
        return fail(message);
    p.cols = multicolumnMode ? 1.0 : 0.0;
    return result;
}

namespace {

constexpr SettingName kSettingNames[] = {
    {"grafx", SettingName::Kind::Integer, &SettingsTexts::grafx},
    {"grafy", SettingName::Kind::Integer, &SettingsTexts::grafy},
    {"elecx", SettingName::Kind::Integer, &SettingsTexts::elecx},
    {"elecy", SettingName::Kind::Integer, &SettingsTexts::elecy},
    {"clases", SettingName::Kind::Integer, &SettingsTexts::clases},
    {"spikad", SettingName::Kind::Integer, &SettingsTexts::spikad},
    {"bin", SettingName::Kind::Real, &SettingsTexts::bin},
    {"ton", SettingName::Kind::Real, &SettingsTexts::ton},
    {"toff", SettingName::Kind::Real, &SettingsTexts::toff},
    {"lag_max", SettingName::Kind::Integer, &SettingsTexts::lagMax},
    {"identifier1", SettingName::Kind::Text, &SettingsTexts::identifier1},
    {"identifier2", SettingName::Kind::Text, &SettingsTexts::identifier2},
};

} // namespace

std::span<const SettingName> SettingNames() { return kSettingNames; }

const SettingName* FindSetting(std::string_view name) {
    for (const SettingName& s : kSettingNames)
        if (name == s.name)
            return &s;
    return nullptr;
}

} // namespace quorvex
