#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvex {

// One raster row: the spike times drawn at height y. The times are not copied: a raster of a
// whole recording draws straight from the data set's columns, which must outlive the row.
struct RasterRow {
    double y = 0.0;
    std::span<const double> x;
};

// Maps plot coordinates to device pixels the way the chart's axes do: pixel = offset +
// (value - lower) * scale, and a point lights the pixel its coordinate falls into.
struct PixelMapping {
    double lower = 0.0;
    double offset = 0.0;
    double scale = 1.0;
    int pixel(double value) const;
};

enum class MarkerStyle { Dot, Circle };

// Lights every pixel of a width x height ARGB32 image that holds a raster point: the image
// is cleared to transparent first, then each point lights its pixel (Dot) or a small ring
// around it (Circle). With tickHalfHeight > 0 a Dot becomes a vertical tick of
// 2 * tickHalfHeight + 1 pixels centred on its row, for rows far enough apart to show one.
// Cost is one multiply-add per spike and no allocation, so a full data set redraws at
// interactive rates without sampling points away. The image may be a band of a taller one:
// it then holds the pixel rows firstRow .. firstRow + height - 1 that yMap maps to, lit as
// they are in the whole image, and rows of spikes outside it are passed over.
void RasterizeRows(const std::vector<RasterRow>& rows, const PixelMapping& xMap,
                   const PixelMapping& yMap, int width, int height, MarkerStyle style,
                   std::uint32_t argb, std::uint32_t* pixels, int stridePixels,
                   int tickHalfHeight = 0, int firstRow = 0);

// Half the height of a spike tick for rows rowSpacing pixels apart: most of the row's
// height when there is room for a tick, 0 (a one-pixel dot) when rows are packed.
int RasterTickHalfHeight(double rowSpacing);

} // namespace quorvex
