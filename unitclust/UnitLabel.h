#pragma once

#include <cmath>

namespace quorvex::unitclust {

// The number a unit is shown by. A pairs code packs 5 x electrode + sub-unit digit and shows
// as electrode.sub-unit (23 -> 4.3); a multicolumn code is the electrode number itself.
inline double UnitLabel(double code, bool multicolumn) {
    if (multicolumn) return code;
    const double electrode = std::floor(code / 5.0);
    return electrode + (code - 5.0 * electrode) / 10.0;
}

} // namespace quorvex::unitclust
