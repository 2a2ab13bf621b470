#include "qvrt/BarFill.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qvrt {

namespace {

// Qt fills an aliased rectangle with the pixels whose centres lie inside it. Where an edge
// falls this close to a centre (in device pixels), its fixed-point arithmetic may decide
// otherwise than exact arithmetic, and the rectangle is left to Qt.
constexpr double kCentreMargin = 1.0 / 64;

bool clearOfCentres(double edge) {
    const double f = edge - 0.5 - std::floor(edge - 0.5);
    return f >= kCentreMargin && f <= 1 - kCentreMargin;
}

// First pixel whose centre lies at or after edge, among pixels 0 to size (which stands for
// any beyond the picture).
qsizetype firstCentreFrom(double edge, qsizetype size) {
    return qsizetype(std::ceil(std::clamp(edge, -1.0, double(size) + 1.0) - 0.5));
}

} // namespace

QVector<QRectF> fillBarsDirectly(QPainter& painter, const QRectF& clip, QVector<QRectF> rects,
                                 QColor colour) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return rects;
    auto* image = static_cast<QImage*>(device);
    const QTransform t = painter.deviceTransform();
    if ((image->format() != QImage::Format_RGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied) ||
        colour.alpha() != 255 || t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0 ||
        painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !painter.hasClipping() || painter.clipBoundingRect() != clip)
        return rects;
    const qsizetype width = image->width(), height = image->height();
    // A rectangle's pixels [left, right) x [top, bottom), when no edge is near a centre.
    struct Pixels {
        qsizetype left, right, top, bottom;
    };
    const auto pixelsOf = [&](const QRectF& r) -> std::optional<Pixels> {
        const double x0 = r.left() * t.m11() + t.dx(), x1 = r.right() * t.m11() + t.dx();
        const double y0 = r.top() * t.m22() + t.dy(), y1 = r.bottom() * t.m22() + t.dy();
        if (!clearOfCentres(x0) || !clearOfCentres(x1) || !clearOfCentres(y0) ||
            !clearOfCentres(y1) || !(x0 <= x1) || !(y0 <= y1))
            return std::nullopt;
        return Pixels{firstCentreFrom(x0, width), firstCentreFrom(x1, width),
                      firstCentreFrom(y0, height), firstCentreFrom(y1, height)};
    };
    const std::optional<Pixels> within = pixelsOf(clip);
    if (!within) return rects;
    const qsizetype left = std::max<qsizetype>(0, within->left);
    const qsizetype right = std::min(width, within->right);
    const qsizetype top = std::max<qsizetype>(0, within->top);
    const qsizetype bottom = std::min(height, within->bottom);
    const quint32 pixel = colour.rgba();
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    QVector<QRectF> rest;
    for (const QRectF& r : rects) {
        const std::optional<Pixels> p = pixelsOf(r);
        if (!p) {
            rest.append(r);
            continue;
        }
        const qsizetype a = std::max(left, p->left), b = std::min(right, p->right);
        for (qsizetype y = std::max(top, p->top); y < std::min(bottom, p->bottom); ++y) {
            auto* row = reinterpret_cast<quint32*>(bits + y * stride);
            std::fill(row + a, row + std::max(a, b), pixel);
        }
    }
    return rest;
}

} // namespace qvrt
