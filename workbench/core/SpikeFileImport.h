#pragma once

#include "DataSet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// Where and why an import stopped. The open data set is untouched by a failed import.
struct ImportError {
    std::string file;
    int line = 0;        // 1-based line of the text at fault; 0 when the file could not be read
    std::string text;    // the offending text as it stands in the file
    std::string message; // "File not found", "Invalid numeric input", "'x' is not a valid ..."
    // One line for the user: file, line, text and message.
    std::string describe() const;
};

struct ImportOutcome {
    DataSet data;
    std::optional<ImportError> error;
    // Event logger lines about records the data model could not name (unit index outside
    // 1..kMaxUnits), one summary per import; empty when nothing was dropped.
    std::vector<std::string> notes;
    bool ok() const { return !error.has_value(); }
};

struct ImportOptions {
    std::string identifier1 = "1000"; // "User Identifier 1", compared as text
    std::string identifier2 = "2000"; // "User Identifier 2" (pairs files only)
    char decimalPoint = ',';          // the locale's mark, used to turn codes into text
    bool timeFirst = true;            // pairs files: "Time,Electrode" order
};

// Pairs layout: whitespace-separated (time, electrode code) records, "." decimal mark.
ImportOutcome ReadPairsFile(const std::string& path, const ImportOptions& options);
// Multicolumn layout: TAB-terminated cells, header line, "." or "," decimal mark.
ImportOutcome ReadMulticolumnFile(const std::string& path, const ImportOptions& options);

// Field n (1-based) of a multicolumn line: each TAB closes the field collected so far,
// text after the last TAB is ignored, "." is turned into ",". fieldCount receives the
// number of TABs of the line. Returns an empty string for a field that does not exist.
std::string SplitField(std::string_view line, int n, int* fieldCount = nullptr);

// The general number-to-text conversion the identifiers are compared with: up to 15
// significant digits, no trailing zeros, the given decimal mark (1000 -> "1000").
std::string GeneralNumberText(double value, char decimalPoint);

} // namespace quorvex
