#include "RasterMask.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

// floor picks the pixel a coordinate falls into: 3.7 maps to 3, and -0.2 maps to -1.
int PixelMapping::pixel(double value) const {
    // Far outside the image under extreme zoom: clamp before the cast, which would overflow.
    const double p = std::floor(offset + (value - lower) * scale);
    // Clamping to ±1e9 keeps the int cast defined.
    return static_cast<int>(std::clamp(p, -1.0e9, 1.0e9));
}

namespace {

// Offsets of a ring of radius 2 around the point: visible, yet only a few pixels wide.
constexpr int kRing[][2] = {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 0},
                            {2, 0},   {-2, 1}, {2, 1},  {-1, 2},  {0, 2},  {1, 2}};

} // namespace

int RasterTickHalfHeight(double rowSpacing) {
    // Below 4 pixels a tick would touch its neighbours and read as a smear.
    if (!(rowSpacing >= 4.0)) return 0;
    // For example, a spacing of 10 gives 3.5, cut to 3, which is a tick 7 pixels high.
    return static_cast<int>(std::min(rowSpacing * 0.35, 1.0e6));
}

void RasterizeRows(const std::vector<RasterRow>& rows, const PixelMapping& xMap,
                   const PixelMapping& yMap, int width, int height, MarkerStyle style,
                   std::uint32_t argb, std::uint32_t* pixels, int stridePixels,
                   int tickHalfHeight, int firstRow) {
    // Only width pixels of each row are cleared; the stride may be wider.
    for (int row = 0; row < height; ++row)
        std::fill_n(pixels + static_cast<std::ptrdiff_t>(row) * stridePixels, width, 0u);
    // offset - lower * scale is folded into xBase, so each spike costs one multiply-add.
    const double xBase = xMap.offset - xMap.lower * xMap.scale;
    const double xScale = xMap.scale;
    for (const RasterRow& r : rows) {
        // Subtracting firstRow gives band rows, so a band is lit as the same rows of the whole
        // image.
        const int py = yMap.pixel(r.y) - firstRow;
        if (style == MarkerStyle::Dot && tickHalfHeight > 0) {
            // The tick is clipped to the band, so a tick that is partly outside still draws its
            // visible part.
            const int top = std::max(py - tickHalfHeight, 0);
            const int bottom = std::min(py + tickHalfHeight, height - 1);
            if (top > bottom) continue;
            for (double t : r.x) {
                const double fx = xBase + t * xScale;
                // The negated test drops NaN too. For the non-negative fx that pass, the cast
                // truncates the same as floor.
                if (!(fx >= 0.0 && fx < width)) continue;
                std::uint32_t* p =
                    pixels + static_cast<std::ptrdiff_t>(top) * stridePixels + static_cast<int>(fx);
                for (int y = top; y <= bottom; ++y, p += stridePixels)
                    *p = argb;
            }
        } else if (style == MarkerStyle::Dot) {
            if (py < 0 || py >= height) continue;
            std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(py) * stridePixels;
            for (double t : r.x) {
                const double fx = xBase + t * xScale;
                if (fx >= 0.0 && fx < width) line[static_cast<int>(fx)] = argb;
            }
        } else {
            // A ring reaches 2 pixels from its centre, so centres up to 2 pixels outside the image
            // can still light pixels.
            if (py < -2 || py >= height + 2) continue;
            for (double t : r.x) {
                const double fx = xBase + t * xScale;
                if (!(fx >= -2.0 && fx < width + 2.0)) continue;
                // floor, not the cast: fx can be negative here, and the cast would round toward
                // zero.
                const int px = static_cast<int>(std::floor(fx));
                for (const auto& d : kRing) {
                    const int qx = px + d[0], qy = py + d[1];
                    // Each ring pixel is clipped on its own.
                    if (qx >= 0 && qx < width && qy >= 0 && qy < height)
                        pixels[static_cast<std::ptrdiff_t>(qy) * stridePixels + qx] = argb;
                }
            }
        }
    }
}

} // namespace quorvex
