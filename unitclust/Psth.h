#pragma once

#include <span>
#include <vector>

namespace quorvex::unitclust {

// The alignment times: every fourth number of the stimulus file, from the first. The file
// holds a time and a code per record and the records come in pairs, so these are the times of
// the first record of every pair.
std::vector<double> AlignmentTimes(std::span<const double> stim);

// Bin centres 0, bin, 2 bin, ... as long as they do not pass ventana, counted on the exact
// decimal grid (TimeTicks), so 0:0.1:0.3 has four centres; the last centre is at most
// ventana. A single centre 0 when ventana is 0; none when ventana is negative, bin is below
// the grid's step (1 ns) or either is not finite.
std::vector<double> BinCentres(double bin, double ventana);
// How many centres BinCentres gives, without building them and without its limit of an
// int's worth.
double BinCentreCount(double bin, double ventana);

// Spike counts per centre of one unit. spikes are the unit's own spike times (no zero fill),
// ascending; each alignment time s opens the window s + ton < x < s + toff (both strict), and
// a spike in two windows counts in both. A spike enters at x - s - ton, its time since the
// window start, so the centres 0 .. ventana cover the window whatever ton is. Bins reach
// halfway to the neighbouring centres (a value on a halfway point goes up) and the outer bins
// are open. Every comparison is made on the exact decimal grid of the times and settings.
std::vector<double> SpikeCounts(std::span<const double> sortedSpikes, std::span<const double> st1,
                                double ton, double toff, double bin);

struct PsthSettings {
    double bin = 0.01;
    double ton = 0.0;
    double toff = 0.0;
};

struct PsthMatrix {
    int r = 0;             // bins (centres)
    int col = 0;           // units
    std::vector<double> t; // the r centres
    std::vector<double> n; // per unit: largest spike time / ventana
    // Column-major r x col: unit k's histogram is pst[k*r .. k*r + r). Read row-major, the
    // same array is the col x r matrix with one row per unit that som_kmeans takes.
    std::vector<double> pst;

    double at(int bin, int unit) const { return pst[static_cast<std::size_t>(unit) * r + bin]; }
};

// The PSTH of every unit, in counts per second: spike counts / (bin x n), n being the unit's
// largest spike time over the window length (0 for a unit without spikes). units holds each
// unit's spike times without zero fill; unsorted lists are sorted on a copy.
PsthMatrix BuildPsthMatrix(const std::vector<std::vector<double>>& units,
                           std::span<const double> st1, const PsthSettings& settings);

} // namespace quorvex::unitclust
