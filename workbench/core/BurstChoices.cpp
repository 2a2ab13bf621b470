/*
 * Turns the burst library's parameter tables into per-command dialog choices, keeps them in the
 * workbench preferences and converts them back into BurstSettings. The order of the tables from
 * BurstMethodsOf fixes the indices of a BurstParameterChoice: method and values[m][k].
 * LoadBurstChoice starts from DefaultBurstChoice and takes each stored value only if it parses and
 * passes the table's range check. SaveBurstChoice writes the values under one group per command.
 * BurstSettingsOf replays every value through SetBurstSetting by name, then sets the chosen
 * methods.
 */
#include "BurstChoices.h"

#include "SettingsConversion.h"
#include "WorkbenchPreferences.h"

#include <cmath>
#include <string>

namespace quorvex {

namespace {

std::vector<bursts::ParameterInfo> Copied(std::span<const bursts::ParameterInfo> table) {
    return {table.begin(), table.end()};
}

// The single-unit table has its own struct with the same fields; the dialog and the checks
// take one kind.
std::vector<bursts::ParameterInfo> Copied(std::span<const bursts::BurstParameterInfo> table) {
    // Copied field by field in ParameterInfo's member order, so a field added to either struct
    // needs this list kept in step.
    std::vector<bursts::ParameterInfo> out;
    for (const bursts::BurstParameterInfo& p : table)
        out.push_back({p.name, p.caption, p.unit, p.defaultValue, p.minimum, p.maximum, p.whole});
    return out;
}

BurstMethodTable UnitMethod(bursts::BurstMethod method) {
    return {bursts::BurstMethodName(method), bursts::BurstMethodCaption(method),
            Copied(bursts::BurstParameterTable(method))};
}

// SpikeTimeTiling, and any value outside the enum, uses the sttc group.
QString Group(BurstCommand command) {
    switch (command) {
    case BurstCommand::UnitBursts:
        return QStringLiteral("bursts/unit/");
    case BurstCommand::NetworkBursts:
        return QStringLiteral("bursts/network/");
    case BurstCommand::SpikeTimeTiling:
        break;
    }
    return QStringLiteral("bursts/sttc/");
}

} // namespace

const std::vector<BurstMethodTable>& BurstMethodsOf(BurstCommand command) {
    // Function-local statics are built once, on first call, and returned by reference, so callers
    // may keep the reference.
    static const std::vector<BurstMethodTable> unit{
        UnitMethod(bursts::BurstMethod::MaxInterval), UnitMethod(bursts::BurstMethod::LogIsi),
        UnitMethod(bursts::BurstMethod::PoissonSurprise)};
    static const std::vector<BurstMethodTable> network{
        {bursts::NetworkBurstMethodName(bursts::NetworkBurstMethod::IsiN), "ISI_N",
         Copied(bursts::IsiNParameterInfos())},
        {bursts::NetworkBurstMethodName(bursts::NetworkBurstMethod::UnitsTogether),
         "Units bursting together", Copied(bursts::UnitsTogetherParameterInfos())}};
    static const std::vector<BurstMethodTable> sttc{
        {"sttc", "Spike time tiling", Copied(bursts::SttcParameterInfos())}};
    switch (command) {
    case BurstCommand::UnitBursts:
        return unit;
    case BurstCommand::NetworkBursts:
        return network;
    case BurstCommand::SpikeTimeTiling:
        break;
    }
    return sttc;
}

BurstParameterChoice DefaultBurstChoice(BurstCommand command) {
    BurstParameterChoice choice;
    // One default row per method, so values has as many rows as the command has method tables.
    for (const BurstMethodTable& method : BurstMethodsOf(command)) {
        std::vector<double> values;
        for (const bursts::ParameterInfo& p : method.parameters)
            values.push_back(p.defaultValue);
        choice.values.push_back(std::move(values));
    }
    return choice;
}

BurstParameterChoice LoadBurstChoice(BurstCommand command) {
    BurstParameterChoice choice = DefaultBurstChoice(command);
    const QSettings prefs = WorkbenchPreferences();
    const QString group = Group(command);
    const auto& methods = BurstMethodsOf(command);
    // A missing or unknown method name leaves choice.method as DefaultBurstChoice set it.
    const QString method = prefs.value(group + QStringLiteral("method")).toString();
    for (std::size_t m = 0; m < methods.size(); ++m) {
        if (method == QLatin1String(methods[m].name)) choice.method = static_cast<int>(m);
        for (std::size_t k = 0; k < methods[m].parameters.size(); ++k) {
            const bursts::ParameterInfo& p = methods[m].parameters[k];
            const QVariant stored = prefs.value(group + QLatin1String(p.name));
            bool ok = false;
            const double value = stored.toDouble(&ok);
            // A stored value that is missing, not numeric or outside the parameter's range keeps
            // its default; each parameter is judged on its own.
            if (stored.isValid() && ok && bursts::ParameterValueProblem(p, value).empty())
                choice.values[m][k] = value;
        }
    }
    return choice;
}

void SaveBurstChoice(BurstCommand command, const BurstParameterChoice& choice) {
    QSettings prefs = WorkbenchPreferences();
    const QString group = Group(command);
    const auto& methods = BurstMethodsOf(command);
    // choice.method is used as an index without a check, so it must lie between 0 and
    // methods.size() - 1.
    prefs.setValue(group + QStringLiteral("method"),
                   QLatin1String(methods[static_cast<std::size_t>(choice.method)].name));
    // Each row that is present must hold a value for every parameter of its method.
    for (std::size_t m = 0; m < methods.size() && m < choice.values.size(); ++m)
        for (std::size_t k = 0; k < methods[m].parameters.size(); ++k)
            prefs.setValue(group + QLatin1String(methods[m].parameters[k].name),
                           choice.values[m][k]);
}

QString BurstParameterText(double value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Seeds run to 2^53: exponent forms would not read back as the whole number typed.
    if (value == std::floor(value) && std::fabs(value) < 1e16)
        return plain.toString(static_cast<qlonglong>(value));
    return plain.toString(value, 'g', QLocale::FloatingPointShortest);
}

BurstParameterCheck ReadBurstParameterTexts(std::span<const bursts::ParameterInfo> parameters,
                                            const QStringList& texts, const QLocale& locale) {
    BurstParameterCheck check;
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const bursts::ParameterInfo& p = parameters[k];
        const QString named = QString::fromUtf8(p.caption) + QStringLiteral(" (") +
                              QLatin1String(p.name) + QLatin1Char(')');
        // Texts missing from the end of the list read as empty, so a short list fails at its first
        // absent field.
        const QString text = k < static_cast<std::size_t>(texts.size())
                                 ? texts[static_cast<qsizetype>(k)].trimmed()
                                 : QString();
        double value = 0.0;
        QString message;
        if (text.isEmpty())
            message = named + QStringLiteral(" is empty");
        else if (!ToReal(text, locale, &value, &message))
            message = named + QStringLiteral(": ") + message;
        else
            message = QString::fromStdString(bursts::ParameterValueProblem(p, value));
        // Stops at the first problem: check.field names that field, and values holds only the
        // fields read before it.
        if (!message.isEmpty()) {
            check.message = message;
            check.field = static_cast<int>(k);
            return check;
        }
        check.values.push_back(value);
    }
    return check;
}

