/*
 * Text helpers shared by the importers: building ImportError values and failed outcomes, loading a
 * whole file, parsing numbers that must fill their whole text, splitting lines into fields, and
 * formatting numbers and quoted text for messages. Decimal numbers go through numtext::ScanDecimal
 * via ScansWhole, which accepts a scan only if it used every character. MakeError shortens the
 * text it keeps, and describe shortens it further through QuotedPrefix.
 */
#include "ReaderText.h"

#include "exchange/FileBytes.h"
#include "numtext/DecimalScanner.h"

#include <charconv>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quorvex {

namespace importtext {

namespace {

bool ScansWhole(std::string_view text, double& value, numtext::ScanRules rules) {
    const char* last = text.data() + text.size();
    const numtext::ScanResult r = numtext::ScanDecimal(text.data(), last, value, rules);
    // end == last refuses trailing text such as "12x", and empty text is refused even when the
    // scanner reports Ok.
    return r.status == numtext::ScanStatus::Ok && r.end == last && !text.empty();
}

} // namespace

ImportError MakeError(const std::string& path, std::int64_t line, std::string_view text,
                      std::string message) {
    ImportError e;
    e.file = path;
    e.line = line;
    // Only the start is kept: the text at fault may be a line of gigabytes.
    e.text = std::string(text.substr(0, 4 * kQuotedChars));
    e.message = std::move(message);
    return e;
}

ImportOutcome Failed(ImportError error) {
    ImportOutcome out;
    out.error = std::move(error);
    return out;
}

std::optional<ImportError> ReadWholeFile(const std::string& path, FileBytes& out,
                                         FileBytes::Use use) {
    if (auto reason = out.load(path, use)) return MakeError(path, 0, {}, std::move(*reason));
    return std::nullopt;
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
    // glibc's malloc_trim(0) hands free heap memory back to the system; on other platforms nothing
    // is done.
    malloc_trim(0);
#endif
}

bool ParseDecimal(std::string_view text, double& value) {
    return ScansWhole(text, value, {});
}

bool ParseCell(std::string_view cell, double& value) {
    // Unlike ParseDecimal, cells are trimmed of blanks and may use a comma as decimal mark.
    return ScansWhole(TrimBlanks(cell), value, {.commaMark = true});
}

bool ParseWhole(std::string_view text, std::int64_t& value) {
    // std::from_chars does not take a leading '+', so one '+' is removed here. "++5" is still
    // refused, and so is "42 " because of the end check.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    const char* last = text.data() + text.size();
    // A number beyond the range of int64 gives errc::result_out_of_range and fails.
    const auto [end, error] = std::from_chars(text.data(), last, value);
    return error == std::errc() && end == last;
}

// "a, b,,c" split on ',' gives "a", "b", "", "c". An empty line gives one empty field, and a
// trailing separator gives a trailing empty field.
std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        fields.push_back(TrimBlanks(line.substr(start, at == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : at - start)));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return fields;
}

} // namespace importtext

std::string ImportError::describe() const {
    std::string s = file;
    if (line > 0) s += ", line " + std::to_string(line);
    s += ": " + message;
    // Cell messages already quote their text; headers can be long, so show their start only.
    if (!text.empty() && message.find(QuotedPrefix(text)) == std::string::npos)
        s += ": \"" + QuotedPrefix(text) + "\"";
    return s;
}

std::string QuotedPrefix(std::string_view text) {
    using importtext::kQuotedChars;
    if (text.size() <= kQuotedChars) return std::string(text);
    // Cut on a character boundary, so a UTF-8 text is not left with half a character.
    std::size_t cut = kQuotedChars;
    // UTF-8 continuation bytes have the form 10xxxxxx. Stepping back to a lead byte drops the
    // character that spans the cut.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string GeneralNumberText(double value, std::string_view decimalPoint) {
    char buf[64];
    // Precision 15 in general format turns 1000 into "1000" and 0.1 into "0.1".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    // General format writes at most one '.', so one replacement is enough.
    if (const std::size_t dot = s.find('.'); dot != std::string::npos)
        s.replace(dot, 1, decimalPoint);
    return s;
}

// For "a\tb.5\tc": n = 2 gives "b,5" and fieldCount 2, while n = 3 gives "" because "c" follows
// the last TAB.
std::string SplitField(std::string_view line, int n, int* fieldCount) {
    std::string result;
    int field = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\t') continue;
        if (field == n) {
            result.assign(line.substr(start, i - start));
            for (char& c : result)
                if (c == '.') c = ',';
        }
        ++field;
        start = i + 1;
    }
    if (fieldCount) *fieldCount = field - 1;
    return result;
}

} // namespace quorvex
