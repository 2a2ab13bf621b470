#pragma once

#include "ImportOutcome.h"

#include <string>

namespace quorvex {

// Multicolumn layout: TAB-terminated cells, header line, "." or "," decimal mark.
ImportOutcome ReadMulticolumnFile(const std::string& path, const ImportOptions& options);

} // namespace quorvex
