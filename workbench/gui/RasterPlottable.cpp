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
    // On screen the spikes are lit in bands of a few pixel rows, each drawn before the next
    // is lit: an image of the whole plot area would cost as much memory as another paint
    // buffer. A scaled drawing (a chart printed larger) takes the whole area in one image, so
    // that no band edge falls between two pixels of the scaled picture.
    const bool bands = painter->transform().type() <= QTransform::TxTranslate;
    const QSize band(area.width(), bands ? std::min(area.height(), kBandHeight) : area.height());
    QImage whole;
    QImage& image = bands ? image_ : whole;
    if (image.size() != band) image = QImage(band, QImage::Format_ARGB32_Premultiplied);

    // The axes map linearly, so two probes give the whole mapping in image coordinates.
    PixelMapping xMap, yMap;
    const double x0 = keyAxis->coordToPixel(0.0), x1 = keyAxis->coordToPixel(1.0);
    xMap.offset = x0 - area.left();
    xMap.scale = x1 - x0;
    const double y0 = valueAxis->coordToPixel(0.0), y1 = valueAxis->coordToPixel(1.0);
    yMap.offset = y0 - area.top();
    yMap.scale = y1 - y0;

    const double rowSpacing = std::abs(yMap.scale);
    const int tickHalf = RasterTickHalfHeight(rowSpacing);
    if (tickHalf > 0) drawRowSeparators(painter, area);

    const QColor c = mPen.color();
    for (int top = 0; top < area.height(); top += image.height()) {
        const int height = std::min(image.height(), area.height() - top);
        RasterizeRows(rows_, xMap, yMap, image.width(), height, style_,
                      qRgba(c.red(), c.green(), c.blue(), 255),
                      reinterpret_cast<std::uint32_t*>(image.bits()),
                      static_cast<int>(image.bytesPerLine() / 4), tickHalf, top);
        painter->drawImage(QPoint(area.left(), area.top() + top), image,
                           QRect(0, 0, band.width(), height));
    }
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
