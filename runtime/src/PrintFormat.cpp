/*
 * Turns a printf-like format and a list of arguments into text. parse splits the format once into
 * segments, each holding literal text and at most one conversion. formatValues flattens the
 * arguments: each matrix element becomes one number item in the matrix's iteration order, and each
 * string stays one whole item. It then walks the segments again and again, feeding items to
 * conversions until no items remain. Each conversion picks integer, character, real or shortest
 * text by its letter and by the value, and pad applies the width and flags.
 */
#include "qvrt/PrintFormat.h"

#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace qvrt {

namespace {

// Flags, width and precision of one conversion; an empty precision means the kind's default.
struct Conversion {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    std::size_t width = 0;
    std::optional<std::size_t> precision;
    char kind = 'd';
};

// A format split once into literal text and conversions.
struct Segment {
    std::string literal;
    std::optional<Conversion> conversion;
};

char escaped(char c) {
    switch (c) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'v':
        return '\v';
    case '\\':
        return '\\';
    default:
        return 0;
    }
}

std::vector<Segment> parse(std::string_view format) {
    // Starts with one segment so text before the first conversion has a home; each conversion
    // closes its segment and opens a new one.
    std::vector<Segment> segments(1);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Only the letters escaped knows are replaced; "\q" stays as both characters.
        if (c == '\\' && i + 1 < format.size() && escaped(format[i + 1]) != 0) {
            segments.back().literal += escaped(format[++i]);
            continue;
        }
        if (c != '%') {
            segments.back().literal += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            segments.back().literal += '%';
            ++i;
            continue;
        }
        Conversion conv;
        std::size_t j = i + 1;
        for (; j < format.size(); ++j) {
            const char f = format[j];
            if (f == '-')
                conv.leftAlign = true;
            else if (f == '+')
                conv.plusSign = true;
            else if (f == ' ')
                conv.spaceSign = true;
            else if (f == '0')
                conv.zeroPad = true;
            else if (f == '#')
                continue;
            else
                break;
        }
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            conv.width = conv.width * 10 + std::size_t(format[j++] - '0');
        if (j < format.size() && format[j] == '.') {
            std::size_t p = 0;
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                p = p * 10 + std::size_t(format[j++] - '0');
            // The cap lets fixed text of the largest double fit realText's 512-char buffer: 309
            // digits, a point and 100 decimals.
            conv.precision = std::min<std::size_t>(p, 100);
        }
        // Length modifiers of C formats carry no meaning for reals; skip them.
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'L'))
            ++j;
        // An unknown or unfinished conversion is copied as written: in "a%5z" the text "%5z" is
        // kept and scanning resumes after 'z'.
        if (j >= format.size() ||
            std::string_view("diuxXocseEfFgG").find(format[j]) == std::string_view::npos) {
            // Not a conversion: print it as it stands.
            segments.back().literal += format.substr(i, j - i + (j < format.size() ? 1 : 0));
            i = j;
            continue;
        }
        conv.kind = format[j];
        segments.back().conversion = conv;
        segments.emplace_back();
        i = j;
    }
    return segments;
}

std::string pad(std::string text, const Conversion& conv, bool numeric) {
    if (text.size() >= conv.width) return text;
    const std::size_t fill = conv.width - text.size();
    if (conv.leftAlign) return text + std::string(fill, ' ');
    if (numeric && conv.zeroPad) {
        // Zeros go after any sign: "-5" at width 5 becomes "-0005".
        const std::size_t signs =
            (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
        return text.substr(0, signs) + std::string(fill, '0') + text.substr(signs);
    }
    return std::string(fill, ' ') + text;
}

std::string signPrefix(bool negative, const Conversion& conv) {
    if (negative) return "-";
    if (conv.plusSign) return "+";
    if (conv.spaceSign) return " ";
    return "";
}

std::string nonFinite(double value, const Conversion& conv) {
    // NaN never carries a sign; zero padding is dropped so infinity pads with spaces.
    std::string text = std::isnan(value) ? "NaN" : "Inf";
    if (!std::isnan(value)) text = signPrefix(value < 0, conv) + text;
    Conversion noZeros = conv;
    noZeros.zeroPad = false;
    return pad(text, noZeros, false);
}

std::string realText(double value, const Conversion& conv, char kind) {
    if (!std::isfinite(value)) return nonFinite(value, conv);
    const int precision = int(conv.precision.value_or(6));
    std::chars_format style = std::chars_format::fixed;
    if (kind == 'e' || kind == 'E') style = std::chars_format::scientific;
    if (kind == 'g' || kind == 'G') style = std::chars_format::general;
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), style,
                      (kind == 'g' || kind == 'G') && precision == 0 ? 1 : precision);
    std::string digits(buffer, result.ptr);
    if (kind == 'E' || kind == 'G')
        for (char& c : digits)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    // Uses signbit but excludes zero, so -0.0 prints without a minus.
    return pad(signPrefix(std::signbit(value) && value != 0.0, conv) + digits, conv, true);
}

