#include "numtext/FixedFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quorvex::numtext {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                             1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

} // namespace

char* PutFixed(char* dst, double value, int precision) {
    // The result files hold half a million histogram values: the library's exact fixed
    // conversion costs several times what this shortcut does. value * 10^p (an exact power)
    // is rounded once; below 2^50 it lies within 1/16 of the exact product, so away from a
    // half both round to the same integer. Ties and near-ties take the exact conversion.
    const double scaled = precision <= 15 ? std::fabs(value) * kPow10[precision] : HUGE_VAL;
    if (scaled < 1e15) {
        const auto whole = static_cast<std::uint64_t>(scaled);
        const double fraction = scaled - static_cast<double>(whole);
        if (std::fabs(fraction - 0.5) > 0.0625) {
            std::uint64_t n = whole + (fraction > 0.5);
            if (std::signbit(value)) *dst++ = '-';
            const auto unit = static_cast<std::uint64_t>(kPow10[precision]);
            dst = std::to_chars(dst, dst + 20, n / unit).ptr;
            if (precision == 0) return dst;
            *dst++ = '.';
            n %= unit;
            for (int i = precision - 1; i >= 0; --i) {
                dst[i] = static_cast<char>('0' + n % 10);
                n /= 10;
            }
            return dst + precision;
        }
    }
    return std::to_chars(dst, dst + 400, value, std::chars_format::fixed, precision).ptr;
}

} // namespace quorvex::numtext
