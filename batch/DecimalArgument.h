#pragma once

#include <optional>
#include <string_view>

namespace quorvex::batch {

// A decimal number typed on the command line, read exactly on the whole-nanosecond grid:
// the value times 10^9 as a whole number. Digits with "." or "," as decimal mark and at most
// nine decimals, no sign, no exponent: anything finer than the grid, or not a plain decimal,
// is nullopt, so that a bound given as 0.05 is exactly 50,000,000 ns and never a binary
// neighbour of it.
std::optional<long long> BillionthsOf(std::string_view text);

inline constexpr long long kBillion = 1000000000LL;

} // namespace quorvex::batch
