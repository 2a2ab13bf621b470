#pragma once

#include <cmath>

namespace quorvex {

// How a pairs file names a unit: electrode code e.s (sub-unit s = 0..4) is unit 5 e + s. The
// data model, the exchange files, the result files and every label shown to the user read
// the code back the same way. A multicolumn data set names a unit by its column number.
inline constexpr int kSubunitsPerElectrode = 5;

// Highest unit code the data model can name, in either layout.
inline constexpr int kMaxUnits = 500;

constexpr int UnitCode(int electrode, int subunit) {
    return kSubunitsPerElectrode * electrode + subunit;
}
constexpr int ElectrodeOf(int code) {
    return code / kSubunitsPerElectrode;
}
constexpr int SubunitOf(int code) {
    return code % kSubunitsPerElectrode;
}

// The number a unit is shown by: electrode.sub-unit for a pairs code (23 -> 4.3), the
// column number itself for a multicolumn one.
inline double UnitLabel(double code, bool multicolumn) {
    if (multicolumn) return code;
    const double electrode = std::floor(code / kSubunitsPerElectrode);
    return electrode + (code - kSubunitsPerElectrode * electrode) / 10.0;
}

} // namespace quorvex
