#pragma once

#include "HistogramPages.h"
#include "UnitCurves.h"

#include "exchange/RoutineTable.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvex::unitclust {

class MilestoneTimer;

// The eleven analysis settings of param.tvn, under their line names.
struct AnalysisSettings {
    double grafx, grafy, elecx, elecy, clases, spikad, bin, ton, toff, lag_max;
    double multicolumnFlag; // "cols": 1 for a multicolumn data set, 0 for a pairs one
};

// What a classification program computes its curves from.
struct ClassificationInput {
    const AnalysisSettings& settings;
    // The units that passed the low-count filter, in file order: each unit's own spike times
    // (no zero fill), ascending.
    const std::vector<std::vector<double>>& spikes;
    // The alignment times: the stimulus onsets (first record of every pair of stim.tvn).
    const std::vector<double>& st1;
    // The latest time in spikes.tvn (every unit, before the filter) and stim.tvn: the length
    // of the recording as the workbench takes it.
    double recordingEnd;
};

// One classification program: all it adds to the shared run is its names and its curve.
struct CurveAnalysis {
    // Its row of the routine table: name, result and class files, the titles and axis
    // captions its figures share with Edit Plot Mode.
    Routine routine;
    // Echoes and checks that belong right after the settings (may be empty).
    std::function<void(const AnalysisSettings&)> afterSettings;
    // One curve per unit of the input, or a RuntimeError naming the setting at fault.
    std::function<UnitCurves(const ClassificationInput&)> curves;

    // Its name, for messages and timing ("autoclust").
    const char* program() const { return RoutineAt(routine).program; }
    // The title line of the class file and the title of the class map.
    const char* title() const { return RoutineAt(routine).classTitle; }
};

// Refuses, before anything is computed, curves of `rows` rows for `units` units whose result
// files would announce more than kMaxResultValues values (the extra row of the dimension file
// included): a program must not report a success the results browser cannot read. The
// RuntimeError says what would have been built, the settings that ask for the rows ("Maximum
// Lag 78000 and Bin size 0.001 s") and what to choose instead.
// A count of rows or bins in digits ("105000000", not "1.05e+08"), up to where a double
// still counts in ones.
std::string CountText(double count);
void CheckCurveSize(double rows, int units, const std::string& what, const std::string& settings,
                    const std::string& remedy);

// One run over the exchange directory: settings, spikes and stimuli in; the low-count
// filter; the analysis's curves; k-means from $QUORVEX_KMEANS_STARTS random starts (1 when
// unset); the result matrix, dimension and class files out; pages of curves and the class
// map drawn; the completion mark last. Any failure is thrown and leaves the mark unwritten.
void RunClassification(const CurveAnalysis& analysis, const MilestoneTimer& timer);

// The whole program: the run on the analysis run-time, figures kept until closed.
int RunClassificationProgram(const CurveAnalysis& analysis, int argc, char** argv);

} // namespace quorvex::unitclust
