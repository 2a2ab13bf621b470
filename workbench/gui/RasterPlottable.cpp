#include "RasterPlottable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvex {

namespace {

// Rows of pixels lit at a time: a band a few hundred KB wide at most, and few enough bands that
// passing over every row of spikes once per band costs nothing next to lighting the spikes.
constexpr int kBandHeight = 64;

} // namespace

RasterPlottable::RasterPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {
    setAntialiased(false);
}

void RasterPlottable::clear() {
    rows_.clear();
    kept_.clear();
    pointCount_ = 0;
    minX_ = maxX_ = 0.0;
}

void RasterPlottable::addRow(double y, std::vector<double> xs) {
    if (xs.empty()) return;
    kept_.push_back(std::move(xs));
    addRowOf(y, kept_.back());
}

void RasterPlottable::addRowOf(double y, std::span<const double> xs) {
    if (xs.empty()) return;
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    if (pointCount_ == 0) {
        minX_ = *lo;
        maxX_ = *hi;
    } else {
        minX_ = std::min(minX_, *lo);
        maxX_ = std::max(maxX_, *hi);
    }
    pointCount_ += xs.size();
    rows_.push_back({y, xs});
}

double RasterPlottable::selectTest(const QPointF&, bool, QVariant*) const {
    return -1;
}

QCPRange RasterPlottable::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    foundRange = pointCount_ > 0;
    if (!foundRange) return {};
    QCPRange range(minX_, maxX_);
    if (inSignDomain == QCP::sdPositive && range.lower <= 0)
        range.lower = std::numeric_limits<double>::min();
    if (inSignDomain == QCP::sdNegative && range.upper >= 0)
        range.upper = -std::numeric_limits<double>::min();
    foundRange = range.lower <= range.upper;
    return range;
}

QCPRange RasterPlottable::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                        const QCPRange&) const {
    foundRange = false;
    QCPRange range;
    for (const RasterRow& row : rows_) {
        if (row.x.empty()) continue;
        if ((inSignDomain == QCP::sdPositive && row.y <= 0) ||
            (inSignDomain == QCP::sdNegative && row.y >= 0))
            continue;
        if (!foundRange) {
            range = QCPRange(row.y, row.y);
            foundRange = true;
        } else {
            range.expand(row.y);
        }
    }
    return range;
}

void RasterPlottable::draw(QCPPainter* painter) {
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || rows_.empty()) return;
    const QRect area = clipRect();
    if (area.width() <= 0 || area.height() <= 0) return;
    if (painter->modes().testFlag(QCPPainter::pmVectorized)) {
        drawVectorMarks(painter, area);
        return;
    }
    // A figure saved at twice the screen's pixels gets a raster of twice the pixels rather
    // than each screen pixel blown up: the painter's scale says how many there are.
    const QTransform& t = painter->transform();
    const double ratio = t.type() <= QTransform::TxScale ? std::max(1.0, std::abs(t.m11())) : 1.0;
    const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)),
                       static_cast<int>(std::ceil(area.height() * ratio)));
    // On screen the spikes are lit in bands of a few pixel rows, each drawn before the next
    // is lit: an image of the whole plot area would cost as much memory as another paint
    // buffer. A scaled drawing (a chart printed or exported larger) takes the whole area in
    // one image, so that no band edge falls between two pixels of the scaled picture.
    const bool bands = t.type() <= QTransform::TxTranslate;
    const QSize band(pixels.width(), bands ? std::min(pixels.height(), kBandHeight) : pixels.height());
    QImage whole;
    QImage& image = bands ? image_ : whole;
    if (image.size() != band) image = QImage(band, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);

    // The axes map linearly, so two probes give the whole mapping in image coordinates.
    PixelMapping xMap, yMap;
    const double x0 = keyAxis->coordToPixel(0.0), x1 = keyAxis->coordToPixel(1.0);
    xMap.offset = (x0 - area.left()) * ratio;
    xMap.scale = (x1 - x0) * ratio;
    const double y0 = valueAxis->coordToPixel(0.0), y1 = valueAxis->coordToPixel(1.0);
    yMap.offset = (y0 - area.top()) * ratio;
    yMap.scale = (y1 - y0) * ratio;

    const double rowSpacing = std::abs(yMap.scale);
    const int rowTick = RasterTickHalfHeight(rowSpacing);
    if (rowTick > 0) drawRowSeparators(painter, area);
    const int tickHalf =
        std::max(rowTick, static_cast<int>(std::lround(minTickHalf_ * ratio)));

    const QColor c = mPen.color();
    for (int top = 0; top < pixels.height(); top += band.height()) {
        const int height = std::min(band.height(), pixels.height() - top);
        RasterizeRows(rows_, xMap, yMap, image.width(), height, style_,
                      qRgba(c.red(), c.green(), c.blue(), 255),
                      reinterpret_cast<std::uint32_t*>(image.bits()),
                      static_cast<int>(image.bytesPerLine() / 4), tickHalf, top);
        painter->drawImage(QPointF(area.left(), area.top() + top / ratio), image,
                           QRectF(0, 0, band.width(), height));
    }
}

void RasterPlottable::drawVectorMarks(QCPPainter* painter, const QRect& area) {
    // In an SVG or PDF every spike in view is a mark of its own, also where many share a
    // screen pixel: a reader zooming into the figure finds each one, and none is sampled away.
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    const double rowSpacing =
        std::abs(valueAxis->coordToPixel(1.0) - valueAxis->coordToPixel(0.0));
    const int rowTick = RasterTickHalfHeight(rowSpacing);
    if (rowTick > 0) drawRowSeparators(painter, area);
    const int tickHalf = std::max(rowTick, minTickHalf_);
    const QRectF bounds(area);
    painter->save();
    painter->setClipRect(area);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(mPen.color(), style_ == MarkerStyle::Circle ? 1.0 : 0.8));
    // A packed row's tick is as tall as the row, so neighbouring rows stay apart.
    const double half = tickHalf > 0 ? tickHalf : std::max(0.25, rowSpacing * 0.45);
    for (const RasterRow& row : rows_) {
        const double py = valueAxis->coordToPixel(row.y);
        if (py < bounds.top() - 3 || py > bounds.bottom() + 3) continue;
        QPainterPath marks;
        for (const double x : row.x) {
            const double px = keyAxis->coordToPixel(x);
            if (px < bounds.left() || px > bounds.right() + 1) continue;
            if (style_ == MarkerStyle::Circle) {
                marks.addEllipse(QPointF(px, py), 2.0, 2.0);
            } else {
                marks.moveTo(px, py - half);
                marks.lineTo(px, py + half);
            }
        }
        if (!marks.isEmpty()) painter->drawPath(marks);
    }
    painter->restore();
}

void RasterPlottable::drawRowSeparators(QCPPainter* painter, const QRect& area) {
    // Lines half-way between rows, so each unit's ticks sit in a band of their own; only
    // the rows in view are visited.
    QCPAxis* valueAxis = mValueAxis.data();
    const QCPRange range = valueAxis->range();
    const double first = std::floor(range.lower) + 0.5;
    painter->save();
    painter->setPen(QPen(QColor(200, 200, 200), 0));
    for (double y = first; y <= range.upper; y += 1.0) {
        const double py = valueAxis->coordToPixel(y);
        painter->drawLine(QLineF(area.left(), py, area.right(), py));
    }
    painter->restore();
}

void RasterPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->setPen(mPen);
    painter->drawPoint(rect.center());
}

} // namespace quorvex
