#include "PairsLayoutCheck.h"

#include "ReaderText.h"

#include <fstream>
#include <string>

namespace quorvex {

namespace {

using namespace importtext;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "12", "12.3", "-3.1": the way electrode codes are written; a time has more decimals.
bool IsCodeText(std::string_view s) {
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < s.size() && IsDigit(s[digits]))
        ++digits;
    if (digits == 0) return false;
    s.remove_prefix(digits);
    return s.empty() || (s.size() == 2 && s[0] == '.' && s[1] >= '0' && s[1] <= '4');
}

bool IsIdentifier(std::string_view s, const ImportOptions& options) {
    double value = 0.0;
    if (!ParseDecimal(s, value)) return false;
    const std::string text = GeneralNumberText(value, options.decimalPoint);
    return text == options.identifier1 || text == options.identifier2;
}

// Splits off the next word of blank-separated text; empty at the end.
std::string_view NextWord(std::string_view& line) {
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    const std::string_view word = line.substr(start, end - start);
    line.remove_prefix(end);
    return word;
}

bool IsPairsRecord(std::string_view line, const ImportOptions& options) {
    const std::string_view time = NextWord(line);
    const std::string_view code = NextWord(line);
    if (code.empty() || !NextWord(line).empty()) return false;
    double value = 0.0;
    return ParseDecimal(time, value) && (IsCodeText(code) || IsIdentifier(code, options));
}

} // namespace

bool LooksLikePairsText(std::string_view text, const ImportOptions& options) {
    if (text.size() > kPairsCheckSampleBytes) {
        // A line cut by the sample's end is no evidence either way.
        const std::size_t lastFeed = text.rfind('\n', kPairsCheckSampleBytes - 1);
        if (lastFeed == std::string_view::npos) return false;
        text = text.substr(0, lastFeed + 1);
    }
    text = StripBom(text);
    LineCursor cursor(text);
    bool any = false;
    for (std::string_view line; cursor.next(line);) {
        if (IsWhitespaceOnly(line)) continue;
        if (!IsPairsRecord(line, options)) return false;
        any = true;
    }
    return any;
}

bool LooksLikePairsFile(const std::string& path, const ImportOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // One byte beyond the sample tells a file that ends there from one that goes on.
    std::string start(kPairsCheckSampleBytes + 1, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    return LooksLikePairsText(start, options);
}

} // namespace quorvex
