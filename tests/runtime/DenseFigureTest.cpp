#include "QtSupport.h"
#include "ScratchDirectory.h"

#include "qvrt/FigureExport.h"
#include "qvrt/FigureRenderer.h"
#include "qvrt/Graphics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

using namespace qvrt;
using quorvex::testing::ScratchDirectory;

namespace {

class DenseFigureTest : public FigureFixture {
protected:
    // The figure painted shape by shape with QPainter's own path rasteriser: recorded on a
    // picture (a vector device, so no shortcut is taken) and replayed onto an image.
    static QImage pathPainted(const Figure& f) {
        QPicture picture;
        {
            QPainter recorder(&picture);
            FigureRenderer::paint(f, recorder, QRectF(0, 0, f.width(), f.height()));
        }
        QImage image(f.width(), f.height(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
        return image;
    }

    struct Difference {
        int largest = 0;  // of any channel of any pixel
        double mean = 0; // over all channels of all pixels
        double worstRow = 0; // the mean over one pixel row, at the row where it is largest
    };
    // Over the whole images, or only within region (texts replayed from a picture are laid
    // out anew and may move by a pixel).
    static Difference compare(const QImage& a, const QImage& b, QRect region = {}) {
        if (region.isNull()) region = a.rect();
        Difference d;
        double total = 0;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            const double before = total;
            for (int x = region.left(); x <= region.right(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                for (const int diff : {std::abs(p.red() - q.red()),
                                       std::abs(p.green() - q.green()),
                                       std::abs(p.blue() - q.blue())}) {
                    d.largest = std::max(d.largest, diff);
                    total += diff;
                }
            }
            d.worstRow = std::max(d.worstRow, (total - before) / (3.0 * region.width()));
        }
        d.mean = total / (3.0 * region.width() * region.height());
        return d;
    }

    // A Hinton-like map: per element a yellow square and two bevel lines, rows from the top;
    // all raised, or (alternate) every other one sunken; as a fill and two plots each, or
    // (asSquares) as one bevelled square each.
    static void drawMap(Axes& axes, int rows, int cols, bool alternate = false,
                        bool asSquares = false) {
        axes.clear(true);
        axes.setHold(true);
        axes.setXLim(0.5, cols + 0.5);
        axes.setYLim(0.5, rows + 0.5);
        axes.setYReversed(true);
        axes.setColor({0.6, 0.6, 0.6});
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j) {
                const double m = 0.95 * std::fmod(0.37 * i + 0.61 * j, 1.0);
                const double x = j, y = i, h = m / 2;
                const bool raised = !alternate || (i + j) % 2 == 0;
                if (asSquares) {
                    axes.bevelledSquare(x, y, m, {m, m, 0}, raised);
                    continue;
                }
                axes.fill(Matrix{{x - h, x - h, x + h, x + h, x - h}},
                          Matrix{{y - h, y + h, y + h, y - h, y - h}}, {m, m, 0});
                axes.plot(Matrix{{x - h, x - h, x + h}}, Matrix{{y + h, y - h, y - h}},
                          raised ? 'w' : 'k');
                axes.plot(Matrix{{x + h, x + h, x - h}}, Matrix{{y - h, y + h, y + h}},
                          raised ? 'k' : 'w');
            }
    }

    ScratchDirectory dir;
};

} // namespace

TEST_F(DenseFigureTest, TheModelGivesBackEveryDrawingAsDrawnAndForgetsThemOnClear) {
    Axes& axes = figure().gca();
    axes.setHold(true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    axes.fill(Matrix{{0, 1, 1}}, Matrix{{0, 0, 1}}, {0.25, 0.5, 0.75});
    axes.plot(Matrix{{0, nan, 2}}, Matrix{{1, 1, 3}}, 'g');
    axes.bar(Matrix{{1, 3, 4}}, Matrix{{2, -1, 5}}, 'r');
    const std::vector<Drawing>& d = axes.drawings();
    ASSERT_EQ(d.size(), 3u);
    const auto& polygon = std::get<FilledPolygon>(d[0]);
    EXPECT_EQ(polygon.x, (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(polygon.y, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(polygon.colour, (Rgb{0.25, 0.5, 0.75}));
    const auto& line = std::get<Polyline>(d[1]);
    EXPECT_EQ(line.x.size(), 3u);
    EXPECT_TRUE(std::isnan(line.x[1]));
    EXPECT_EQ(line.y, (std::vector<double>{1, 1, 3}));
    EXPECT_EQ(line.colour, Rgb::fromLetter('g'));
    const auto& bars = std::get<BarSeries>(d[2]);
    EXPECT_EQ(bars.x, (std::vector<double>{1, 3, 4}));
    EXPECT_EQ(bars.heights, (std::vector<double>{2, -1, 5}));
    EXPECT_DOUBLE_EQ(bars.width, 0.8);
    // Bars reach down to -1 and out to 4.4; the NaN point takes no part.
    const auto extent = axes.dataExtent();
    ASSERT_TRUE(extent);
    EXPECT_DOUBLE_EQ(extent->xLow, 0);
    EXPECT_DOUBLE_EQ(extent->xHigh, 4.4);
    EXPECT_DOUBLE_EQ(extent->yLow, -1);
    EXPECT_DOUBLE_EQ(extent->yHigh, 5);

    // A drawing added after a read shows in the next read.
    axes.plot(Matrix{{5, 6}}, Matrix{{5, 6}}, 'k');
    ASSERT_EQ(axes.drawings().size(), 4u);
    EXPECT_EQ(std::get<Polyline>(axes.drawings()[3]).x, (std::vector<double>{5, 6}));
    EXPECT_EQ(axes.drawingCount(), 4u);

    axes.clear();
    EXPECT_TRUE(axes.drawings().empty());
    EXPECT_EQ(axes.drawingCount(), 0u);
    EXPECT_FALSE(axes.dataExtent());
    axes.fill(Matrix{{2, 3, 3}}, Matrix{{2, 2, 3}}, {1, 0, 0});
    ASSERT_EQ(axes.drawings().size(), 1u);
    EXPECT_EQ(std::get<FilledPolygon>(axes.drawings()[0]).x, (std::vector<double>{2, 3, 3}));
}

// The saved picture of a figure of ordinary shapes is exactly the one the path rasteriser
// paints. Where ten squares share a pixel row and are painted by coverage instead, single
// pixels may differ (Qt strokes pens up to a pixel wide with its own line algorithm), but the
// picture keeps its tones.
TEST_F(DenseFigureTest, RasterPaintingMatchesPathPainting) {
    struct Case {
        const char* name;
        int rows, cols;
        int largest; // channel difference allowed at any pixel
        double mean; // and on average
        double worstRow; // and on average over any one pixel row
    };
    // The tall thin shapes of the last case each cover many of the row bands the coverage is
    // blended in: a band that left one out would show as a stripe of rows far off the rest.
    const Case cases[] = {
        {"10 x 10 map: every shape well over a pixel", 10, 10, 0, 0.0, 0.0},
        {"4000 x 10 map: ten squares to a pixel row", 4000, 10, 255, 12.0, 25.0},
        {"10 x 4000 map: ten squares to a pixel column", 10, 4000, 255, 14.0, 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics::shared().closeAll();
        Figure& f = figure();
        drawMap(f.gca(), c.rows, c.cols);
        const QImage fast = FigureExport::image(f);
        const QImage reference = pathPainted(f);
        // The axes box and a pixel beyond it: everything but the texts.
        const AxesPosition p = f.gca().position();
        const QRect box = QRectF(p.left * f.width(), (1 - p.bottom - p.height) * f.height(),
                                 p.width * f.width(), p.height * f.height())
                              .toAlignedRect()
                              .adjusted(-1, -1, 1, 1);
        const Difference d = compare(fast, reference, box);
        EXPECT_LE(d.largest, c.largest);
        EXPECT_LE(d.mean, c.mean);
        EXPECT_LE(d.worstRow, c.worstRow);
    }
}

TEST_F(DenseFigureTest, ShapesOutsideTheAxesLeaveNoMark) {
    Figure& f = figure();
    Axes& axes = f.gca();
    axes.setHold(true);
    axes.setXLim(0, 1);
    axes.setYLim(0, 1);
    axes.setColor({1, 1, 1});
    // Thin and ordinary shapes, all beyond the right edge of the axes.
    for (int k = 0; k < 50; ++k) {
        const double y = k / 50.0;
        axes.fill(Matrix{{1.2, 1.2, 1.6, 1.6}}, Matrix{{y, y + 0.001, y + 0.001, y}}, {1, 0, 0});
        axes.plot(Matrix{{1.1, 1.9}}, Matrix{{y, y}}, 'r');
    }
    axes.fill(Matrix{{2, 2, 3, 3}}, Matrix{{0, 1, 1, 0}}, {1, 0, 0});
    const QImage image = FigureExport::image(f);
    EXPECT_EQ(countPixels(image, QColor(255, 0, 0), 100), 0);
}

TEST_F(DenseFigureTest, AVectorFileOfVeryManyShapesHoldsThePlotAreaAsAnImage) {
    Figure& f = figure();
    // Just over the limit: 3 drawings per element.
    const int rows = int(FigureExport::VectorDrawingLimit / 30) + 1;
    drawMap(f.gca(), rows, 10);
    ASSERT_GT(f.gca().drawingCount(), FigureExport::VectorDrawingLimit);
    f.gca().setTitle("dense", 10, {0, 0, 1});
    FigureExport::save(f, dir.path() / "dense.svg");
    const std::string svg = dir.Contents("dense.svg");
    EXPECT_NE(svg.find("<image"), std::string::npos);
    EXPECT_LT(svg.size(), 5'000'000u);
    // The title stays text.
    EXPECT_NE(svg.find(">dense<"), std::string::npos);

    // The file opens and shows what the PNG shows.
    QSvgRenderer renderer(QString::fromStdString((dir.path() / "dense.svg").string()));
    ASSERT_TRUE(renderer.isValid());
    QImage shown(f.width(), f.height(), QImage::Format_RGB32);
    {
        QPainter painter(&shown);
        renderer.render(&painter, QRectF(0, 0, f.width(), f.height()));
    }
    const Difference d = compare(shown, FigureExport::image(f));
    EXPECT_LT(d.mean, 2.0);

    // Under the limit every shape stays a vector path.
    Graphics::shared().closeAll();
    Figure& small = figure();
    drawMap(small.gca(), 10, 10);
    FigureExport::save(small, dir.path() / "small.svg");
    const std::string vector = dir.Contents("small.svg");
    EXPECT_EQ(vector.find("<image"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = vector.find("<polyline"); at != std::string::npos;
         at = vector.find("<polyline", at + 1))
        ++lines;
    EXPECT_GE(lines, 200u); // two bevels per square
}

// A bevelled square is kept as one drawing but stands for its three shapes everywhere: the
// drawings listed, their count, the data extent, and every pixel and byte saved, whether the
// map is sparse (shapes painted one by one) or dense (shapes laid on the coverage layer).
TEST_F(DenseFigureTest, ABevelledSquareDrawsExactlyWhatItsThreeShapesDraw) {
    for (const auto& [rows, cols] : {std::pair{6, 5}, std::pair{4000, 10}, std::pair{10, 4000}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
        Graphics::shared().closeAll();
        Figure& shapes = figure();
        drawMap(shapes.gca(), rows, cols, true, false);
        Figure& squares = figure();
        drawMap(squares.gca(), rows, cols, true, true);
        const Axes& a = shapes.gca();
        const Axes& b = squares.gca();
        EXPECT_EQ(b.drawingCount(), a.drawingCount());
        ASSERT_EQ(b.drawings().size(), a.drawings().size());
        for (std::size_t k = 0; k < a.drawings().size(); ++k) {
            ASSERT_EQ(a.drawings()[k].index(), b.drawings()[k].index()) << k;
            std::visit(
                [&](const auto& d) {
                    const auto& e = std::get<std::decay_t<decltype(d)>>(b.drawings()[k]);
                    EXPECT_EQ(d.x, e.x) << k;
                    if constexpr (requires { d.y; }) {
                        EXPECT_EQ(d.y, e.y) << k;
                    }
                    EXPECT_TRUE(d.colour == e.colour) << k;
                },
                a.drawings()[k]);
        }
        const auto extentA = a.dataExtent(), extentB = b.dataExtent();
        ASSERT_TRUE(extentA && extentB);
        EXPECT_EQ(extentA->xLow, extentB->xLow);
        EXPECT_EQ(extentA->yHigh, extentB->yHigh);
        for (const double scale : {1.0, 2.0})
            EXPECT_TRUE(FigureExport::image(shapes, scale) == FigureExport::image(squares, scale))
                << "scale " << scale;
        FigureExport::save(shapes, dir.path() / "shapes.svg");
        FigureExport::save(squares, dir.path() / "squares.svg");
        // Only the title the generator writes, "Figure <number>", may differ.
        std::string svgA = dir.Contents("shapes.svg"), svgB = dir.Contents("squares.svg");
        const std::string titleA = "Figure " + std::to_string(shapes.number());
        const std::string titleB = "Figure " + std::to_string(squares.number());
        svgA.replace(svgA.find(titleA), titleA.size(), "Figure");
        svgB.replace(svgB.find(titleB), titleB.size(), "Figure");
        EXPECT_TRUE(svgA == svgB);
    }
}
