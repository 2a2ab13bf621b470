/*
 * Builds what the Bursts menu shows beyond the raw analyses. The statistics table runs the unit
 * bursts first and hands their bursts to the network run. The ISI_N line chooses its wording from
 * the settings and the network result. Two filters rebuild an STTC matrix or a list of pairs
 * without the given unit codes.
 */
#include "BurstRuns.h"

#include <algorithm>
#include <cstdio>

namespace quorvex {

BurstStatisticsTable ComputeBurstStatisticsTable(const std::vector<bursts::UnitTrain>& trains,
                                                 const BurstSettings& settings,
                                                 double recordingTime) {
    BurstStatisticsTable table;
    // This run must come first: its bursts are the input of the network run below.
    UnitBurstRun unit = RunUnitBursts(trains, settings.unitParameters(), recordingTime);
    table.rows = std::move(unit.statistics);
    // One note per unit result, in the order of unit.bursts, blank where the method gave none.
    for (const bursts::UnitBursts& ub : unit.bursts)
        table.notes.push_back(ub.note);
    table.network = RunNetworkBursts(trains, unit.bursts, settings, recordingTime).summary;
    return table;
}

std::string IsiNThresholdLine(const bursts::NetworkBurstResult& result,
                              const BurstSettings& settings) {
    if (settings.networkMethod != bursts::NetworkBurstMethod::IsiN) return {};
    char ms[64];
    // The threshold is in seconds and shown in milliseconds: 0.1 is written "100 ms".
    std::snprintf(ms, sizeof ms, "%.6g ms", result.threshold * 1000.0);
    // A positive setting wins over any note. Otherwise a note in the result takes the line, and
    // only without one is the valley named as the source.
    if (settings.isiN.threshold > 0.0)
        return std::string("ISI_N span threshold ") + ms + ", as set";
    if (!result.note.empty()) return "ISI_N: " + result.note;
    return std::string("ISI_N span threshold ") + ms + ", from the valley of the span histogram";
}

namespace {

// A linear search, run once per matrix row or per pair end.
bool Among(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

bursts::SttcMatrix SttcMatrixWithout(const bursts::SttcMatrix& matrix,
                                     const std::vector<int>& codes) {
    // The indices of the rows kept, in the matrix's own order, so the codes stay as they were
    // ordered.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < matrix.size(); ++i)
        if (!Among(codes, matrix.codes[i])) kept.push_back(i);
    bursts::SttcMatrix out;
    out.values.reserve(kept.size() * kept.size());
    for (const std::size_t i : kept) {
        out.codes.push_back(matrix.codes[i]);
        // Row-major over the kept indices: with codes {3, 5, 7} and 5 dismissed, the kept indices
        // are 0 and 2, and the values are at(0,0), at(0,2), at(2,0), at(2,2).
        for (const std::size_t j : kept)
            out.values.push_back(matrix.at(i, j));
    }
    return out;
}

std::vector<bursts::FunctionalConnection>
ConnectionsWithout(const std::vector<bursts::FunctionalConnection>& pairs,
                   const std::vector<int>& codes) {
    std::vector<bursts::FunctionalConnection> out;
    for (const bursts::FunctionalConnection& c : pairs)
        if (!Among(codes, c.codeA) && !Among(codes, c.codeB)) out.push_back(c);
    return out;
}

} // namespace quorvex
