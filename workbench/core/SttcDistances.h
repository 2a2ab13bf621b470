#pragma once

// STTC against how far apart two units' electrodes lie on the array, in electrode pitches.
// The grid is the one the class maps use: electrodes from 0 on, `electrodesAcross` to a row
// (General Settings, Electrodes X), electrode e in row e / across, column e mod across; a
// pairs code names its electrode (code / 5). Multicolumn units name a column, not an
// electrode: they get no distance, and the note says so rather than inventing one.

#include "bursts/SpikeTimeTiling.h"
#include "bursts/SttcSurrogates.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// Distance between the electrodes of two pairs codes, in pitches; nothing when the grid has
// no column.
std::optional<double> ElectrodeDistance(int codeA, int codeB, int electrodesAcross);

struct SttcDistancePoint {
    int codeA = 0;
    int codeB = 0;
    double distance = 0.0;
    double sttc = 0.0;
    bool significant = false;
};

struct SttcDistanceMean {
    double distance = 0.0;
    double meanSttc = 0.0;
    std::size_t pairs = 0;
};

struct SttcDistancePlot {
    std::vector<SttcDistancePoint> points; // each pair once, A before B in the matrix
    std::vector<SttcDistanceMean> means;   // ascending distance
    std::string note;                      // why there are no points; empty otherwise
};

// The pairs of the matrix whose STTC is defined. connections, when given, marks the pairs
// found significant.
SttcDistancePlot SttcAgainstDistance(const bursts::SttcMatrix& matrix,
                                     const std::vector<bursts::FunctionalConnection>* connections,
                                     bool multicolumn, int electrodesAcross);

} // namespace quorvex
