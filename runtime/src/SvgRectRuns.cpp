#include "qvrt/SvgRectRuns.h"

#include <QString>
#include <QTextStream>

#include <charconv>
#include <cmath>
#include <string_view>

namespace qvrt {

namespace {

// Stand-ins lie far outside any figure, each at its own x; the generator writes all of these
// numbers as six digits or fewer, so each appears in the file exactly as given.
constexpr double kStandInY = -987654.0;
constexpr double kFirstStandInX = -900000.0;
constexpr std::size_t kMostRuns = 99999;

std::string numberText(double value) {
    std::string text;
    SvgRectRuns::appendNumber(text, value);
    return text;
}

// What follows every stand-in's x, and what precedes it.
const QByteArray& standInTail() {
    static const QByteArray tail =
        QByteArray::fromStdString("\" y=\"" + numberText(kStandInY) + "\" width=\"1\" height=\"1\"");
    return tail;
}
QByteArray standInHead(std::size_t run) {
    return QByteArray::fromStdString("x=\"" + numberText(kFirstStandInX - double(run)));
}

bool ordinary(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() >= 0 && r.height() >= 0;
}

} // namespace

void SvgRectRuns::appendNumber(std::string& out, double value) {
    // QTextStream: six significant digits, the shorter of fixed and exponent form as "%g"
    // chooses, trailing zeros dropped, no sign on a zero. It rounds a tie away from zero where
    // to_chars rounds it to even; a value whose neighbour away from zero rounds otherwise may be
    // such a tie, and is left to QTextStream itself. That is one value in millions.
    if (value == 0) {
        out += '0';
        return;
    }
    char text[32];
    char next[32];
    if (std::isfinite(value)) {
        const auto written = std::to_chars(text, text + sizeof text, value,
                                           std::chars_format::general, 6);
        const double away = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
        const auto neighbour =
            std::to_chars(next, next + sizeof next, away, std::chars_format::general, 6);
        if (written.ec == std::errc() && neighbour.ec == std::errc() &&
            std::string_view(text, std::size_t(written.ptr - text)) ==
                std::string_view(next, std::size_t(neighbour.ptr - next))) {
            out.append(text, written.ptr);
            return;
        }
    }
    QString formatted;
    QTextStream stream(&formatted);
    stream << value;
    stream.flush();
    out += formatted.toStdString();
}

QRectF SvgRectRuns::standIn(QVector<QRectF> rects) {
    if (rects.isEmpty() || runs_.size() >= kMostRuns) return {};
    for (const QRectF& r : rects)
        if (!ordinary(r)) return {};
    const QRectF stand(kFirstStandInX - double(runs_.size()), kStandInY, 1.0, 1.0);
    runs_.push_back(std::move(rects));
    return stand;
}

bool SvgRectRuns::expand(QByteArray& svg) const {
    struct Place {
        qsizetype lineStart, lineEnd;
        QByteArray prefix, suffix;
    };
    std::vector<Place> places;
    places.reserve(runs_.size());
    std::size_t rectangles = 0;
    // One pass over the file: the k-th stand-in found must be run k's, and there must be
    // as many as there are runs.
    const QByteArray& tail = standInTail();
    qsizetype from = 0;
    for (qsizetype at; (at = svg.indexOf(tail, from)) >= 0; from = at + tail.size()) {
        const std::size_t k = places.size();
        if (k == runs_.size()) return false;
        const QByteArray head = standInHead(k);
        const qsizetype start = at - head.size();
        if (start < from || svg.mid(start, head.size()) != head) return false;
        const qsizetype lineStart = svg.lastIndexOf('\n', start) + 1;
        const qsizetype lineEnd = svg.indexOf('\n', at);
        if (lineEnd < 0 || lineStart < from) return false;
        Place place{lineStart, lineEnd, svg.mid(lineStart, start - lineStart),
                    svg.mid(at + tail.size(), lineEnd - at - tail.size())};
        // One empty element per rectangle, as the generator writes each of a run's.
        if (!place.prefix.startsWith("<rect ") || place.prefix.contains('>') ||
            place.suffix != "/>")
            return false;
        places.push_back(std::move(place));
        rectangles += runs_[k].size();
    }
    if (places.size() != runs_.size()) return false;
    std::string out;
    out.reserve(std::size_t(svg.size()) + rectangles * 64);
    qsizetype copied = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const Place& place = places[k];
        out.append(svg.constData() + copied, std::size_t(place.lineStart - copied));
        const std::string prefix = place.prefix.toStdString();
        const std::string suffix = place.suffix.toStdString();
        bool first = true;
        for (const QRectF& r : runs_[k]) {
            if (!first) out += '\n';
            first = false;
            out += prefix;
            out += "x=\"";
            appendNumber(out, r.x());
            out += "\" y=\"";
            appendNumber(out, r.y());
            out += "\" width=\"";
            appendNumber(out, r.width());
            out += "\" height=\"";
            appendNumber(out, r.height());
            out += '"';
            out += suffix;
        }
        copied = place.lineEnd;
    }
    out.append(svg.constData() + copied, std::size_t(svg.size() - copied));
    svg = QByteArray(out.data(), qsizetype(out.size()));
    return true;
}

} // namespace qvrt
