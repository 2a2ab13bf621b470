#include "ResultPageRules.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace quorvex {

namespace {

constexpr ResultCaptions kCaptions[] = {
    {"Peristimulus Time Histogram", "X: Seconds", "Y: Counts/sec", "PSTH Classes"},
    {"Normalized Autocorrelation", "X: Seconds", "Y: Correlation Values",
     "Autocorrelation Classes"},
    {"Correlation with Stimulus", "X: Seconds", "Y: Correlation Values",
     "Crosscorrelation Classes"},
    {"Frequency Component Histogram", "X: Hz", "Y: Counts/Frequency Step",
     "Frequency histogram Classes"},
    {"ISI histogram", "X: MiliSeconds", "Y: Counts/ISI step", "ISI histogram Classes"},
    {"Rate vs Time", "X: Seconds", "Y: Counts/sec", "Rate vs Time Classes"},
    {"Rate histogram", "X: Seconds", "Y: Counts/sec", "Rate histogram Classes"},
};
constexpr int kFirstClassification = 3;
constexpr int kLastClassification = 9;

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

template <typename T> bool ParseWhole(std::string_view text, T& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace

bool HasClassificationResults(int routineIndex) {
    return routineIndex >= kFirstClassification && routineIndex <= kLastClassification;
}

const ResultCaptions* CaptionsFor(int routineIndex) {
    if (!HasClassificationResults(routineIndex)) return nullptr;
    return &kCaptions[routineIndex - kFirstClassification];
}

std::optional<DrawingParameters> ReadDrawingParameters(const std::string& path,
                                                       ResultFileError* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = ResultFileError{path, 0, "File not found"};
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::string line; lines.size() < 10 && std::getline(in, line);)
        lines.push_back(line);
    auto fail = [&](int lineNumber, std::string message) {
        *error = ResultFileError{path, lineNumber, std::move(message)};
        return std::nullopt;
    };
    if (lines.size() < 10)
        return fail(static_cast<int>(lines.size()) + 1, "The file ends before line 10");
    DrawingParameters p;
    const std::string_view bin = Trimmed(lines[6]);
    const std::string_view start = Trimmed(lines[7]);
    const std::string_view lag = Trimmed(lines[9]);
    if (!ParseWhole(bin, p.bin) || !std::isfinite(p.bin))
        return fail(7, "Invalid numeric input: '" + std::string(bin) + "'");
    if (!ParseWhole(start, p.start) || !std::isfinite(p.start))
        return fail(8, "Invalid numeric input: '" + std::string(start) + "'");
    if (!ParseWhole(lag, p.lag))
        return fail(10, "Invalid integer input: '" + std::string(lag) + "'");
    // The whole-recording lag divides by the bin; the workbench never writes a zero bin, so
    // this is a file written by hand.
    if (p.bin == 0.0 && p.lag == 0) return fail(7, "The bin size is 0");
    return p;
}

double ResultRowX(int routineIndex, int q, const DrawingParameters& p, double recordingTime) {
    if (routineIndex == 4 || routineIndex == 5) {
        const double lag = p.lag != 0 ? p.lag : std::trunc(recordingTime / p.bin);
        return (q - lag) * p.bin;
    }
    return p.start + q * p.bin;
}

} // namespace quorvex
