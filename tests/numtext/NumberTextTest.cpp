// The fast conversions against the C library's correctly rounded ones, over ten million
// values and more: every byte of the exchange files and every double read from them rests on
// these. QUORVEX_NUMTEXT_VALUES sets the number of random values per group (default below).

#include "numtext/DecimalScanner.h"
#include "numtext/FixedFormat.h"
#include "numtext/Real23Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quorvex::numtext {
namespace {

// Three groups of this many values and a small fourth, plus the fixed tables: just over 10^7
// values by default, each formatted and scanned.
std::size_t ValuesPerGroup() {
    if (const char* v = std::getenv("QUORVEX_NUMTEXT_VALUES")) return std::strtoull(v, nullptr, 10);
    return 3'300'000;
}

std::string Real23(double v) {
    char out[kReal23Width];
    EXPECT_EQ(PutReal23(out, v), out + kReal23Width);
    return std::string(out, kReal23Width);
}

// "%.14E" of the magnitude, rebuilt with the sign column and a four-digit exponent.
std::string ReferenceReal23(double v) {
    if (v == 0.0) return " 0.00000000000000E+0000";
    char ref[64];
    std::snprintf(ref, sizeof ref, "%.14E", std::fabs(v));
    const char* e = std::strchr(ref, 'E');
    const int exp10 = std::atoi(e + 1);
    char expected[40];
    std::snprintf(expected, sizeof expected, "%c%.16sE%c%04d", std::signbit(v) ? '-' : ' ', ref,
                  exp10 < 0 ? '-' : '+', std::abs(exp10));
    return expected;
}

// The number that fills text after its leading blank (the sign column of the fixed form),
// clamped as strtod clamps when out of range; NaN when the scan stops short of the end or
// finds no number.
double Scan(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && *first == ' ')
        ++first;
    double v = 0.0;
    const ScanResult r = ScanDecimal(first, last, v);
    return r.status != ScanStatus::NoNumber && r.end == last ? v : std::nan("");
}

bool SameDouble(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One value through both directions: formatted as the exchange files write it, then read
// back from that text and from a time-like text, each against the C library.
class RoundTrip {
public:
    void check(double v) {
        const std::string got = Real23(v);
        const std::string want = ReferenceReal23(v);
        if (got != want && failures_++ < 20) ADD_FAILURE() << "format " << want << " got " << got;
        const double back = Scan(got);
        const double backRef = std::strtod(got.c_str(), nullptr);
        if (!SameDouble(back, backRef) && failures_++ < 20)
            ADD_FAILURE() << "scan of " << got << " gave " << back << " not " << backRef;
        ++count_;
    }
    void checkText(const char* text) {
        const double got = Scan(text);
        const double want = std::strtod(text, nullptr);
        if (!SameDouble(got, want) && failures_++ < 20)
            ADD_FAILURE() << "scan of " << text << " gave " << got << " not " << want;
        ++count_;
    }
    std::size_t count() const { return count_; }

private:
    std::size_t count_ = 0;
    int failures_ = 0;
};

TEST(NumberText, Real23AndScanAgreeWithTheCLibraryOnTenMillionValues) {
    const std::size_t n = ValuesPerGroup();
    std::mt19937_64 rng(20261217);
    RoundTrip trip;

    // Powers of ten and their neighbours, over the whole range, subnormals included.
    for (int k = -324; k <= 308; ++k) {
        const double p = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, HUGE_VAL)}) {
            trip.check(v);
            trip.check(-v);
        }
    }
    for (double v : {DBL_MIN, DBL_MAX, DBL_TRUE_MIN, std::nextafter(DBL_MIN, 0.0), 0.0, -0.0})
        trip.check(v);

    // Arbitrary bit patterns: every exponent, subnormals among them.
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t bits = rng();
        if (i % 8 == 0) bits &= 0x800FFFFFFFFFFFFFull; // a subnormal
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) trip.check(v);
    }

    // Exact ties at the fifteenth digit: n = m * 5^j has sixteen digits ending in 5 and
    // m / 2^j is that decimal exactly, so "%.14E" must round it half to even.
    for (std::size_t i = 0; i < n; ++i) {
        const int j = static_cast<int>(i % 7);
        const double five = std::pow(5.0, j);
        const auto lo = static_cast<std::uint64_t>(std::ceil(1e15 / five));
        // Below 2^53, so that m is itself an exact double.
        const auto hi = std::min(static_cast<std::uint64_t>(std::floor((1e16 - 1) / five)),
                                 (std::uint64_t(1) << 53) - 2);
        std::uint64_t m = lo + rng() % (hi - lo + 1);
        if (j == 0)
            m = m / 10 * 10 + 5; // a sixteen-digit integer ending in 5
        else
            m |= 1; // odd, so m * 5^j ends in 5
        if (m * static_cast<std::uint64_t>(five) >= 10'000'000'000'000'000ull) continue;
        const double v = std::ldexp(static_cast<double>(m), -j);
        trip.check(i % 2 ? v : -v);
    }

    // Times as spike files hold them: up to 4 digits before the mark, 1 to 6 after.
    char text[64];
    std::uniform_int_distribution<int> decimals(1, 6);
    for (std::size_t i = 0; i < n; ++i) {
        const int d = decimals(rng);
        const double t = static_cast<double>(rng() % 100'000'000) / 1e4;
        std::snprintf(text, sizeof text, "%.*f", d, t);
        trip.checkText(text);
        trip.check(std::strtod(text, nullptr));
    }

    // Decimals at the midpoint of two neighbouring doubles, to 41 digits: exact ties where the
    // expansion is that short (rounded to even), else within a hair of one.
    for (std::size_t i = 0; i < n / 20; ++i) {
        double v;
        const std::uint64_t bits = (rng() % 0x7FE0000000000000ull) + 0x0010000000000000ull;
        std::memcpy(&v, &bits, sizeof v);
        const long double mid =
            (static_cast<long double>(v) + static_cast<long double>(std::nextafter(v, HUGE_VAL))) /
            2;
        std::snprintf(text, sizeof text, "%.40Le", mid);
        trip.checkText(text);
    }
    EXPECT_GE(trip.count(), 3 * n); // nothing skipped by mistake
}

