#pragma once

// The burst analyses of a data set, as the window's Bursts menu and quorvex-batch both run them:
// which units they see, every setting by its --set name, and one call per analysis. Both go
// through here so that the two give the same numbers for the same recording and settings.

#include "DataSet.h"

#include "bursts/BurstStatistics.h"
#include "bursts/NetworkBurstSummary.h"
#include "bursts/NetworkBursts.h"
#include "bursts/SpikeTimeTiling.h"
#include "bursts/SttcSurrogates.h"
#include "bursts/UnitBurstDetection.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// The units the burst analyses see: every unit with spikes, in code order. Dismissed units are
// emptied in the data set, so they are left out of every table and every network figure.
std::vector<bursts::UnitTrain> BurstTrains(const DataSet& data);

// Every choice of the burst analyses. Each method keeps its own parameters, so switching the
// method back and forth (in a dialog, or --set before --bursts) loses nothing.
struct BurstSettings {
    bursts::BurstMethod method = bursts::BurstMethod::MaxInterval;
    bursts::MaxIntervalParameters maxInterval;
    bursts::LogIsiParameters logIsi;
    bursts::PoissonSurpriseParameters surprise;
    bursts::NetworkBurstMethod networkMethod = bursts::kDefaultNetworkBurstMethod;
    bursts::IsiNParameters isiN;
    bursts::UnitsTogetherParameters together;
    bursts::SttcParameters sttc;

    // The parameters of the chosen single-unit method.
    bursts::BurstParameters unitParameters() const;
};

// What a setting name belongs to, so that a caller can tell a setting that would change
// nothing (a logISI parameter while maximum interval runs) from one that counts.
enum class BurstSettingKind {
    MaxInterval,
    LogIsi,
    PoissonSurprise,
    NetworkMethod, // network_method=isi_n|units_together
    IsiN,
    UnitsTogether,
    Sttc,
};
inline constexpr char kNetworkMethodName[] = "network_method";

// The kind of a --set name of the burst analyses; nullopt for any other name.
std::optional<BurstSettingKind> BurstSettingKindOf(std::string_view name);
// Every name, comma separated, in the order of the library's tables, for messages and help.
std::string BurstSettingNames();
// Gives the setting of that name the value typed (a number with "." or "," as decimal mark,
// or a method name for network_method). Returns the problem in words naming the setting, and
// then leaves the settings as they were; empty when it was set.
std::string SetBurstSetting(BurstSettings& settings, std::string_view name,
                            std::string_view value);

// Single-unit bursts of every train and one statistics row per train, in the trains' order.
struct UnitBurstRun {
    std::vector<bursts::UnitBursts> bursts;
    std::vector<bursts::BurstStatistics> statistics;
};
UnitBurstRun RunUnitBursts(const std::vector<bursts::UnitTrain>& trains,
                           const bursts::BurstParameters& parameters, double recordingTime,
                           unsigned threads = 0);

// Network bursts by the chosen method (units bursting together reads the single-unit bursts)
// and the network line of the statistics, over all spikes of the trains.
struct NetworkBurstRun {
    bursts::NetworkBurstResult result;
    bursts::NetworkBurstSummary summary;
};
NetworkBurstRun RunNetworkBursts(const std::vector<bursts::UnitTrain>& trains,
                                 const std::vector<bursts::UnitBursts>& unitBursts,
                                 const BurstSettings& settings, double recordingTime,
                                 unsigned threads = 0);

// The STTC of all pairs; with settings.connections also the surrogate significance of each
// pair (connections then holds it, or is stopped when *stop was set).
struct SttcRun {
    bursts::SttcMatrix matrix;
    std::optional<bursts::ConnectionsOutcome> connections;
};
SttcRun RunSttc(const std::vector<bursts::UnitTrain>& trains,
                const bursts::SttcParameters& settings, double recordingTime,
                const std::function<void(double fractionDone)>& progress = {},
                const std::atomic<bool>* stop = nullptr, unsigned threads = 0);

} // namespace quorvex
