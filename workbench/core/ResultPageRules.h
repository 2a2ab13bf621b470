#pragma once

#include "ResultFiles.h"

#include <optional>
#include <string>

namespace quorvex {

// What the results browser shows for each classification routine: its captions, the title
// of its class list and where on the X axis row q of its result matrix belongs.

struct ResultCaptions {
    const char* title;          // the analysis, above the charts
    const char* xCaption;       // "X: Seconds", ...
    const char* yCaption;       // "Y: Counts/sec", ...
    const char* classListTitle; // the heading of Display Clusters
};

// Indices 0 to 2 are the activity programs, which write no result files.
bool HasClassificationResults(int routineIndex);
// Null for an index without classification results.
const ResultCaptions* CaptionsFor(int routineIndex);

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

// X of result row q (1-based). The correlation routines (4, 5) centre their curves on lag 0:
// row q sits at (q - L) * bin, and L = 0 stands for the lag that spans the recording,
// Trunc(recordingTime / bin). The others start at `start` and step by bin.
double ResultRowX(int routineIndex, int q, const DrawingParameters& p, double recordingTime);

} // namespace quorvex
