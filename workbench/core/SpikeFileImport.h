#pragma once

#include "DataSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    // Event logger lines about records the data model could not name (unit index outside
    // 1..kMaxUnits), one summary per import; empty when nothing was dropped.
    std::vector<std::string> notes;
    // Pairs files: set when the times are not in ascending order (zero times aside).
    std::optional<TimeOrderBreak> timeOrderBreak;
    bool ok() const { return !error.has_value(); }
};

struct ImportOptions {
    std::string identifier1 = "1000"; // "User Identifier 1", compared as text
    std::string identifier2 = "2000"; // "User Identifier 2" (pairs files only)
    std::string decimalPoint = ",";   // the locale's mark (any UTF-8 text), to turn codes into text
    bool timeFirst = true;            // pairs files: "Time,Electrode" order
};

// Pairs layout: whitespace-separated (time, electrode code) records, "." decimal mark.
// A large file is read in several stretches at once; parts sets their number (0: one per
// core, for files large enough to gain from it). The outcome is the same whatever it is.
ImportOutcome ReadPairsFile(const std::string& path, const ImportOptions& options,
                            unsigned parts = 0);
// Multicolumn layout: TAB-terminated cells, header line, "." or "," decimal mark.
ImportOutcome ReadMulticolumnFile(const std::string& path, const ImportOptions& options);

// Field n (1-based) of a multicolumn line: each TAB closes the field collected so far,
// text after the last TAB is ignored, "." is turned into ",". fieldCount receives the
// number of TABs of the line. Returns an empty string for a field that does not exist.
std::string SplitField(std::string_view line, int n, int* fieldCount = nullptr);

// The general number-to-text conversion the identifiers are compared with: up to 15
// significant digits, no trailing zeros, the given decimal mark (1000 -> "1000").
std::string GeneralNumberText(double value, std::string_view decimalPoint);
inline std::string GeneralNumberText(double value, char decimalPoint) {
    return GeneralNumberText(value, std::string_view(&decimalPoint, 1));
}

// The start of a text at fault, as error messages quote it: a cell of megabytes must not make
// a message of megabytes.
std::string QuotedPrefix(std::string_view text);

} // namespace quorvex
