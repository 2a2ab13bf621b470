#pragma once

#include "ImportOutcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// Where a recording's named electrodes or columns lie on the grid. The file is a small table
// of comma-separated values whose first line says which of two forms it takes:
//
//   name,electrode          the electrode number itself (as in a pairs file)
//   name,row,column         a grid place, rows and columns from 1; the electrode is the one
//                           the class map draws there: Electrodes_X x (row - 1) + column - 1
//
// A map's electrodes are places, not the recording's numbering: "electrodes numbered from 0"
// leaves them as they are.
struct ChannelMap {
    struct Entry {
        std::string name;
        std::int64_t electrode = 0;
    };
    std::string path;
    std::vector<Entry> entries; // file order

    // The electrode a recording's name is placed on. A name the map holds (letter case
    // aside) is that entry; otherwise the first word of the name (the name cut at anything
    // but letters and digits) that is an entry's name, alone or followed by letters only:
    // "ch_12A_unit_0" lies on the entry "12". Nothing for a name the map does not place.
    std::optional<std::int64_t> ElectrodeOf(std::string_view name) const;
};

// Reads a channel map; gridColumns is Electrodes_X, for maps of rows and columns (a column
// beyond it would land in the next row, and is refused). The error names the map, the line
// and the text at fault.
std::optional<ImportError> ReadChannelMap(const std::string& path, int gridColumns,
                                          ChannelMap& map);

} // namespace quorvex