bool isWhole(double value) {
    // The bound keeps the later cast to int64 inside its range.
    return std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.2e18;
}

std::string integerText(double value, const Conversion& conv) {
    const auto whole = static_cast<std::int64_t>(value);
    const std::uint64_t magnitude =
        whole < 0 ? std::uint64_t(-(whole + 1)) + 1 : std::uint64_t(whole);
    char buffer[32];
    int base = 10;
    if (conv.kind == 'x') base = 16;
    if (conv.kind == 'o') base = 8;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::string digits(buffer, result.ptr);
    // Precision is a minimum digit count (%.3d of 7 gives "007") and then disables zero padding.
    if (conv.precision && digits.size() < *conv.precision)
        digits.insert(0, *conv.precision - digits.size(), '0');
    Conversion padding = conv;
    if (conv.precision) padding.zeroPad = false;
    return pad(signPrefix(whole < 0, conv) + digits, padding, true);
}

std::string numberText(double value, const Conversion& conv) {
    switch (conv.kind) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'o':
        // Non-whole values for integer kinds fall back to %e: %d of 2.5 gives "2.500000e+00".
        if (isWhole(value)) return integerText(value, conv);
        return realText(value, conv, 'e');
    case 'c':
        // Only whole values 0 to 255 become one character; others print as %e.
        if (isWhole(value) && value >= 0 && value < 256)
            return pad(std::string(1, char(value)), conv, false);
        return realText(value, conv, 'e');
    case 's': {
        Conversion text = conv;
        // Numbers under %s use shortest round-trip text, and precision is ignored.
        text.precision.reset();
        return pad(std::isfinite(value) ? shortestText(value) : nonFinite(value, conv), text,
                   false);
    }
    default:
        return realText(value, conv, conv.kind == 'F' ? 'f' : conv.kind);
    }
}

std::string textText(const std::string& text, const Conversion& conv) {
    // For strings, precision limits how many characters are kept before padding.
    if (conv.kind == 's' && conv.precision && *conv.precision < text.size())
        return pad(text.substr(0, *conv.precision), conv, false);
    return pad(text, conv, false);
}

} // namespace

// Shortest digits that read back as the same double; NaN and infinities are spelled out.
std::string shortestText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatValues(std::string_view format, const std::vector<PrintArg>& args) {
    const std::vector<Segment> segments = parse(format);
    bool hasConversion = false;
    for (const Segment& s : segments)
        hasConversion = hasConversion || s.conversion.has_value();

    // Flatten the data once; texts stay whole.
    struct Item {
        double number = 0.0;
        const std::string* text = nullptr;
    };
    std::vector<Item> items;
    for (const PrintArg& arg : args) {
        if (const auto* m = std::get_if<Matrix>(&arg.value()))
            for (double v : *m)
                items.push_back({v, nullptr});
        else
            items.push_back({0.0, &std::get<std::string>(arg.value())});
    }

    std::string out;
    // A format with no conversions prints its literal text once and ignores all arguments.
    if (!hasConversion) {
        for (const Segment& s : segments)
            out += s.literal;
        return out;
    }
    std::size_t next = 0;
    // With "%d, " and items 1, 2, 3 the passes yield "1, 2, 3, "; with no items, "x=%d" yields
    // "x=".
    while (true) {
        for (const Segment& s : segments) {
            out += s.literal;
            if (!s.conversion) continue;
            // Stops at the first conversion with no item left, so only the literal text up to it
            // is printed.
            if (next == items.size()) return out;
            const Item& item = items[next++];
            out += item.text ? textText(*item.text, *s.conversion)
                             : numberText(item.number, *s.conversion);
        }
        // Checked after a full pass so the last pass keeps its trailing literal text.
        if (next == items.size()) return out;
    }
}

} // namespace qvrt
