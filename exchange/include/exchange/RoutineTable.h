#pragma once

#include <span>
#include <string_view>

namespace quorvex {

// Every analysis the workbench offers, one row each: which program runs it, which files it
// leaves, what it needs before it may start and how Edit Plot Mode shows its results. Menus,
// quorvex-batch, the results browser and the programs themselves read this table; nothing
// else names a routine by number.
enum class Routine {
    Frames,              // frameactivity
    Columns,             // colactivity
    Rows,                // rowactivity
    Psth,                // unitclust
    Autocorrelation,     // autoclust
    StimulusCorrelation, // stimclust
    FrequencyHistogram,  // freqclust
    IsiHistogram,        // intervclust
    RateCurve,           // ratecurve
    RateHistogram,       // freqclust2
    PopulationResponse,  // in the workbench: spikes of all units per 5-ms bin
};

// Who computes a routine: a console program started in the exchange directory, or the
// workbench itself (and quorvex-batch, which shares its code) on the open data set.
enum class RoutineKind { Program, InWindow };

// Where result row q (1-based) of a classification's matrix lies on the X axis.
enum class ResultXRule {
    None,     // no result matrix
    FromStart, // start + q * bin
    AroundLag, // (q - L) * bin: the correlograms, centred on lag 0
};

struct RoutineInfo {
    Routine routine;
    RoutineKind kind;
    // A program's file name in the exchange directory, without extension; for an analysis
    // in the window, the name quorvex-batch knows it by.
    const char* program;
    const char* matrixFile; // result matrix of a classification, or nullptr
    const char* classFile;  // class file under Classes/, or nullptr
    // Refused before the program starts: an empty stimulus table (the program aligns on
    // the stimulus), an empty ton..toff window (the program histograms it).
    bool needsStimulus;
    bool needsWindow;
    // The classification's own title: the class file's first line and the class map's title.
    const char* classTitle;
    // Edit Plot Mode: the analysis above the charts, the axis captions, the class list heading.
    const char* browserTitle;
    const char* xCaption;
    const char* yCaption;
    const char* classListTitle;
    ResultXRule xRule;

    // Whether Edit Plot Mode browses its results.
    bool hasClassificationResults() const { return matrixFile != nullptr; }
};

std::span<const RoutineInfo> Routines();
const RoutineInfo& RoutineAt(Routine routine);
// nullptr for a name that is no routine (program or analysis in the window).
const RoutineInfo* FindRoutineByProgram(std::string_view program);
// "frameactivity, colactivity, ...": the programs, for messages that list what may be named.
std::string_view ProgramNames();
// The analyses of the window quorvex-batch can run ("population").
std::string_view InWindowNames();
// Every routine quorvex-batch can run: the programs, then the analyses in the window.
std::string_view RoutineNames();

} // namespace quorvex
