#pragma once

#include "exchange/ResultFiles.h"
#include "exchange/RoutineTable.h"

#include <optional>
#include <string>

namespace quorvex {

// Where the results browser puts row q of a classification's result matrix. Its captions,
// the title of its class list and which X rule applies are the routine table's.

// Lines 7, 8 and 10 of param.tvn as the drawing rule reads them when a page is drawn.
struct DrawingParameters {
    double bin = 0.0;
    double start = 0.0;
    int lag = 0; // L; 0 means "the whole recording"
};

// Reads bin, start and L from param.tvn. A missing file, a short file or a line that holds
// no number gives the error, naming the file and the line.
std::optional<DrawingParameters> ReadDrawingParameters(const std::string& path,
                                                       ResultFileError* error);

// X of result row q (1-based). The correlograms centre their curves on lag 0: row q sits at
// (q - L) * bin, and L = 0 stands for the lag that spans the recording,
// Trunc(recordingTime / bin). The others start at `start` and step by bin.
double ResultRowX(Routine routine, int q, const DrawingParameters& p, double recordingTime);

} // namespace quorvex
