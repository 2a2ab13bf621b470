#pragma once

#include <QColor>
#include <QRectF>
#include <QVector>

class QPainter;

namespace qvrt {

// A page's bars run to some eighteen thousand rectangles, and Qt's rasteriser takes each in
// turn as a path. On a picture, opaque bars of one colour drawn without antialiasing are
// filled straight into its memory instead: the same pixels, decided as Qt decides them (those
// whose centres lie inside the bar and inside clip, the painter's clip rectangle), at a
// fraction of the cost. Returns the bars left for the painter to draw: all of them where the
// painter is not as this expects, and those with an edge too close to a pixel centre to be
// sure of Qt's decision.
QVector<QRectF> fillBarsDirectly(QPainter& painter, const QRectF& clip, QVector<QRectF> rects,
                                 QColor colour);

} // namespace qvrt
