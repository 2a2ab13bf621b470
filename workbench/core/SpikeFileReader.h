#pragma once

#include "ImportOutcome.h"

#include <string>

namespace quorvex {

// The layouts a spike file can be read in. A new kind of recording gets a value here and a
// reader of its own; callers that only hand a path on need not learn its name.
enum class SpikeFileLayout {
    Pairs,        // (time, electrode code) records
    Multicolumn,  // one TAB-terminated column of times per unit
    Nwb,          // NWB 2.x (HDF5): units table, electrodes table, trials
    SorterFolder, // a spike sorter's output folder: params.py and .npy arrays
    Csv,          // unit,electrode,time_s rows, as File > Export to CSV writes them
};

// The layout's name in messages: "pairs", "NWB", "sorter folder", ...
const char* LayoutName(SpikeFileLayout layout);

// Reads a spike file in the given layout: the layout's own reader, with its default choices.
ImportOutcome ReadSpikeFile(SpikeFileLayout layout, const std::string& path,
                            const ImportOptions& options);

} // namespace quorvex
