#pragma once

#include "ImportOutcome.h"

#include <string>

namespace quorvex {

// The layouts a spike file can be read in. A new kind of recording gets a value here and a
// reader of its own; callers that only hand a path on need not learn its name.
enum class SpikeFileLayout {
    Pairs,       // (time, electrode code) records
    Multicolumn, // one TAB-terminated column of times per unit
};

// Reads a spike file in the given layout: the layout's own reader, with its default choices.
ImportOutcome ReadSpikeFile(SpikeFileLayout layout, const std::string& path,
                            const ImportOptions& options);

} // namespace quorvex
