#pragma once

#include "DataSet.h"

namespace quorvex {

// How a layout turns the end of its recording into a number of 5-ms population bins.
enum class PopBinRounding {
    // Whole bins only: spikes after the last whole bin fall in none (pairs files).
    WholeBins,
    // A bin the end reaches into counts as well, so every spike up to the end lies in a
    // counted bin (multicolumn files).
    CoverEnd,
};

// Sets the recording time and the population bin count of a data set whose records are all
// read. end is the time the layout says the recording ends on, 0 when the file gave none: the
// data set then keeps its placeholder recording time and has no bins.
void FinishRecording(DataSet& d, double end, PopBinRounding rounding);

} // namespace quorvex
