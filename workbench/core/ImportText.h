#pragma once

#include "ImportOutcome.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvex {

// Field n (1-based) of a multicolumn line: each TAB closes the field collected so far,
// text after the last TAB is ignored, "." is turned into ",". fieldCount receives the
// number of TABs of the line. Returns an empty string for a field that does not exist.
std::string SplitField(std::string_view line, int n, int* fieldCount = nullptr);

// The general number-to-text conversion the identifiers are compared with: up to 15
// significant digits, no trailing zeros, the given decimal mark (1000 -> "1000").
std::string GeneralNumberText(double value, std::string_view decimalPoint);
inline std::string GeneralNumberText(double value, char decimalPoint) {
    return GeneralNumberText(value, std::string_view(&decimalPoint, 1));
}

// The start of a text at fault, as error messages quote it: a cell of megabytes must not make
// a message of megabytes.
std::string QuotedPrefix(std::string_view text);

} // namespace quorvex
