#pragma once

#include "ImportOutcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// A unit as a recording holds it, before the data model gives it a code. The readers of
// recordings that name their units in their own way (NWB, sorter folders, CSV, multicolumn
// columns placed by a channel map) collect these and leave the codes to PlaceUnits, so that
// every one of them numbers and reports alike.
struct FoundUnit {
    std::string name; // how the notes name it: "unit id 17", "cluster 4", "column 3 (ch_12A)"
    // The recording's own electrode number, which electrodes from 0 raises by 1; none when the
    // recording gives the unit no electrode.
    std::optional<std::int64_t> electrode;
    // The electrode comes from a channel map, whose numbers are places and are taken as they
    // are.
    bool electrodeFromMap = false;
    bool notInMap = false; // a channel map was given and does not name the unit's electrode
    // Set where the recording itself gives them (a CSV the workbench wrote); otherwise the
    // sub-unit is the unit's order among its electrode's units and the column its order.
    std::optional<int> subunit;
    std::optional<std::int64_t> column;
    std::vector<double> times; // in the recording's order
};

enum class UnitPlacement {
    ByElectrode, // code 5 x electrode + sub-unit, as a pairs file names units
    ByColumn,    // code = column, as a multicolumn file names them
};

// Gives every unit its code and moves its times into d, then sets what follows from the
// spikes: the mode, the unit count, the recording time and the population bins.
//
// By electrode, the sub-units of an electrode are its units in the recording's order, 0 to 4
// (1 to 4 on electrode 0, where code 0 names no unit); by column, units take columns 1, 2, ...
// in order. A unit that gets no code (a sixth unit on an electrode, an electrode above 100, no
// electrode, a name the channel map lacks, a column beyond 500) is left out and the others are
// kept: notes gets one line per reason naming those units and the spikes they held.
//
// d's stimulus table must be read already: by electrode the recording ends on the latest
// spike or stimulus, as a pairs file's; by column on the latest of the columns' last spikes,
// as a multicolumn file's.
void PlaceUnits(std::vector<FoundUnit>& units, UnitPlacement placement,
                const ImportOptions& options, DataSet& d, std::vector<std::string>& notes);

// The stimulus code a pairs file gives a record marked with this identifier (its value over
// 10, truncated: 1000 -> 100), so that stimulus events of other formats look like its marks;
// fallback for an identifier that is no number.
double IdentifierStimulusCode(const std::string& identifier, const std::string& decimalPoint,
                              double fallback);

} // namespace quorvex
