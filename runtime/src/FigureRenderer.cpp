#include "qvrt/FigureRenderer.h"

#include "qvrt/PrintFormat.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace qvrt {

namespace {

QColor toQColor(Rgb c) {
    auto clamp = [](double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); };
    return QColor::fromRgbF(float(clamp(c.red)), float(clamp(c.green)), float(clamp(c.blue)));
}

// Data coordinates to device coordinates for one axes box.
struct Mapping {
    QRectF box;
    double xLow, xHigh, yLow, yHigh;
    bool reversed;

    double px(double x) const { return box.left() + (x - xLow) / (xHigh - xLow) * box.width(); }
    double py(double y) const {
        const double f = (y - yLow) / (yHigh - yLow);
        return reversed ? box.top() + f * box.height() : box.bottom() - f * box.height();
    }
    QPointF point(double x, double y) const { return {px(x), py(y)}; }
};

QFont fontOf(double points, double scale) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Points at the 96 dpi a figure's pixel size assumes.
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0 * scale))));
    return font;
}

QString tickText(double value) {
    if (std::fabs(value) < 1e-12) value = 0.0;
    return QString::fromStdString(format("%g", value));
}

bool inside(double v, double low, double high) {
    const double tolerance = (high - low) * 1e-9;
    return v >= low - tolerance && v <= high + tolerance;
}

void paintBars(const BarSeries& bars, const Mapping& map, QPainter& painter) {
    // Bars narrower than a pixel are merged per pixel column: that is all a raster shows,
    // and it keeps pages of thousand-bar histograms fast and their vector files small.
    QVector<QRectF> wide;
    std::map<long, std::pair<double, double>> columns;
    const double base = map.py(0.0);
    for (std::size_t k = 0; k < bars.x.size(); ++k) {
        const double h = bars.heights[k];
        if (!std::isfinite(h) || !std::isfinite(bars.x[k])) continue;
        const double x0 = map.px(bars.x[k] - bars.width / 2);
        const double x1 = map.px(bars.x[k] + bars.width / 2);
        const double top = std::min(base, map.py(h));
        const double bottom = std::max(base, map.py(h));
        if (x1 - x0 >= 1.0) {
            wide.append(QRectF(QPointF(x0, top), QPointF(x1, bottom)));
            continue;
        }
        const long column = long(std::floor((x0 + x1) / 2));
        auto [it, added] = columns.try_emplace(column, top, bottom);
        if (!added) {
            it->second.first = std::min(it->second.first, top);
            it->second.second = std::max(it->second.second, bottom);
        }
    }
    for (const auto& [column, span] : columns)
        wide.append(
            QRectF(double(column), span.first, 1.0, std::max(span.second - span.first, 0.0)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(bars.colour));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRects(wide);
}

void paintPolyline(const Polyline& line, const Mapping& map, QPainter& painter, double scale) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(toQColor(line.colour), std::max(1.0, scale));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPolygonF run;
    auto flush = [&] {
        if (run.size() > 1) painter.drawPolyline(run);
        run.clear();
    };
    for (std::size_t k = 0; k < line.x.size(); ++k) {
        if (!std::isfinite(line.x[k]) || !std::isfinite(line.y[k])) {
            flush();
            continue;
        }
        run.append(map.point(line.x[k], line.y[k]));
    }
    flush();
}

void paintPolygon(const FilledPolygon& shape, const Mapping& map, QPainter& painter, double scale) {
    QPolygonF polygon;
    for (std::size_t k = 0; k < shape.x.size(); ++k)
        if (std::isfinite(shape.x[k]) && std::isfinite(shape.y[k]))
            polygon.append(map.point(shape.x[k], shape.y[k]));
    if (polygon.size() < 3) return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, std::max(0.5, 0.5 * scale)));
    painter.setBrush(toQColor(shape.colour));
    painter.drawPolygon(polygon);
}

