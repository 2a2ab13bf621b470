#pragma once

// Small settings records for program runs: only what a test's data needs differs from the
// workbench's starting settings, so that a run stays fast and its figures few.

#include "exchange/ExchangeFiles.h"

namespace quorvex::testing {

// The electrode array and the window the analysis looks at.
inline ParamRecord WindowParam(int elecx, int elecy, double bin, double ton, double toff) {
    ParamRecord p;
    p.elecx = elecx;
    p.elecy = elecy;
    p.bin = bin;
    p.ton = ton;
    p.toff = toff;
    return p;
}

// A classification run of a pairs data set: the plot grid, the array, the class count and the
// spikes a unit needs to be classified, the window, and how far correlograms reach.
inline ParamRecord ClassificationParam(int grafx, int grafy, int elecx, int elecy, int clases,
                                       int spikad, double bin, double ton, double toff,
                                       int lagMax = 0) {
    ParamRecord p = WindowParam(elecx, elecy, bin, ton, toff);
    p.grafx = grafx;
    p.grafy = grafy;
    p.clases = clases;
    p.spikad = spikad;
    p.lag_max = lagMax;
    p.multicolumnFlag = 0.0;
    return p;
}

} // namespace quorvex::testing
