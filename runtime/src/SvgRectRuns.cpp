#include "qvrt/SvgRectRuns.h"

#include <QString>
#include <QTextStream>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace qvrt {

namespace {

// Stand-ins lie far outside any figure, each at its own x; the generator writes all of these
// numbers as six digits or fewer, so each appears in the file exactly as given.
constexpr double kStandInY = -987654.0;
constexpr double kFirstStandInX = -900000.0;
constexpr std::size_t kMostRuns = 99999;

// What follows every stand-in's x, and what precedes it: x="-900000" for the first.
std::string_view standInTail() {
    static const std::string tail = [] {
        std::string t = "\" y=\"";
        SvgRectRuns::appendNumber(t, kStandInY);
        return t + "\" width=\"1\" height=\"1\"";
    }();
    return tail;
}
void standInHead(std::size_t run, std::string& head) {
    head = "x=\"";
    SvgRectRuns::appendNumber(head, kFirstStandInX - double(run));
}

bool ordinary(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() >= 0 && r.height() >= 0;
}

// Whether value is exactly the seven digits d0.d1...d5 5 times ten to exponent, as a place on
// a binary grid often is (12.03125): then it lies on the tie between two sixes of digits.
// Told in whole numbers where they stay within 128 bits; otherwise not known (false).
bool onTie(double value, const char* six, int exponent) {
#if defined(__SIZEOF_INT128__)
    int binary = 0;
    const double fraction = std::frexp(value, &binary);
    const auto mantissa = static_cast<unsigned __int128>(std::ldexp(fraction, 53));
    binary -= 53; // value = mantissa * 2^binary
    const int decimal = exponent - 6; // the seventh digit's power of ten
    if (decimal > 0 || decimal < -20 || binary > 0 || binary < -80) return false;
    unsigned __int128 digits = 0;
    for (int k = 0; k < 6; ++k)
        digits = digits * 10 + unsigned(six[k] - '0');
    digits = digits * 10 + 5;
    unsigned __int128 scaled = mantissa;
    for (int k = 0; k < -decimal; ++k)
        scaled *= 10;
    return scaled == digits << -binary;
#else
    (void)value, (void)six, (void)exponent;
    return false;
#endif
}

} // namespace

void SvgRectRuns::appendNumber(std::string& out, double value) {
    // QTextStream: six significant digits, in the form "%g" picks, trailing zeros dropped, no
    // sign on a zero. The shortest digits that read back as value, cut to six, round as the
    // value itself does, save where they end in a lone 5 after the sixth: the value may then
    // lie on the tie, which QTextStream rounds away from zero, or just short of it. Where it
    // is not known to be on it, and the infinities and subnormals, whose shortest digits may
    // be fewer than six true ones, are left to QTextStream itself.
    if (value == 0) {
        out += '0';
        return;
    }
    char shortest[32];
    const auto scientific = std::isnormal(value)
                                ? std::to_chars(shortest, shortest + sizeof shortest,
                                                std::fabs(value), std::chars_format::scientific)
                                : std::to_chars_result{shortest, std::errc::value_too_large};
    char digits[8];
    int count = 0;
    int exponent = 0;
    bool exact = scientific.ec == std::errc();
    if (exact) {
        // d[.ddd]e±XX
        const char* p = shortest;
        const char* end = scientific.ptr;
        int all = 0;
        char seventh = '0';
        bool lone = true;
        for (; p != end && *p != 'e'; ++p) {
            if (*p == '.') continue;
            if (all < 6)
                digits[count++] = *p;
            else if (all == 6)
                seventh = *p;
            else if (*p != '0')
                lone = false;
            ++all;
        }
        std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
        if (all > 6) {
            if (seventh == '5' && lone && all == 7 && !onTie(std::fabs(value), digits, exponent)) {
                exact = false;
            } else if (seventh >= '5') {
                int k = count - 1;
                while (k >= 0 && digits[k] == '9')
                    digits[k--] = '0';
                if (k >= 0) {
                    ++digits[k];
                } else {
                    digits[0] = '1';
                    ++exponent;
                }
            }
        }
    }
    if (!exact) {
        QString formatted;
        QTextStream stream(&formatted);
        stream << value;
        stream.flush();
        out += formatted.toStdString();
        return;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (value < 0) out += '-';
    if (exponent < -4 || exponent >= 6) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits + 1, std::size_t(count - 1));
        }
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        out += "0.";
        out.append(std::size_t(-exponent - 1), '0');
        out.append(digits, std::size_t(count));
    } else {
        const int whole = exponent + 1;
        for (int k = 0; k < whole; ++k)
            out += k < count ? digits[k] : '0';
        if (count > whole) {
            out += '.';
            out.append(digits + whole, std::size_t(count - whole));
        }
    }
}

QRectF SvgRectRuns::standIn(QVector<QRectF> rects) {
    if (rects.isEmpty() || runs_.size() >= kMostRuns) return {};
    for (const QRectF& r : rects)
        if (!ordinary(r)) return {};
    const QRectF stand(kFirstStandInX - double(runs_.size()), kStandInY, 1.0, 1.0);
    runs_.push_back(std::move(rects));
    return stand;
}

bool SvgRectRuns::expand(const QByteArray& generated, std::string& out) const {
    const std::string_view svg(generated.constData(), std::size_t(generated.size()));
    struct Place {
        std::size_t lineStart, lineEnd;
        std::string_view prefix, suffix;
    };
    std::vector<Place> places;
    places.reserve(runs_.size());
    std::size_t rectangles = 0;
    // One pass over the file: the k-th stand-in found must be run k's, and there must be
    // as many as there are runs.
    const std::string_view tail = standInTail();
    std::string head;
    std::size_t from = 0;
    for (std::size_t at; (at = svg.find(tail, from)) != std::string_view::npos;
         from = at + tail.size()) {
        const std::size_t k = places.size();
        if (k == runs_.size()) return false;
        standInHead(k, head);
        if (at < from + head.size() || svg.substr(at - head.size(), head.size()) != head)
            return false;
        const std::size_t start = at - head.size();
        const std::size_t lineStart = start == 0 ? 0 : svg.rfind('\n', start - 1) + 1;
        const std::size_t lineEnd = svg.find('\n', at);
        if (lineEnd == std::string_view::npos || lineStart < from) return false;
        const Place place{lineStart, lineEnd, svg.substr(lineStart, start - lineStart),
                          svg.substr(at + tail.size(), lineEnd - at - tail.size())};
        // One empty element per rectangle, as the generator writes each of a run's.
        if (!place.prefix.starts_with("<rect ") ||
            place.prefix.find('>') != std::string_view::npos || place.suffix != "/>")
            return false;
        places.push_back(place);
        rectangles += std::size_t(runs_[k].size());
    }
    if (places.size() != runs_.size()) return false;
    out.clear();
    out.reserve(svg.size() + rectangles * 64);
    std::size_t copied = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const Place& place = places[k];
        out.append(svg.substr(copied, place.lineStart - copied));
        bool first = true;
        for (const QRectF& r : runs_[k]) {
            if (!first) out += '\n';
            first = false;
            out += place.prefix;
            out += "x=\"";
            appendNumber(out, r.x());
            out += "\" y=\"";
            appendNumber(out, r.y());
            out += "\" width=\"";
            appendNumber(out, r.width());
            out += "\" height=\"";
            appendNumber(out, r.height());
            out += '"';
            out += place.suffix;
        }
        copied = place.lineEnd;
    }
    out.append(svg.substr(copied));
    return true;
}

} // namespace qvrt
