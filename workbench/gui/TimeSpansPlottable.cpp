/*
 * Keeps a list of spans and paints each as a brush-filled rectangle with no outline. draw asks
 * pixelRect for each span's rectangle under the current axis scaling and skips any wholly outside
 * the clip area, so bars follow every zoom without the stored spans changing. The plottable never
 * takes a click and reports no data range.
 */
#include "TimeSpansPlottable.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

TimeSpansPlottable::TimeSpansPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, Shape shape)
    : QCPAbstractPlottable(keyAxis, valueAxis), shape_(shape) {
    setAntialiased(false);
    setPen(Qt::NoPen);
}

void TimeSpansPlottable::setSpans(std::vector<Span> spans) {
    spans_ = std::move(spans);
}

// -1 tells QCustomPlot the point is never on this plottable, so clicks reach whatever lies
// beneath.
double TimeSpansPlottable::selectTest(const QPointF&, bool, QVariant*) const {
    return -1;
}

QCPRange TimeSpansPlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    // With foundRange false, rescaling the axes passes this plottable over.
    foundRange = false;
    return {};
}

QCPRange TimeSpansPlottable::getValueRange(bool& foundRange, QCP::SignDomain,
                                           const QCPRange&) const {
    foundRange = false;
    return {};
}

QRectF TimeSpansPlottable::pixelRect(const Span& span) const {
    const QCPAxis* keyAxis = mKeyAxis.data();
    const QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis) return {};
    double left = keyAxis->coordToPixel(span.start);
    double right = keyAxis->coordToPixel(span.end);
    // A reversed key axis puts start on the right; swapping keeps the width positive.
    if (right < left) std::swap(left, right);
    // A pixel at the least, centred where the span is.
    if (right - left < 1.0) {
        // E.g. left 10.2, right 10.6: middle 10.4, so the span is drawn from pixel 10 to 11.
        const double middle = (left + right) / 2.0;
        left = std::floor(middle);
        right = left + 1.0;
    }
    if (shape_ == Shape::FullHeightBands) {
        const QRect area = clipRect();
        return QRectF(left, area.top(), right - left, area.height());
    }
    // Just under the row's spikes, clear of the row below: a third of a row, 2 pixels at the
    // least.
    const double rowPixels = std::abs(valueAxis->coordToPixel(1.0) - valueAxis->coordToPixel(0.0));
    const double y = valueAxis->coordToPixel(span.row);
    // E.g. rows 20 pixels apart give a gap of 2.4 and a height of 6; at 5 pixels apart the floors
    // give a gap of 1 and a height of 2.
    const double gap = std::max(1.0, rowPixels * 0.12);
    const double height = std::max(2.0, rowPixels * 0.3);
    // The axis direction picks the side of the row's line, so the bar keeps its place beside its
    // row when the axis is reversed.
    const double top = valueAxis->rangeReversed() ? y - gap - height : y + gap;
    return QRectF(left, top, right - left, height);
}

void TimeSpansPlottable::draw(QCPPainter* painter) {
    if (spans_.empty() || !mKeyAxis || !mValueAxis) return;
    const QRect area = clipRect();
    // save and restore keep this pen and brush from reaching whatever the painter draws next.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(mBrush);
    for (const Span& span : spans_) {
        const QRectF r = pixelRect(span);
        if (r.right() < area.left() || r.left() > area.right() || r.bottom() < area.top() ||
            r.top() > area.bottom())
            continue;
        painter->drawRect(r);
    }
    painter->restore();
}

void TimeSpansPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->setPen(Qt::NoPen);
    painter->setBrush(mBrush);
    // A bar shows in the legend as a 4-pixel strip across the icon's middle; a band fills the
    // whole icon.
    if (shape_ == Shape::BarsUnderRows)
        painter->drawRect(QRectF(rect.left(), rect.center().y() - 2, rect.width(), 4));
    else
        painter->drawRect(rect);
}

} // namespace quorvex
