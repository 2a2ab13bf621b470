#pragma once

#include "qvrt/Figure.h"

class QPainter;
class QRectF;

namespace qvrt {

// Paints a figure with QPainter onto any device: a window, an image, an SVG or a PDF page.
// The figure's pixel size is its natural size; painting into a larger or smaller area scales
// fonts and tick lengths with it.
class FigureRenderer {
public:
    static void paint(const Figure& figure, QPainter& painter, const QRectF& area);
};

} // namespace qvrt
