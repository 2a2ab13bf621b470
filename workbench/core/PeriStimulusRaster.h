#pragma once

#include "exchange/StimRecord.h"

#include <span>
#include <vector>

namespace quorvex {

// The PSTH window of a run, as param.tvn gives it: a spike x counts for an onset s when
// s + ton < x < s + toff, and its row is the nearest centre ton + k bin after s.
struct PsthWindow {
    double ton = 0.0;
    double toff = 0.0;
    double bin = 0.0;
};

// The onsets the PSTH aligns on: the first record of every pair of the stimulus table, up to
// the first record at time 0 (where stim.tvn ends for every reader).
std::vector<double> PsthOnsets(const std::vector<StimRecord>& table);

struct AlignedSpike {
    int stimulus = 0;    // 0-based, in onset order: the raster row
    int row = 0;         // 0-based PSTH row
    double offset = 0.0; // seconds after the onset, from the grid values
};

// One unit's spikes around each onset, as the PSTH counts them.
struct PeriStimulusRaster {
    std::vector<double> onsets;
    std::vector<double> rowCentres; // ton + k bin: seconds after the onset, one per row
    std::vector<AlignedSpike> spikes;
    std::vector<int> counts; // per row: how many aligned spikes it holds
};

// Aligns spikes (one unit's own times, any order) on every onset. Every decision is made on
// the whole-nanosecond grid, as unitclust decides it: both window ends are outside, a spike
// exactly half way between two centres opens the later row (rows are half-open), the outer
// rows are open to the window's ends, a spike in two windows is aligned on both. The rows
// are ventana / bin + 1 centres 0, bin, ... up to ventana = toff - ton; none for a window
// that runs backwards or a bin below a nanosecond.
PeriStimulusRaster AlignOnOnsets(std::span<const double> spikes, std::span<const double> onsets,
                                 const PsthWindow& window);

} // namespace quorvex
