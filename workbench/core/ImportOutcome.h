#pragma once

#include "DataSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// Where and why an import stopped. The open data set is untouched by a failed import.
struct ImportError {
    std::string file;
    std::int64_t line = 0; // 1-based line of the text at fault; 0 for the file as a whole
    std::string text;      // the start of the offending text as it stands in the file
    std::string message;   // "File not found", "Invalid numeric input", "'x' is not a valid ..."
    // One line for the user: file, line, text and message.
    std::string describe() const;
};

// Where the time column of a pairs file first goes back in time: a sign that the file was
// written in the other order, its electrode codes read as times.
struct TimeOrderBreak {
    std::int64_t line = 0; // line of the earlier time than the one before it
    double before = 0.0;
    double time = 0.0;
};

struct ImportOutcome {
    DataSet data;
    std::optional<ImportError> error;
    // Event logger lines about what the import left out or skipped: records the data model
    // could not name (unit index outside 1..kMaxUnits), units that got no code, a header line,
    // columns a channel map does not name. One summary per kind; empty when nothing was.
    std::vector<std::string> notes;
    // Pairs files: set when the times are not in ascending order (zero times aside).
    std::optional<TimeOrderBreak> timeOrderBreak;
    bool ok() const { return !error.has_value(); }
};

// Which clusters of a spike sorter's output become units, by the label the sorter or the
// curation gave them.
enum class ClusterChoice {
    LeaveOutNoise, // good, mua and unlabelled clusters
    KeepNoise,     // every cluster
    OnlyGood,      // clusters labelled good
};

struct ImportOptions {
    std::string identifier1 = "1000"; // "User Identifier 1", compared as text
    std::string identifier2 = "2000"; // "User Identifier 2" (pairs files only)
    std::string decimalPoint = ",";   // the locale's mark (any UTF-8 text), to turn codes into text
    bool timeFirst = true;            // pairs files: "Time,Electrode" order
    // The recording numbers its electrodes from 0: 1 is added to every electrode number it
    // gives, so that its electrode 0 holds five units like any other.
    bool electrodesFromZero = false;
    // A channel map (name,electrode or name,row,column) that places multicolumn columns and
    // NWB electrodes by name; empty for none.
    std::string channelMap;
    // Electrodes_X: how many electrodes a grid row holds, for maps that give rows and columns.
    int gridColumns = 10;
    ClusterChoice clusters = ClusterChoice::LeaveOutNoise; // sorter output folders
};

} // namespace quorvex
