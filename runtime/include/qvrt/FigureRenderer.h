#pragma once

#include "qvrt/Figure.h"

#include <cstddef>

class QPainter;
class QRectF;

namespace qvrt {

struct FigureLayout;
class SvgRectRuns;

// Paints a figure with QPainter onto any device: a window, an image, an SVG or a PDF page.
// The figure's pixel size is its natural size; painting into a larger or smaller area scales
// fonts and tick lengths with it.
class FigureRenderer {
public:
    struct Options {
        // On a vector device (SVG, PDF), axes holding more drawings than this get their plot
        // area as one embedded image; 0 keeps every drawing a vector shape.
        std::size_t rasteriseAbove = 0;
        // On an SVG generator: bars drawn as stand-ins, for these to write out afterwards.
        SvgRectRuns* svgRects = nullptr;
    };
    static void paint(const Figure& figure, QPainter& painter, const QRectF& area);
    static void paint(const Figure& figure, QPainter& painter, const QRectF& area,
                      const Options& options);
    // With the layout already made for the area painted (FigureLayout::of(figure, area)):
    // the files of one figure share it.
    static void paint(const Figure& figure, const FigureLayout& layout, QPainter& painter,
                      const Options& options);
};

} // namespace qvrt
