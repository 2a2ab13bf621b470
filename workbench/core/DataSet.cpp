/*
 * Counts taken from a DataSet's tables, each found by a plain scan on every call with nothing
 * cached.
 */
#include "DataSet.h"

namespace quorvex {

std::size_t DataSet::UsableStimCount() const {
    std::size_t n = 0;
    // Stops at the first zero Time even when records follow it.
    while (n < StimTable.size() && StimTable[n].Time != 0.0)
        ++n;
    return n;
}

std::size_t DataSet::TotalSpikes() const {
    std::size_t n = 0;
    for (const auto& column : SpikeTimes)
        n += column.size();
    return n;
}

int DataSet::ActiveCells() const {
    int n = 0;
    // Column 0 is skipped. A unit whose first time is 0 or below is not counted, however many
    // spikes it holds.
    for (int u = 1; u <= kMaxUnits; ++u)
        if (!SpikeTimes[u].empty() && SpikeTimes[u].front() > 0.0)
            ++n;
    return n;
}

} // namespace quorvex
