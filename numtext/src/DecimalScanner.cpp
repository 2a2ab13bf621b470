/*
 * Slow path of ScanDecimal, for text its inline path cannot settle. ScanDecimalFully checks the
 * sign and first character, turns comma marks into '.' in a copy, and converts with
 * std::from_chars. Out-of-range results are clamped to zero or infinity by MagnitudeAboveOne,
 * which reads the decimal magnitude.
 */
#include "numtext/DecimalScanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quorvex::numtext::detail {

namespace {

// A conversion out of range gives 0 or an infinity, never anything between; which one
// follows from the decimal magnitude, so no locale-bound strtod is needed to clamp.
bool MagnitudeAboveOne(const char* p, const char* last) {
    // The range ends where from_chars stopped, so the text is a number it accepted. Example
    // "0.0001e-400": magnitude 0, then -1, -2, -3 for the fraction's zeros, plus exponent -400,
    // gives -403, so the result is 0.
    if (p != last && (*p == '-' || *p == '+')) ++p;
    long magnitude = 0;
    bool nonZero = false;
    for (; p != last && IsDigit(*p); ++p) {
        if (*p != '0') nonZero = true;
        if (nonZero) ++magnitude;
    }
    if (p != last && (*p == '.' || *p == ',')) {
        for (++p; p != last && IsDigit(*p); ++p) {
            // Once a non-zero digit is seen, later fraction digits no longer change the magnitude.
            if (nonZero) break;
            if (*p != '0')
                nonZero = true;
            else
                --magnitude;
        }
        while (p != last && IsDigit(*p))
            ++p;
    }
    long exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+')) ++p;
        for (; p != last && IsDigit(*p); ++p)
            if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

} // namespace

ScanResult ScanDecimalFully(const char* first, const char* last, double& value, ScanRules rules) {
    const ScanResult none{first, ScanStatus::NoNumber};
    const char* start = first;
    // A plus sign is a sign like any other, though the library conversion takes none.
    if (start != last && *start == '+') {
        ++start;
        // "+-1" or "++1" would otherwise reach from_chars as "-1" or "+1".
        if (start != last && (*start == '+' || *start == '-')) return none;
    }
    const char* p = start;
    if (p != last && *p == '-') ++p;
    const bool mark = p != last && (*p == '.' || (rules.commaMark && *p == ','));
    // With words allowed, from_chars itself must accept or reject "inf" and "nan".
    if (!rules.acceptWords && (p == last || !(IsDigit(*p) || mark))) return none;

    const char* begin = start;
    const char* end = last;
    std::string copy;
    if (rules.commaMark && std::find(start, last, ',') != last) {
        copy.assign(start, last);
        std::replace(copy.begin(), copy.end(), ',', '.');
        begin = copy.data();
        end = begin + copy.size();
    }
    double converted = 0.0;
    const auto result = std::from_chars(begin, end, converted);
    if (result.ec == std::errc::invalid_argument) return none;
    // The copy has the same length as the text, so offsets map straight back.
    const char* stop = start + (result.ptr - begin);
    if (result.ec == std::errc::result_out_of_range) {
        // A leading '+' was skipped, so only '-' can be here.
        const bool negative = *begin == '-';
        const double magnitude =
            MagnitudeAboveOne(begin, result.ptr) ? std::numeric_limits<double>::infinity() : 0.0;
        value = negative ? -magnitude : magnitude;
        return {stop, ScanStatus::OutOfRange};
    }
    value = converted;
    return {stop, ScanStatus::Ok};
}

} // namespace quorvex::numtext::detail
