#pragma once

#include "ImportOutcome.h"

#include <string>

namespace quorvex {

// Pairs layout: whitespace-separated (time, electrode code) records, "." decimal mark.
// A large file is read in several stretches at once; parts sets their number (0: one per
// core, for files large enough to gain from it). The outcome is the same whatever it is.
ImportOutcome ReadPairsFile(const std::string& path, const ImportOptions& options,
                            unsigned parts = 0);

} // namespace quorvex
