/*
 * Connects a DataSet and BurstSettings to the burst library. BurstTrains picks the trains,
 * SetBurstSetting changes one setting from a name and a typed value, and RunUnitBursts,
 * RunNetworkBursts and RunSttc each call the library's detection step and then its summary.
 * Setting names are looked up in the three single-unit method tables first, then network_method,
 * then the ISI_N, units-together and STTC tables, so a name found in two tables resolves to the
 * first. BurstSettings keeps each method's parameters in separate fields, and unitParameters picks
 * the active ones.
 */
#include "BurstAnalysis.h"

#include <charconv>
#include <span>

namespace quorvex {

using namespace bursts;

std::vector<UnitTrain> BurstTrains(const DataSet& data) {
    std::vector<UnitTrain> trains;
    // Index 0 is skipped and the vector index becomes the unit code, so codes start at 1; a train
    // with no spikes is left out.
    for (std::size_t u = 1; u < data.SpikeTimes.size(); ++u)
        if (!data.SpikeTimes[u].empty())
            trains.push_back({static_cast<int>(u), data.SpikeTimes[u]});
    return trains;
}

BurstParameters BurstSettings::unitParameters() const {
    switch (method) {
    case BurstMethod::LogIsi:
        return logIsi;
    case BurstMethod::PoissonSurprise:
        return surprise;
    case BurstMethod::MaxInterval:
        break;
    }
    // MaxInterval, and any value outside the enum, falls through to the maxInterval parameters.
    return maxInterval;
}

namespace {

// BurstSettingKindOf, BurstSettingNames and SetBurstSetting all walk the tables in this order.
constexpr BurstMethod kUnitMethods[] = {BurstMethod::MaxInterval, BurstMethod::LogIsi,
                                        BurstMethod::PoissonSurprise};

BurstSettingKind KindOf(BurstMethod method) {
    switch (method) {
    case BurstMethod::LogIsi:
        return BurstSettingKind::LogIsi;
    case BurstMethod::PoissonSurprise:
        return BurstSettingKind::PoissonSurprise;
    case BurstMethod::MaxInterval:
        break;
    }
    return BurstSettingKind::MaxInterval;
}

bool Named(std::span<const ParameterInfo> infos, std::string_view name) {
    for (const ParameterInfo& info : infos)
        if (name == info.name) return true;
    return false;
}

void AppendNames(std::string& names, std::span<const ParameterInfo> infos) {
    for (const ParameterInfo& info : infos)
        names += (names.empty() ? "" : ", ") + std::string(info.name);
}

// A number as typed on any machine: "." or "," as decimal mark, nothing after it.
std::optional<double> TypedNumber(std::string_view text) {
    // A comma becomes the decimal mark only when the text has no '.', so "2,5" reads 2.5, while
    // "1.000,5" keeps its comma and fails there.
    std::string s(text);
    if (s.find('.') == std::string::npos)
        for (char& c : s)
            if (c == ',') c = '.';
    double value = 0.0;
    const char* end = s.data() + s.size();
    const auto [stop, error] = std::from_chars(s.data(), end, value);
    // An empty string, trailing text or a value out of range gives nullopt; from_chars accepts no
    // leading '+' or spaces.
    if (s.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

} // namespace

std::optional<BurstSettingKind> BurstSettingKindOf(std::string_view name) {
    for (BurstMethod method : kUnitMethods)
        for (const BurstParameterInfo& info : BurstParameterTable(method))
            if (name == info.name) return KindOf(method);
    if (name == kNetworkMethodName) return BurstSettingKind::NetworkMethod;
    if (Named(IsiNParameterInfos(), name)) return BurstSettingKind::IsiN;
    if (Named(UnitsTogetherParameterInfos(), name)) return BurstSettingKind::UnitsTogether;
    if (Named(SttcParameterInfos(), name)) return BurstSettingKind::Sttc;
    return std::nullopt;
}

std::string BurstSettingNames() {
    std::string names;
    for (BurstMethod method : kUnitMethods)
        for (const BurstParameterInfo& info : BurstParameterTable(method))
            names += (names.empty() ? "" : ", ") + std::string(info.name);
    names += std::string(", ") + kNetworkMethodName;
    AppendNames(names, IsiNParameterInfos());
    AppendNames(names, UnitsTogetherParameterInfos());
    AppendNames(names, SttcParameterInfos());
    return names;
}

std::string SetBurstSetting(BurstSettings& settings, std::string_view name,
                            std::string_view value) {
    const std::optional<BurstSettingKind> kind = BurstSettingKindOf(name);
    // An unknown name is refused before the value is read, with every known name listed.
    if (!kind) return "no burst setting " + std::string(name) + " (known: " + BurstSettingNames() + ")";
    if (*kind == BurstSettingKind::NetworkMethod) {
        const std::optional<NetworkBurstMethod> method = NetworkBurstMethodNamed(value);
        if (!method)
            return std::string("the network burst methods are ") +
                   NetworkBurstMethodName(NetworkBurstMethod::IsiN) + " and " +
                   NetworkBurstMethodName(NetworkBurstMethod::UnitsTogether);
        settings.networkMethod = *method;
        return {};
    }
    // Only network_method takes a word; every other kind needs a valid number before its table
    // sees the value.
    const std::optional<double> number = TypedNumber(value);
    if (!number) return std::string(name) + " takes a number, not \"" + std::string(value) + "\"";
    switch (*kind) {
    case BurstSettingKind::IsiN:
        return SetIsiNParameter(settings.isiN, name, *number);
    case BurstSettingKind::UnitsTogether:
        return SetUnitsTogetherParameter(settings.together, name, *number);
    case BurstSettingKind::Sttc:
        return SetSttcParameter(settings.sttc, name, *number);
    default:
        break;
    }
    // The single-unit methods' tables work on the variant: each method's own parameters go
    // through it and come back, so a value refused leaves them as they were.
    BurstSettings changed = settings;
    // Only the method whose kind matches passes this test. For a LogIsi name, changed.method
    // becomes LogIsi, so unitParameters returns logIsi; the value is set on that variant and
    // written back to settings.logIsi.
    for (BurstMethod method : kUnitMethods) {
        if (KindOf(method) != *kind) continue;
        changed.method = method;
        BurstParameters parameters = changed.unitParameters();
        if (std::string why = SetBurstParameter(parameters, name, *number); !why.empty())
            return why;
        // The variant's alternative decides which field of settings takes the result.
        if (const auto* p = std::get_if<MaxIntervalParameters>(&parameters))
            settings.maxInterval = *p;
        else if (const auto* l = std::get_if<LogIsiParameters>(&parameters))
            settings.logIsi = *l;
        else
            settings.surprise = std::get<PoissonSurpriseParameters>(parameters);
    }
    return {};
}

UnitBurstRun RunUnitBursts(const std::vector<UnitTrain>& trains,
                           const BurstParameters& parameters, double recordingTime,
                           unsigned threads) {
    UnitBurstRun run;
    run.bursts = DetectAllBursts(trains, parameters, threads);
    run.statistics = ComputeBurstStatistics(trains, run.bursts, recordingTime);
    return run;
}

NetworkBurstRun RunNetworkBursts(const std::vector<UnitTrain>& trains,
                                 const std::vector<UnitBursts>& unitBursts,
                                 const BurstSettings& settings, double recordingTime,
                                 unsigned threads) {
    NetworkBurstRun run;
    // Any method other than UnitsTogether takes the ISI_N path, and only units-together reads
    // unitBursts.
    run.result = settings.networkMethod == NetworkBurstMethod::UnitsTogether
                     ? DetectUnitsBurstingTogether(trains, unitBursts, settings.together)
                     : DetectIsiNBursts(trains, settings.isiN, threads);
    // The spike total over all trains is summed here and passed to the network summary.
    std::size_t spikes = 0;
    for (const UnitTrain& train : trains)
        spikes += train.times.size();
    run.summary = SummariseNetworkBursts(run.result.bursts, recordingTime, spikes);
    return run;
}

SttcRun RunSttc(const std::vector<UnitTrain>& trains, const SttcParameters& settings,
                double recordingTime, const std::function<void(double)>& progress,
                const std::atomic<bool>* stop, unsigned threads) {
    SttcRun run;
    run.matrix = AllPairsSttc(trains, settings.dt, recordingTime, threads);
    // The surrogate step runs only when connections is set, and otherwise connections stays empty.
    // progress and stop are passed only to it, not to AllPairsSttc.
    if (settings.connections)
        run.connections =
            FunctionalConnections(trains, settings, recordingTime, progress, stop, threads);
    return run;
}

} // namespace quorvex