TEST(NumberText, FixedFormatAgreesWithTheLibraryConversion) {
    std::mt19937_64 rng(7);
    char got[420], want[420];
    int failures = 0;
    auto check = [&](double v, int precision) {
        char* end = PutFixed(got, v, precision);
        const auto r =
            std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, precision);
        if (std::string(got, end) != std::string(want, r.ptr) && failures++ < 20)
            ADD_FAILURE() << std::string(want, r.ptr) << " got " << std::string(got, end);
    };
    // Ties at the last decimal (multiples of 1/32 and 1/2^k are exact) and their neighbours.
    for (int k = -200000; k <= 200000; ++k) {
        const double v = k / 32.0;
        for (int p : {0, 1, 2, 4})
            check(v, p);
        check(std::nextafter(v, 0.0), 4);
        check(std::nextafter(v, HUGE_VAL), 4);
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 1'000'000; ++i) {
        const double v = unit(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
        check(i % 2 ? v : -v, static_cast<int>(rng() % 9));
    }
    for (double v : {0.0, -0.0, -0.00001, 1e300, -DBL_MAX, DBL_TRUE_MIN, 0.99995, 0.00005})
        for (int p : {0, 1, 4, 20})
            check(v, p);
}

TEST(NumberText, ScannerStopsWhereTheNumberEndsAndReportsWhatItCannotRead) {
    struct Case {
        const char* text;
        ScanRules rules;
        ScanStatus status;
        std::size_t used;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"12.3\t1000", {}, ScanStatus::Ok, 4, 12.3},
        {"+.5e1x", {}, ScanStatus::Ok, 5, 5.0},
        {"1e", {}, ScanStatus::Ok, 1, 1.0},
        {"1e+", {}, ScanStatus::Ok, 1, 1.0},
        {"1.", {}, ScanStatus::Ok, 2, 1.0},
        {"0x10", {}, ScanStatus::Ok, 1, 0.0},
        {"00000000000000000000012.5", {}, ScanStatus::Ok, 25, 12.5},
        {"1,5", {}, ScanStatus::Ok, 1, 1.0},
        {"1,5", {.commaMark = true}, ScanStatus::Ok, 3, 1.5},
        {"-2,25e1", {.commaMark = true}, ScanStatus::Ok, 7, -22.5},
        {"1,5,3", {.commaMark = true}, ScanStatus::Ok, 3, 1.5},
        {"1e400", {}, ScanStatus::OutOfRange, 5, inf},
        {"-1e400", {}, ScanStatus::OutOfRange, 6, -inf},
        {"1e-400", {}, ScanStatus::OutOfRange, 6, 0.0},
        {"0.0000000000000000000000001e-399", {}, ScanStatus::OutOfRange, 32, 0.0},
        {"inf", {}, ScanStatus::NoNumber, 0, 0.0},
        {"inf", {.acceptWords = true}, ScanStatus::Ok, 3, inf},
        {"-Infinity", {.acceptWords = true}, ScanStatus::Ok, 9, -inf},
        {"+-1", {.acceptWords = true}, ScanStatus::NoNumber, 0, 0.0},
        {"-", {}, ScanStatus::NoNumber, 0, 0.0},
        {".", {}, ScanStatus::NoNumber, 0, 0.0},
        {"e5", {}, ScanStatus::NoNumber, 0, 0.0},
        {"", {}, ScanStatus::NoNumber, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0.0;
        const std::size_t length = std::strlen(c.text);
        const ScanResult r = ScanDecimal(c.text, c.text + length, v, c.rules);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(static_cast<std::size_t>(r.end - c.text), c.used);
        if (c.status != ScanStatus::NoNumber) EXPECT_EQ(v, c.value);
    }
    double nan = 0.0;
    const char* word = "nan(12)";
    ScanDecimal(word, word + 7, nan, {.acceptWords = true});
    EXPECT_TRUE(std::isnan(nan));
    // The sign of zero survives: "-0" is written back as a negative zero would be.
    double zero = 1.0;
    ScanDecimal("-0.000", "-0.000" + 6, zero);
    EXPECT_TRUE(std::signbit(zero));
}

} // namespace
} // namespace quorvex::numtext