namespace {

void Apply(BurstSettings& settings, BurstCommand command, const BurstParameterChoice& choice) {
    const auto& methods = BurstMethodsOf(command);
    // Values go back through their text form and the by-name path, so SetBurstSetting's checks
    // apply. Its return value is not checked, so a refused value leaves that field as it was.
    for (std::size_t m = 0; m < methods.size() && m < choice.values.size(); ++m)
        for (std::size_t k = 0; k < methods[m].parameters.size(); ++k)
            SetBurstSetting(settings, methods[m].parameters[k].name,
                            bursts::ParameterValueText(choice.values[m][k]));
}

} // namespace

BurstSettings BurstSettingsOf(const BurstParameterChoice& unit, const BurstParameterChoice& network,
                              const BurstParameterChoice& sttc) {
    BurstSettings settings;
    Apply(settings, BurstCommand::UnitBursts, unit);
    Apply(settings, BurstCommand::NetworkBursts, network);
    Apply(settings, BurstCommand::SpikeTimeTiling, sttc);
    // The unit method is set after all parameters; SetBurstSetting never changes settings.method,
    // so the parameter calls above cannot override this choice.
    bursts::BurstMethodFromName(
        BurstMethodsOf(BurstCommand::UnitBursts)[static_cast<std::size_t>(unit.method)].name,
        settings.method);
    // The network method also goes through the by-name path; network.method must index the network
    // tables.
    SetBurstSetting(settings, kNetworkMethodName,
                    BurstMethodsOf(BurstCommand::NetworkBursts)[static_cast<std::size_t>(
                                                                    network.method)]
                        .name);
    return settings;
}

BurstSettings StoredBurstSettings() {
    // Each call reads all three groups again from the preferences.
    return BurstSettingsOf(LoadBurstChoice(BurstCommand::UnitBursts),
                           LoadBurstChoice(BurstCommand::NetworkBursts),
                           LoadBurstChoice(BurstCommand::SpikeTimeTiling));
}

} // namespace quorvex
