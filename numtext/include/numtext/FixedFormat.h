#pragma once

namespace quorvex::numtext {

// "%.<precision>f" of a finite value at dst, independent of the locale: '-' for every value
// with the sign bit (so -0.00001 gives "-0.0000", as the library conversion writes it), the
// correctly rounded digits, '.' as the mark. Returns the end. The caller leaves room for
// 330 + precision characters; precision lies in 0..20.
char* PutFixed(char* dst, double value, int precision);

} // namespace quorvex::numtext
