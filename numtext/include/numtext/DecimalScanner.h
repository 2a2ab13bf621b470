#pragma once

#include <cstdint>
#include <cstring>

namespace quorvex::numtext {

// What a reader accepts beyond [sign] digits [mark digits] [e [sign] digits].
struct ScanRules {
    bool commaMark = false;   // ',' is a decimal mark as well as '.' (multicolumn cells)
    bool acceptWords = false; // "inf", "infinity", "nan" (the analysis programs' "%f" scan)
};

enum class ScanStatus {
    Ok,
    NoNumber,   // the text does not start with a number; nothing consumed
    OutOfRange, // a number too large or too small for a double; value clamped as strtod does
};

struct ScanResult {
    const char* end; // one past the number (first when there is none)
    ScanStatus status;
};

// The number at the start of [first, last), converted to the correctly rounded double. The
// scan stops where the number ends; what follows is the caller's to judge.
//
// The decimals of every spike file and exchange file are short: at most 19 significant digits
// and a power of ten within 10^22 either way. Then the digits and the power are both exact
// doubles and one multiplication or division rounds correctly, so these never leave the
// inline path below. Everything else (long mantissas, far exponents, words, malformed text)
// goes to the full conversion, which gives the same result more slowly.
ScanResult ScanDecimal(const char* first, const char* last, double& value, ScanRules rules = {});

namespace detail {

inline constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

ScanResult ScanDecimalFully(const char* first, const char* last, double& value, ScanRules rules);

inline bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// Eight ASCII digits at once: the fixed real form carries fourteen decimals, and a test per
// byte costs more than the conversion itself.
inline bool LoadEightDigits(const char* p, std::uint64_t& chunk) {
    std::memcpy(&chunk, p, 8);
    return (((chunk & 0xF0F0F0F0F0F0F0F0u) |
             (((chunk + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) == 0x3333333333333333u);
}

// Little-endian byte order: the first character is the lowest byte.
inline std::uint32_t EightDigitsValue(std::uint64_t chunk) {
    chunk -= 0x3030303030303030u;
    chunk = chunk * 10 + (chunk >> 8);
    chunk = (((chunk & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
             (((chunk >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
            32;
    return static_cast<std::uint32_t>(chunk);
}

// Appends the digits at p to mantissa, counting them in digits; stops at the first non-digit.
inline const char* AddDigits(const char* p, const char* last, std::uint64_t& mantissa,
                             int& digits) {
    std::uint64_t chunk;
    while (last - p >= 8 && digits <= 11 && LoadEightDigits(p, chunk)) {
        mantissa = mantissa * 100000000u + EightDigitsValue(chunk);
        digits += 8;
        p += 8;
    }
    while (p != last && IsDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++digits;
        ++p;
    }
    return p;
}

} // namespace detail

inline ScanResult ScanDecimal(const char* first, const char* last, double& value, ScanRules rules) {
    using namespace detail;
    const char* p = first;
    bool negative = false;
    if (p != last && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // Leading zeros add nothing to the mantissa and must not use up its 19 digits.
    const char* const digitsStart = p;
    while (p != last && *p == '0')
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    p = AddDigits(p, last, mantissa, digits);
    bool seen = p != digitsStart;
    int decimals = 0;
    if (p != last && (*p == '.' || (rules.commaMark && *p == ','))) {
        const char* const fraction = ++p;
        if (digits == 0)
            while (p != last && *p == '0')
                ++p;
        p = AddDigits(p, last, mantissa, digits);
        decimals = static_cast<int>(p - fraction);
        seen = seen || p != fraction;
    }
    if (!seen || digits > 19) return ScanDecimalFully(first, last, value, rules);
    int exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q != last && (*q == '-' || *q == '+')) negativeExponent = *q++ == '-';
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) {
                if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (negativeExponent) exponent = -exponent;
            p = q;
        }
    }
    const int power = exponent - decimals;
    if (mantissa > (std::uint64_t(1) << 53) || power < -22 || power > 22) {
        if (mantissa != 0) return ScanDecimalFully(first, last, value, rules);
    }
    double v = static_cast<double>(mantissa);
    if (mantissa != 0) v = power < 0 ? v / kExactPowers[-power] : v * kExactPowers[power];
    value = negative ? -v : v;
    return {p, ScanStatus::Ok};
}

} // namespace quorvex::numtext
