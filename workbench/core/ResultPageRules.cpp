/*
 * Reads the three param.tvn values the results browser draws with, and places each result row on
 * the X axis. ReadDrawingParameters reports a failure through the out-parameter, naming the file
 * and the line. ResultRowX picks its formula from the routine table's X rule.
 */
#include "ResultPageRules.h"

#include "exchange/ExchangeReaders.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace quorvex {

namespace {

// Used for both the doubles and the int. from_chars rejects a leading '+', so it is stripped here,
// and any character left unread, a blank included, makes the text invalid.
template <typename T> bool ParseWhole(std::string_view text, T& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace

std::optional<DrawingParameters> ReadDrawingParameters(const std::string& path,
                                                       ResultFileError* error) {
    ParamFile file;
    try {
        file = ReadParamFile(path);
    } catch (const ExchangeFileError&) {
        *error = ResultFileError{path, 0, "File not found"};
        return std::nullopt;
    }
    auto fail = [&](int lineNumber, std::string message) {
        *error = ResultFileError{path, lineNumber, std::move(message)};
        return std::nullopt;
    };
    if (file.lines.size() < 10)
        return fail(static_cast<int>(file.lines.size()) + 1, "The file ends before line 10");
    // The browser reads these lines as the C library reads numbers: no words for infinities.
    DrawingParameters p;
    const std::string& bin = file.lines[6].text;
    const std::string& start = file.lines[7].text;
    const std::string& lag = file.lines[9].text;
    if (!ParseWhole(bin, p.bin) || !std::isfinite(p.bin))
        return fail(7, "Invalid numeric input: '" + bin + "'");
    if (!ParseWhole(start, p.start) || !std::isfinite(p.start))
        return fail(8, "Invalid numeric input: '" + start + "'");
    if (!ParseWhole(lag, p.lag)) return fail(10, "Invalid integer input: '" + lag + "'");
    // The whole-recording lag divides by the bin; the workbench never writes a zero bin, so
    // this is a file written by hand.
    if (p.bin == 0.0 && p.lag == 0) return fail(7, "The bin size is 0");
    return p;
}

double ResultRowX(Routine routine, int q, const DrawingParameters& p, double recordingTime) {
    if (RoutineAt(routine).xRule == ResultXRule::AroundLag) {
        // With L = 0, a 10 s recording and bin 0.5, lag is 20: row 20 sits at 0 and row 21 at 0.5.
        const double lag = p.lag != 0 ? p.lag : std::trunc(recordingTime / p.bin);
        return (q - lag) * p.bin;
    }
    // Row 1 sits one bin after start, not at start itself.
    return p.start + q * p.bin;
}

} // namespace quorvex
