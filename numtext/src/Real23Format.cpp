#include "numtext/Real23Format.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvex::numtext {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The 15 significant digits m (10^14 <= m < 10^15) and decimal exponent of a value whose
// 15-digit rounding can be settled with one multiplication. The power of ten is exact, so the
// product is the exact one rounded once: below 10^15 its ulp is at most 1/8, so it lies within
// 1/16 of the exact product, and unless its fraction lies within 1/16 of a half, the two round
// to the same integer. Ties and near-ties go to the slow path, which rounds them exactly.
inline bool FifteenDigits(double magnitude, std::uint64_t& m, int& exponent10) {
    if (!(magnitude >= 1e-8 && magnitude < 1e15)) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    int j = 14 - ((e2 * 1233) >> 12); // 1233 / 4096 ~ log10(2): within one of the truth
    if (j < 0 || j > 22) return false;
    double scaled = magnitude * kPow10[j];
    if (scaled < 1e14 && j < 22)
        scaled = magnitude * kPow10[++j];
    else if (scaled >= 1e15 && j > 0)
        scaled = magnitude * kPow10[--j];
    m = static_cast<std::uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(m); // exact: scaled < 2^50
    if (std::fabs(fraction - 0.5) <= 0.0625) return false;
    m += fraction > 0.5;
    if (m < 100000000000000ULL || m >= 1000000000000000ULL) return false;
    exponent10 = 14 - j;
    return true;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "6869707172737475767778798081828384858687888990919293949596979899";

char* PutExponent(char* dst, int exponent) {
    dst[0] = 'E';
    dst[1] = exponent < 0 ? '-' : '+';
    int e = exponent < 0 ? -exponent : exponent;
    for (int i = 5; i >= 2; --i) {
        dst[i] = static_cast<char>('0' + e % 10);
        e /= 10;
    }
    return dst + 6;
}

// Values the fast route cannot settle go through shortest round-trip digits, which for a
// normal double are exact whenever they number 15 or fewer, padded with zeros; subnormals,
// spaced wider than the 15-digit grid, and values that need 16 or 17 digits pay for a
// rounded conversion.
void PutSlowly(char* dst, double magnitude) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    char digits[17];
    int count = 0;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.' && count < 17) digits[count++] = *p;
    if (count > 15 || magnitude < DBL_MIN) {
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
        count = 0;
        for (p = buf; p < r.ptr && *p != 'e'; ++p)
            if (*p != '.') digits[count++] = *p;
    }
    // p is at 'e'; the exponent follows with its sign.
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);

    dst[1] = digits[0];
    dst[2] = '.';
    for (int i = 1; i < 15; ++i)
        dst[2 + i] = i < count ? digits[i] : '0';
    PutExponent(dst + 17, exponent);
}

} // namespace

char* PutReal23(char* dst, double value) {
    if (!std::isfinite(value)) {
        const std::string_view word = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
        std::memset(dst, ' ', kReal23Width);
        std::memcpy(dst + kReal23Width - word.size(), word.data(), word.size());
        return dst + kReal23Width;
    }
    dst[0] = (value < 0.0) ? '-' : ' ';
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        std::memcpy(dst + 1, "0.00000000000000E+0000", kReal23Width - 1);
        return dst + kReal23Width;
    }

    std::uint64_t m = 0;
    int exponent10 = 0;
    if (!FifteenDigits(magnitude, m, exponent10)) {
        PutSlowly(dst, magnitude);
        return dst + kReal23Width;
    }
    // Two independent 32-bit halves, two digits a step: a chain of fifteen 64-bit divisions
    // would cost more than everything else here.
    std::uint32_t high = static_cast<std::uint32_t>(m / 100000000); // 7 digits
    std::uint32_t low = static_cast<std::uint32_t>(m % 100000000);  // 8 digits
    for (int i = 15; i >= 9; i -= 2) {
        std::memcpy(dst + i, kDigitPairs + 2 * (low % 100), 2);
        low /= 100;
    }
    for (int i = 7; i >= 3; i -= 2) {
        std::memcpy(dst + i, kDigitPairs + 2 * (high % 100), 2);
        high /= 100;
    }
    dst[1] = static_cast<char>('0' + high);
    dst[2] = '.';
    PutExponent(dst + 17, exponent10);
    return dst + kReal23Width;
}

char* PutInteger(char* dst, long long value) {
    return std::to_chars(dst, dst + 20, value).ptr;
}

} // namespace quorvex::numtext
