#include "RasterMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace quorvex;

TEST(RasterMask, DotsLightTheirPixelOnlyAndClearTheRest) {
    const int w = 10, h = 4;
    std::vector<std::uint32_t> pixels(w * h, 0xdeadbeef);
    // x: pixel = 2 * t; y: pixel = 3 - y (rows count downwards).
    const PixelMapping xMap{0.0, 0.0, 2.0};
    const PixelMapping yMap{0.0, 3.0, -1.0};
    const double row1[] = {0.0, 0.49, 4.99, 5.0, -0.1}, row5[] = {1.0};
    const std::vector<RasterRow> rows = {{1.0, row1}, {5.0, row5}};
    RasterizeRows(rows, xMap, yMap, w, h, MarkerStyle::Dot, 7u, pixels.data(), w);
    std::vector<std::uint32_t> expected(w * h, 0u);
    const int y = 2; // row of y = 1
    expected[y * w + 0] = 7u; // t = 0 and 0.49 share pixel 0
    expected[y * w + 9] = 7u; // t = 4.99
    EXPECT_EQ(pixels, expected); // t = 5.0, -0.1 and the row y = 5 fall outside
}

TEST(RasterMask, RowsFarOutsideTheImageAreSkippedEvenUnderExtremeZoom) {
    const int w = 4, h = 4;
    std::vector<std::uint32_t> pixels(w * h, 0u);
    const PixelMapping xMap{0.0, 0.0, 1.0};
    const PixelMapping yMap{0.0, 0.0, 1.0e12}; // a row one unit away is 1e12 pixels off
    const double one[] = {1.0}, two[] = {2.0};
    const std::vector<RasterRow> rows = {{5.0, one}, {-5.0, one}, {0.0, two}};
    RasterizeRows(rows, xMap, yMap, w, h, MarkerStyle::Circle, 9u, pixels.data(), w);
    RasterizeRows(rows, xMap, yMap, w, h, MarkerStyle::Dot, 9u, pixels.data(), w);
    std::vector<std::uint32_t> expected(w * h, 0u);
    expected[0 * w + 2] = 9u; // only the row at y = 0
    EXPECT_EQ(pixels, expected);
}

TEST(RasterMask, TicksSpanTheirRowAndClipAtTheImageEdges) {
    const int w = 6, h = 10;
    std::vector<std::uint32_t> pixels(w * h, 0xdeadbeef);
    const PixelMapping xMap{0.0, 0.0, 1.0};
    const PixelMapping yMap{0.0, 0.0, 4.0}; // rows 4 pixels apart: y = 1 at pixel 4
    const double row1[] = {2.5}, row0[] = {4.0}, row9[] = {1.0};
    const std::vector<RasterRow> rows = {{1.0, row1}, {0.0, row0}, {9.0, row9}};
    RasterizeRows(rows, xMap, yMap, w, h, MarkerStyle::Dot, 5u, pixels.data(), w, 2);
    std::vector<std::uint32_t> expected(w * h, 0u);
    for (int y = 2; y <= 6; ++y)
        expected[y * w + 2] = 5u; // the tick of row 1, pixels 4 +- 2
    for (int y = 0; y <= 2; ++y)
        expected[y * w + 4] = 5u; // row 0's tick, cut at the top edge
    EXPECT_EQ(pixels, expected); // row 9 (pixel 36) is far below the image
}

TEST(RasterMask, TickHeightFollowsTheRowSpacing) {
    const std::pair<double, int> cases[] = {
        {0.2, 0}, {1.0, 0}, {3.9, 0}, {4.0, 1}, {10.0, 3}, {100.0, 35}, {-1.0, 0}};
    for (const auto& [spacing, half] : cases)
        EXPECT_EQ(RasterTickHalfHeight(spacing), half) << spacing;
    EXPECT_EQ(RasterTickHalfHeight(std::numeric_limits<double>::quiet_NaN()), 0);
}

// Lit in bands, the image is the one lit whole, for every style: spikes of a row near a band's
// edge (a tick or a ring reaching into the next band) light both bands' share of them.
TEST(RasterMask, BandsLightWhatTheWholeImageLights) {
    const int w = 12, h = 11;
    const PixelMapping xMap{0.0, 0.5, 1.7};
    const PixelMapping yMap{0.0, 10.0, -1.5};
    const double row0[] = {0.1, 2.0, 5.5}, row3[] = {1.0, 6.2}, row6[] = {3.3, 6.9, 0.0};
    const std::vector<RasterRow> rows = {{0.0, row0}, {3.0, row3}, {6.0, row6}, {-0.4, row3}};
    struct Case {
        MarkerStyle style;
        int tickHalf;
    };
    for (const Case c : {Case{MarkerStyle::Dot, 0}, Case{MarkerStyle::Dot, 2},
                         Case{MarkerStyle::Circle, 0}}) {
        std::vector<std::uint32_t> whole(w * h, 0xdeadbeef);
        RasterizeRows(rows, xMap, yMap, w, h, c.style, 3u, whole.data(), w, c.tickHalf);
        ASSERT_NE(std::count(whole.begin(), whole.end(), 3u), 0);
        for (const int bandHeight : {1, 3, 4, 11}) {
            std::vector<std::uint32_t> banded;
            for (int top = 0; top < h; top += bandHeight) {
                const int height = std::min(bandHeight, h - top);
                std::vector<std::uint32_t> band(w * bandHeight, 0xdeadbeef);
                RasterizeRows(rows, xMap, yMap, w, height, c.style, 3u, band.data(), w,
                              c.tickHalf, top);
                banded.insert(banded.end(), band.begin(), band.begin() + w * height);
            }
            EXPECT_EQ(banded, whole) << "style " << int(c.style) << ", tick " << c.tickHalf
                                     << ", bands of " << bandHeight;
        }
    }
}
