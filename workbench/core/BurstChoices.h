#pragma once

// What the Bursts menu's three dialogs ask, and what the workbench keeps of it between runs:
// for each command its methods, each method's parameters as the bursts library tables them,
// and the values last accepted (all methods' values, so switching back to a method finds what
// the user gave it). Texts are read on the locale and checked by the library's own rules, so
// a refusal names the parameter the way quorvex-batch's --set does.

#include "BurstAnalysis.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace quorvex {

enum class BurstCommand { UnitBursts, NetworkBursts, SpikeTimeTiling };

struct BurstMethodTable {
    const char* name;    // as settings name it: "max_interval", "isi_n", "sttc"
    const char* caption; // "Maximum interval", "ISI_N", ...
    std::vector<bursts::ParameterInfo> parameters;
};

// The methods a command chooses from, the default first.
const std::vector<BurstMethodTable>& BurstMethodsOf(BurstCommand command);

struct BurstParameterChoice {
    int method = 0;                          // into BurstMethodsOf
    std::vector<std::vector<double>> values; // per method, in table order
    const std::vector<double>& chosen() const { return values[static_cast<std::size_t>(method)]; }
};

BurstParameterChoice DefaultBurstChoice(BurstCommand command);
// The stored choice; a method or value that is missing or the library refuses falls back to
// its default, value by value.
BurstParameterChoice LoadBurstChoice(BurstCommand command);
void SaveBurstChoice(BurstCommand command, const BurstParameterChoice& choice);

// A value as the dialog shows it: shortest form, the locale's decimal mark, no grouping.
QString BurstParameterText(double value, const QLocale& locale);

struct BurstParameterCheck {
    std::vector<double> values;
    QString message; // empty when every text was accepted
    int field = -1;  // the parameter at fault
    bool ok() const { return message.isEmpty(); }
};
// Reads one text per parameter in the locale and checks it against the table.
BurstParameterCheck ReadBurstParameterTexts(std::span<const bursts::ParameterInfo> parameters,
                                            const QStringList& texts, const QLocale& locale);

// The three commands' choices as the burst analyses take them (BurstAnalysis.h), set by
// name as quorvex-batch's --set sets them.
BurstSettings BurstSettingsOf(const BurstParameterChoice& unit, const BurstParameterChoice& network,
                              const BurstParameterChoice& sttc);
// The same from the stored choices.
BurstSettings StoredBurstSettings();

} // namespace quorvex
