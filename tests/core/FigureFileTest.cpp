/*
 * Checks the pure helpers behind saving a figure: the written path and format from a chosen name
 * and filter, a PNG's pixel size, the footer's text and where the footer band lies. Each test
 * compares exact expected values, without touching the disk.
 */
#include "FigureFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvex;

// The name's own extension wins over the filter, in any case; only a name without one takes the
// filter's, and a dot in a directory such as v1.2 is no extension. No extension and no filter, an
// unknown extension or an empty name is refused.
TEST(FigureFile, TheNamesExtensionDecidesElseTheFilterAddsItsOwn) {
    struct Case {
        const char* path;
        std::optional<FigureFormat> filter;
        const char* written; // nullptr: refused
        FigureFormat format;
    } cases[] = {
        {"/tmp/a.png", FigureFormat::Pdf, "/tmp/a.png", FigureFormat::Png},
        {"/tmp/a.SVG", std::nullopt, "/tmp/a.SVG", FigureFormat::Svg},
        {"/tmp/raster.pdf", FigureFormat::Png, "/tmp/raster.pdf", FigureFormat::Pdf},
        {"/tmp/raster", FigureFormat::Svg, "/tmp/raster.svg", FigureFormat::Svg},
        {"/tmp/v1.2/raster", FigureFormat::Pdf, "/tmp/v1.2/raster.pdf", FigureFormat::Pdf},
        {"/tmp/raster", std::nullopt, nullptr, FigureFormat::Png},
        {"/tmp/raster.jpg", FigureFormat::Png, nullptr, FigureFormat::Png},
        {"", FigureFormat::Png, nullptr, FigureFormat::Png},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto target = ResolveFigureTarget(c.path, c.filter, &error);
        if (!c.written) {
            EXPECT_FALSE(target) << c.path;
            EXPECT_FALSE(error.empty()) << c.path;
            continue;
        }
        ASSERT_TRUE(target) << c.path << ": " << error;
        EXPECT_EQ(target->path, c.written);
        EXPECT_EQ(target->format, c.format) << c.path;
    }
}

TEST(FigureFile, RefusalNamesTheFileAndTheFormats) {
    std::string error;
    EXPECT_FALSE(ResolveFigureTarget("/data/fig.jpg", FigureFormat::Png, &error));
    EXPECT_NE(error.find("/data/fig.jpg"), std::string::npos) << error;
    EXPECT_NE(error.find(".jpg"), std::string::npos) << error;
    EXPECT_NE(error.find(".png, .svg or .pdf"), std::string::npos) << error;
}

TEST(FigureFile, PngIsAtLeastScaleTimesTheFigure) {
    struct Case {
        int width, height;
        double scale;
        int pw, ph;
    } cases[] = {
        {640, 480, kDefaultFigureScale, 1280, 960},
        {641, 333, 1.5, 962, 500}, // rounded up, never below scale x size
        {100, 50, 1.0, 100, 50},
        {100, 50, 8.0, 800, 400},
    };
    // Each side is the figure's side times the scale, rounded up: 641 x 1.5 = 961.5 gives 962 and
    // 333 x 1.5 = 499.5 gives 500.
    for (const Case& c : cases) {
        const auto size = FigurePixelSize(c.width, c.height, c.scale, nullptr);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.pw);
        EXPECT_EQ(size->height, c.ph);
    }
    // Scales outside 1 to 8, NaN and a zero width are refused, and the error pointer may be null.
    std::string error;
    EXPECT_FALSE(FigurePixelSize(100, 50, 0.5, &error));
    EXPECT_NE(error.find("1 to 8"), std::string::npos) << error;
    EXPECT_FALSE(FigurePixelSize(100, 50, 9.0, nullptr));
    EXPECT_FALSE(FigurePixelSize(100, 50, std::nan(""), nullptr));
    EXPECT_FALSE(FigurePixelSize(0, 50, 2.0, &error));
}

TEST(FigureFile, FooterNamesTheRecordingFileAndTheIsoDate) {
    // The base name is taken after a slash or a backslash, and month and day are padded to two
    // digits.
    EXPECT_EQ(FigureFooterText("/home/ana/plate 7/culture_pairs.txt", 2024, 3, 9),
              "culture_pairs.txt  \xE2\x80\x94  2024-03-09");
    EXPECT_EQ(FigureFooterText("C:\\data\\culture.nwb", 2025, 12, 31),
              "culture.nwb  \xE2\x80\x94  2025-12-31");
    // A sorter folder is named by the folder itself.
    EXPECT_EQ(FigureFooterText("/data/culture_sorter", 2025, 1, 2),
              "culture_sorter  \xE2\x80\x94  2025-01-02");
}

// The band starts where the 600-high content ends, is at least as tall as the third argument, and
// adds exactly its own height to the image.
TEST(FigureFile, FooterBandLiesUnderTheContent) {
    const FigureLayout l = FigureLayoutFor(800, 600, 14);
    EXPECT_EQ(l.width, 800);
    EXPECT_EQ(l.footerTop, 600);
    EXPECT_GE(l.footerHeight, 14);
    EXPECT_EQ(l.height, l.footerTop + l.footerHeight);
    EXPECT_GT(l.footerLeft, 0);
}
