#pragma once

#include <cstddef>

namespace quorvex::numtext {

// Width of the fixed real form of the exchange files.
inline constexpr std::size_t kReal23Width = 23;

// Writes the fixed 23-character real form at dst and returns dst + 23: sign blank or '-',
// d.dddddddddddddd, 'E', exponent sign and four digits; the value rounded to 15 significant
// digits as a correctly rounded "%.14E" rounds (ties to even); zero is " 0.00000000000000E+0000".
// Not-a-number and infinities are right-aligned words ("NAN", "INF", "-INF").
char* PutReal23(char* dst, double value);

// Decimal digits of value at dst; returns the end. Room for 20 characters is enough.
char* PutInteger(char* dst, long long value);

} // namespace quorvex::numtext
