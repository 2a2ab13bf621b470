#include "ExchangeFiles.h"

#include "AtomicFileWrite.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace quorvex {

namespace {

constexpr std::size_t kReal23 = 23;
constexpr std::size_t kMaxIntChars = 20; // any long long, sign included

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The 15 significant digits m (10^14 <= m < 10^15) and decimal exponent of a value whose
// 15-digit rounding can be proven cheaply: scale by a power of ten, round, and check that
// m / 10^j (exact operands, one rounding) gives the value back. Then the decimal m * 10^-j
// lies within half an ulp of the value, closer than half a step of the 15-digit grid, so
// it is the correctly rounded one. Times with a few decimals always pass.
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
    m = static_cast<std::uint64_t>(scaled + 0.5);
    if (m < 100000000000000ULL || m >= 1000000000000000ULL) return false;
    if (static_cast<double>(m) / kPow10[j] != magnitude) return false;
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

// Writes the 23 characters at dst. Values the fast route above cannot prove go through
// shortest round-trip digits, which for a normal double are exact whenever they number 15
// or fewer (same argument), padded with zeros; subnormals, spaced wider than the 15-digit
// grid, and values that need 16 or 17 digits pay for a rounded conversion.
char* PutReal23(char* dst, double value) {
    if (!std::isfinite(value)) {
        const std::string_view word = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
        std::memset(dst, ' ', kReal23);
        std::memcpy(dst + kReal23 - word.size(), word.data(), word.size());
        return dst + kReal23;
    }
    dst[0] = (value < 0.0) ? '-' : ' ';
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        std::memcpy(dst + 1, "0.00000000000000E+0000", kReal23 - 1);
        return dst + kReal23;
    }

    std::uint64_t m = 0;
    int exponent10 = 0;
    if (FifteenDigits(magnitude, m, exponent10)) {
        // Two independent 32-bit halves, two digits a step: a chain of fifteen 64-bit
        // divisions would cost more than everything else here.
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
        return dst + kReal23;
    }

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
    return dst + kReal23;
}

char* PutInt(char* dst, long long value) {
    return std::to_chars(dst, dst + kMaxIntChars, value).ptr;
}

char* PutCrLf(char* dst) {
    dst[0] = '\r';
    dst[1] = '\n';
    return dst + 2;
}

// The whole file goes out in one write, to a new file renamed over the old one: readers
// never see a file grown piecemeal, a failed write keeps the previous file whole, and a full
// data set costs one system call rather than millions of small buffered ones.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error) {
    return WriteFileAtomically(path, data, error);
}

} // namespace

void AppendReal23(std::string& out, double value) {
    const std::size_t at = out.size();
    out.resize(at + kReal23);
    PutReal23(out.data() + at, value);
}

std::string FormatReal23(double value) {
    std::string s;
    AppendReal23(s, value);
    return s;
}

bool WriteSpikesFile(const std::string& path, const std::vector<std::vector<double>>& columns,
                     std::string* error) {
    // A column is listed by the sum of its times, and counts only its non-zero cells: zero
    // is what an empty cell holds, so it is never written as a spike time.
    std::vector<std::size_t> listed;
    std::vector<std::size_t> nonZero(columns.size(), 0);
    std::size_t totalTimes = 0;
    for (std::size_t u = 1; u < columns.size(); ++u) {
        double sum = 0.0;
        std::size_t n = 0;
        for (double t : columns[u]) {
            sum += t;
            n += t != 0.0;
        }
        if (sum != 0.0) {
            listed.push_back(u);
            nonZero[u] = n;
            totalTimes += n;
        }
    }

    // Uninitialised on purpose: clearing tens of megabytes first would cost as much as the
    // formatting that overwrites them.
    const std::size_t capacity =
        kMaxIntChars + 2 + listed.size() * (2 * kMaxIntChars + 2) + totalTimes * (kReal23 + 1);
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    char* p = buffer.get();
    p = PutCrLf(PutInt(p, static_cast<long long>(listed.size())));
    for (std::size_t u : listed) {
        p = PutInt(p, static_cast<long long>(u));
        *p++ = ' ';
        p = PutInt(p, static_cast<long long>(nonZero[u]));
        *p++ = ' ';
        for (double t : columns[u]) {
            if (t == 0.0) continue;
            p = PutReal23(p, t);
            *p++ = ' ';
        }
    }
    return WriteWholeFile(
        path, std::string_view(buffer.get(), static_cast<std::size_t>(p - buffer.get())), error);
}

bool WriteStimFile(const std::string& path, const std::vector<StimRecord>& stimTable,
                   std::string* error) {
    std::string buffer;
    buffer.resize(stimTable.size() * (2 * kReal23 + 3));
    char* p = buffer.data();
    // A record with time 0 ends the table for every reader, so nothing after it is written.
    for (const StimRecord& r : stimTable) {
        if (r.Time == 0.0) break;
        p = PutReal23(p, r.Time);
        *p++ = ' ';
        p = PutCrLf(PutReal23(p, r.Code * 10.0));
    }
    buffer.resize(static_cast<std::size_t>(p - buffer.data()));
    return WriteWholeFile(path, buffer, error);
}

bool WriteParamFile(const std::string& path, const ParamRecord& params, std::string* error) {
    char buffer[12 * (kReal23 + 2)];
    char* p = buffer;
    for (int v :
         {params.grafx, params.grafy, params.elecx, params.elecy, params.clases, params.spikad})
        p = PutCrLf(PutInt(p, v));
    for (double v : {params.bin, params.ton, params.toff})
        p = PutCrLf(PutReal23(p, v));
    p = PutCrLf(PutInt(p, params.lag_max));
    p = PutCrLf(PutReal23(p, params.cols));
    // The completion mark: an analysis program overwrites exactly these last three bytes.
    p = PutCrLf(PutInt(p, 2));
    return WriteWholeFile(path, std::string_view(buffer, static_cast<std::size_t>(p - buffer)),
                          error);
}

bool WritePopSpikesFile(const std::string& path, const std::vector<int>& counts,
                        std::string* error) {
    std::string buffer;
    buffer.resize(counts.size() * (kMaxIntChars + 2));
    char* p = buffer.data();
    for (int c : counts)
        p = PutCrLf(PutInt(p, c));
    buffer.resize(static_cast<std::size_t>(p - buffer.data()));
    return WriteWholeFile(path, buffer, error);
}

} // namespace quorvex
