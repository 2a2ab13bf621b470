#include "ExchangeFiles.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace quorvex {

namespace {

constexpr std::size_t kReal23 = 23;
constexpr std::size_t kMaxIntChars = 20; // any long long, sign included

// Writes the 23 characters at dst. For a normal double, shortest round-trip digits are
// exact whenever they number 15 or fewer: the double then lies closer to them than half a
// step of the 15-digit grid, so padding them with zeros is the correct 15-digit rounding.
// Subnormals are spaced wider than that grid, and values that need 16 or 17 digits, pay
// for a rounded conversion.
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

    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    char digits[17];
    int count = 0;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.' && count < 17)
            digits[count++] = *p;
    if (count > 15 || magnitude < DBL_MIN) {
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
        count = 0;
        for (p = buf; p < r.ptr && *p != 'e'; ++p)
            if (*p != '.')
                digits[count++] = *p;
    }
    // p is at 'e'; the exponent follows with its sign.
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);

    dst[1] = digits[0];
    dst[2] = '.';
    for (int i = 1; i < 15; ++i)
        dst[2 + i] = i < count ? digits[i] : '0';
    dst[17] = 'E';
    dst[18] = exponent < 0 ? '-' : '+';
    int e = exponent < 0 ? -exponent : exponent;
    for (int i = 22; i >= 19; --i) {
        dst[i] = static_cast<char>('0' + e % 10);
        e /= 10;
    }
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

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// The whole file goes out in one write: readers never see a file grown piecemeal, and a
// full data set costs one system call rather than millions of small buffered ones.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        SetError(error, "Cannot create " + path + ": " + std::strerror(errno));
        return false;
    }
    const std::size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (written != data.size() || !closed) {
        const int err = written != data.size() ? writeErrno : errno;
        SetError(error, "Cannot write " + path + ": " + (err ? std::strerror(err) : "I/O error"));
        return false;
    }
    return true;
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

    std::string buffer;
    buffer.resize(kMaxIntChars + 2 + listed.size() * (2 * kMaxIntChars + 2) +
                  totalTimes * (kReal23 + 1));
    char* p = buffer.data();
    p = PutCrLf(PutInt(p, static_cast<long long>(listed.size())));
    for (std::size_t u : listed) {
        p = PutInt(p, static_cast<long long>(u));
        *p++ = ' ';
        p = PutInt(p, static_cast<long long>(nonZero[u]));
        *p++ = ' ';
        for (double t : columns[u]) {
            if (t == 0.0)
                continue;
            p = PutReal23(p, t);
            *p++ = ' ';
        }
    }
    buffer.resize(static_cast<std::size_t>(p - buffer.data()));
    return WriteWholeFile(path, buffer, error);
}

bool WriteStimFile(const std::string& path, const std::vector<StimRecord>& stimTable,
                   std::string* error) {
    std::string buffer;
    buffer.resize(stimTable.size() * (2 * kReal23 + 3));
    char* p = buffer.data();
    // A record with time 0 ends the table for every reader, so nothing after it is written.
    for (const StimRecord& r : stimTable) {
        if (r.Time == 0.0)
            break;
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
    for (int v : {params.grafx, params.grafy, params.elecx, params.elecy, params.clases,
                  params.spikad})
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
