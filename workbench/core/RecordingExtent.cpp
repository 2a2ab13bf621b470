/*
 * Turns a recording's end time into its recording time and its population bin count, with BinCount
 * guarding the conversion to int.
 */
#include "RecordingExtent.h"

#include "PopulationResponse.h"

#include <climits>
#include <cmath>

namespace quorvex {

namespace {

int BinCount(double quotient) {
    if (!(quotient > 0.0)) return 0;
    if (quotient >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(quotient);
}

} // namespace

void FinishRecording(DataSet& d, double end, PopBinRounding rounding) {
    if (end == 0.0) {
        d.RecordingTime = kPlaceholderRecordingTime;
        d.PopBinCount = 0;
        return;
    }
    d.RecordingTime = end;
    const double quotient = end / kPopulationBinSeconds;
    // With end 1.0123 s the quotient is about 202.46: WholeBins gives 202 bins and CoverEnd gives
    // 203.
    d.PopBinCount = BinCount(rounding == PopBinRounding::WholeBins ? std::trunc(quotient)
                                                                   : std::ceil(quotient));
}

} // namespace quorvex