void paintAxes(const Axes& axes, QPainter& painter, const QRectF& area, double scale) {
    const AxesPosition& p = axes.position();
    const QRectF box(area.left() + p.left * area.width(),
                     area.top() + (1.0 - p.bottom - p.height) * area.height(),
                     p.width * area.width(), p.height * area.height());
    const auto [xLow, xHigh] = axes.xlim();
    const auto [yLow, yHigh] = axes.ylim();
    const Mapping map{box, xLow, xHigh, yLow, yHigh, axes.yReversed()};
    const double tickLength = std::max(2.0, 4.0 * scale);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, toQColor(axes.color()));

    std::vector<double> xTicks, yTicks;
    for (double t : axes.xtick())
        if (inside(t, xLow, xHigh)) xTicks.push_back(t);
    for (double t : axes.ytick())
        if (inside(t, yLow, yHigh)) yTicks.push_back(t);

    if (axes.grid()) {
        QPen gridPen(QColor(0, 0, 0, 90), 1.0, Qt::DotLine);
        gridPen.setCosmetic(true);
        painter.setPen(gridPen);
        for (double t : xTicks)
            painter.drawLine(QPointF(map.px(t), box.top()), QPointF(map.px(t), box.bottom()));
        for (double t : yTicks)
            painter.drawLine(QPointF(box.left(), map.py(t)), QPointF(box.right(), map.py(t)));
    }

    // The frame and ticks lie under the drawings, so a frame line drawn at the limits shows.
    QPen framePen(Qt::black, 1.0);
    framePen.setCosmetic(true);
    painter.setPen(framePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    for (double t : xTicks) {
        const double x = map.px(t);
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x, box.bottom() - tickLength));
        painter.drawLine(QPointF(x, box.top()), QPointF(x, box.top() + tickLength));
    }
    for (double t : yTicks) {
        const double y = map.py(t);
        painter.drawLine(QPointF(box.left(), y), QPointF(box.left() + tickLength, y));
        painter.drawLine(QPointF(box.right(), y), QPointF(box.right() - tickLength, y));
    }

    painter.save();
    painter.setClipRect(box.adjusted(-1, -1, 1, 1));
    for (const Drawing& d : axes.drawings()) {
        if (const auto* bars = std::get_if<BarSeries>(&d))
            paintBars(*bars, map, painter);
        else if (const auto* line = std::get_if<Polyline>(&d))
            paintPolyline(*line, map, painter, scale);
        else
            paintPolygon(std::get<FilledPolygon>(d), map, painter, scale);
    }
    painter.restore();

    // Tick labels.
    const QFont tickFont = fontOf(axes.fontSize(), scale);
    const QFontMetricsF metrics(tickFont);
    painter.setFont(tickFont);
    painter.setPen(Qt::black);
    const double gap = 2.0 * scale;
    std::sort(xTicks.begin(), xTicks.end());
    // On narrow axes (a page of many subplots) neighbouring labels would run together into
    // one unreadable string; a label that would touch the one before it is left out.
    double lastLabelEdge = -std::numeric_limits<double>::infinity();
    for (double t : xTicks) {
        const QString text = tickText(t);
        const double w = metrics.horizontalAdvance(text);
        const double left = map.px(t) - w / 2 - 1;
        const double right = left + w + 2;
        if (left < lastLabelEdge + gap) continue;
        painter.drawText(QRectF(left, box.bottom() + gap, w + 2, metrics.height()), Qt::AlignCenter,
                         text);
        lastLabelEdge = right;
    }
    double yLabelWidth = 0.0;
    for (double t : yTicks) {
        const QString text = tickText(t);
        const double w = metrics.horizontalAdvance(text);
        yLabelWidth = std::max(yLabelWidth, w);
        painter.drawText(QRectF(box.left() - gap - w - 1, map.py(t) - metrics.height() / 2, w + 1,
                                metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // Title and axis labels.
    auto drawText = [&](const AxesText& text, const QRectF& rect, int flags, bool rotated) {
        if (text.text.empty()) return;
        painter.setFont(fontOf(text.fontSize, scale));
        painter.setPen(toQColor(text.colour));
        const QString content = QString::fromStdString(text.text);
        if (!rotated) {
            painter.drawText(rect, flags, content);
            return;
        }
        painter.save();
        painter.translate(rect.center());
        painter.rotate(-90);
        painter.drawText(QRectF(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width()),
                         flags, content);
        painter.restore();
    };
    const double titleHeight = QFontMetricsF(fontOf(axes.title().fontSize, scale)).height();
    drawText(axes.title(),
             QRectF(box.left() - box.width(), box.top() - titleHeight - gap, 3 * box.width(),
                    titleHeight),
             Qt::AlignHCenter | Qt::AlignBottom, false);
    const double xLabelHeight = QFontMetricsF(fontOf(axes.xlabel().fontSize, scale)).height();
    const double xLabelTop = box.bottom() + gap + (xTicks.empty() ? 0 : metrics.height()) + gap;
    drawText(axes.xlabel(),
             QRectF(box.left() - box.width(), xLabelTop, 3 * box.width(), xLabelHeight),
             Qt::AlignHCenter | Qt::AlignTop, false);
    const double yLabelHeight = QFontMetricsF(fontOf(axes.ylabel().fontSize, scale)).height();
    const double yLabelRight = box.left() - gap - yLabelWidth - gap;
    drawText(axes.ylabel(),
             QRectF(yLabelRight - yLabelHeight, box.top() - box.height(), yLabelHeight,
                    3 * box.height()),
             Qt::AlignHCenter | Qt::AlignBottom, true);
}

} // namespace

void FigureRenderer::paint(const Figure& figure, QPainter& painter, const QRectF& area) {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(area, toQColor(figure.color()));
    const double scale = std::min(area.width() / figure.width(), area.height() / figure.height());
    for (const auto& axes : figure.axes())
        paintAxes(*axes, painter, area, scale);
    painter.restore();
}

} // namespace qvrt
