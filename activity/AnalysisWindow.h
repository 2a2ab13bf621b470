#pragma once

#include "ActivitySettings.h"

namespace quorvex::activity {

// The analysis window in bins: bins floor(muestraon) ... floor(muestraoff), both included.
struct AnalysisWindow {
    double muestraon = 0;
    double muestraoff = 0;

    long long firstBin() const;
    long long lastBin() const;
    bool empty() const { return lastBin() < firstBin(); }
};

// The window rule: muestraon = ton / bin, or 1 when ton is 0 (echoed); muestraoff = toff / bin,
// or tiempo_max / bin when toff is 0 (echoed), and again tiempo_max / bin when toff lies beyond
// tiempo_max (echoed a second time). A bin of 0 or less, or a value that is not a number, is an
// error: no bin could then be numbered.
AnalysisWindow ChooseWindow(const ActivitySettings& s, double tiempo_max);

// A window that would start at bin 0 or below (ton between 0 and one bin, or negative) has no
// first bin to count; it is an error worded for the user when the window holds any bin at all.
void CheckWindowStart(const AnalysisWindow& window, const ActivitySettings& s);

} // namespace quorvex::activity
