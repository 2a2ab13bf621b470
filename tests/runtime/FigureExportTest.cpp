#include "PdfPages.h"
#include "QtSupport.h"
#include "ScratchDirectory.h"

#include "exchange/LargeBlock.h"
#include "qvrt/FigureExport.h"
#include "qvrt/FigureLayout.h"
#include "qvrt/Graphics.h"
#include "qvrt/RandomGenerator.h"
#include "qvrt/Ranges.h"
#include "qvrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QImage>
#include <QXmlStreamReader>

#include <chrono>
#include <cstdlib>

using namespace qvrt;
using quorvex::testing::ScratchDirectory;

namespace {

class FigureExportTest : public FigureFixture {
protected:
    // Device position of a data point of axes that use the whole figure's default box.
    static QPoint pixelOf(const Figure& f, const Axes& axes, double x, double y) {
        const AxesPosition p = axes.position();
        const auto [x0, x1] = axes.xlim();
        const auto [y0, y1] = axes.ylim();
        const double left = p.left * f.width(), width = p.width * f.width();
        const double top = (1 - p.bottom - p.height) * f.height(), height = p.height * f.height();
        const double fy = (y - y0) / (y1 - y0);
        return QPoint(int(left + (x - x0) / (x1 - x0) * width),
                      int(axes.yReversed() ? top + fy * height : top + height - fy * height));
    }

    ScratchDirectory dir;
};

} // namespace

// The PNG is drawn at twice the figure's size, the same picture at twice the resolution: what
// lies at figure pixel (x, y) lies at (2x, 2y). Its resolution tag makes it print at the
// figure's own size.
TEST_F(FigureExportTest, SaveAllWritesPngAtTwiceTheFigureSizeAndSvgPerFigure) {
    unsetenv("QUORVEX_FIGURE_SCALE");
    Figure& f = figure();
    Axes& axes = f.gca();
    axes.bar(Matrix{{1, 2, 3}}, Matrix{{2, 5, 3}}, 'r');
    axes.axisTight();
    axes.setTitle("4.3", 7, {0, 0, 1});
    figure().gca().plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');

    FigureExport::saveAll(dir.path() / "out");
    for (const char* name : {"figure-1.png", "figure-1.svg", "figure-2.png", "figure-2.svg"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "out" / name)) << name;

    QImage png(QString::fromStdString((dir.path() / "out" / "figure-1.png").string()));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(2 * Figure::DefaultWidth, 2 * Figure::DefaultHeight));
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 192, 0.5);
    EXPECT_NEAR(png.dotsPerMeterY() * 0.0254, 192, 0.5);
    auto at = [&](double x, double y) { return png.pixelColor(pixelOf(f, axes, x, y) * 2); };
    // The middle bar, 5 high, is red inside; the figure outside the axes is grey.
    EXPECT_EQ(at(2, 2.5), QColor(255, 0, 0));
    EXPECT_GT(countPixels(png, QColor(255, 0, 0)), 4 * 10000);
    EXPECT_EQ(png.pixelColor(5, 5), QColor::fromRgbF(0.8f, 0.8f, 0.8f));
    // Above the shorter first bar the axes stay white.
    EXPECT_EQ(at(1, 4), QColor(255, 255, 255));
    // Some dark pixels for the frame, ticks and labels; blue ones for the title.
    EXPECT_GT(countPixels(png, QColor(0, 0, 0), 60), 4 * 500);
    EXPECT_GT(countPixels(png, QColor(0, 0, 255), 60), 4 * 10);

    const std::string svg = dir.Contents("out/figure-1.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("#ff0000"), std::string::npos);
}

// $QUORVEX_FIGURE_SCALE chooses the PNG's resolution; a value that is no scale stops the save
// with its name rather than writing a picture of a size nobody asked for.
TEST_F(FigureExportTest, ThePngScaleComesFromTheEnvironment) {
    figure().setSize(300, 200);
    gca().plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
    struct Case {
        const char* value; // nullptr: unset
        int width, height;
    };
    const Case good[] = {
        {nullptr, 600, 400}, {"", 600, 400}, {"1", 300, 200}, {"3", 900, 600}, {"1.5", 450, 300}};
    for (const Case& c : good) {
        if (c.value)
            setenv("QUORVEX_FIGURE_SCALE", c.value, 1);
        else
            unsetenv("QUORVEX_FIGURE_SCALE");
        FigureExport::save(gcf(), dir.path() / "scaled.png");
        const QImage png(QString::fromStdString((dir.path() / "scaled.png").string()));
        EXPECT_EQ(png.size(), QSize(c.width, c.height)) << (c.value ? c.value : "unset");
    }
    for (const char* bad : {"0.5", "9", "two", "2,5", "2x", "nan"}) {
        setenv("QUORVEX_FIGURE_SCALE", bad, 1);
        try {
            FigureExport::save(gcf(), dir.path() / "bad.png");
            ADD_FAILURE() << bad << " was taken";
        } catch (const RuntimeError& e) {
            EXPECT_NE(std::string(e.what()).find("QUORVEX_FIGURE_SCALE"), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.png")) << bad;
    }
    unsetenv("QUORVEX_FIGURE_SCALE");
}

// Saving every figure with a bad scale fails each PNG by the scale's name and still writes
// every SVG whole, with the pictures' memory mapped or, as in the programs, from the heap.
TEST_F(FigureExportTest, ABadScaleFailsOnlyThePngsOfSaveAll) {
    figure().gca().plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
    figure().gca().bar(Matrix{{1, 2}}, Matrix{{3, 4}}, 'r');
    setenv("QUORVEX_FIGURE_SCALE", "two", 1);
    for (const bool heap : {false, true}) {
        if (heap) quorvex::LargeBlock::fromHeap();
        const std::filesystem::path out = dir.path() / (heap ? "heap" : "mapped");
        try {
            FigureExport::saveAll(out);
            ADD_FAILURE() << "the bad scale was taken";
        } catch (const RuntimeError& e) {
            EXPECT_NE(std::string(e.what()).find("QUORVEX_FIGURE_SCALE"), std::string::npos);
        }
        for (const char* name : {"figure-1.svg", "figure-2.svg"})
            EXPECT_TRUE(std::filesystem::exists(out / name)) << name;
        for (const char* name : {"figure-1.png", "figure-2.png"})
            EXPECT_FALSE(std::filesystem::exists(out / name)) << name;
    }
    unsetenv("QUORVEX_FIGURE_SCALE");
}

// A page with every kind of text: in the SVG each one is a <text> element holding the words
// (rotated ones too), the drawing is shapes and no picture; the PDF's words can be read back.
TEST_F(FigureExportTest, VectorFilesKeepTextsAsTextAndShapesAsShapes) {
    Figure& f = figure();
    f.setSize(500, 400);
    for (int p = 1; p <= 2; ++p) {
        Axes& axes = subplot(1, 2, p);
        axes.bar(Matrix{{0.25, 0.5, 0.75}}, Matrix{{1, 3, 2}}, 'b');
        axes.axisTight();
        axes.setTitle("unit " + std::to_string(p), 7, {0, 0, 1});
    }
    f.setTitle("Rate vs Time \xe2\x80\x94 rec.txt");
    f.setXLabel("Seconds");
    f.setYLabel("Counts/sec");
    f.setLegend({{"class 1", {0, 0, 1}}});
    FigureExport::save(f, dir.path() / "page.svg");
    FigureExport::save(f, dir.path() / "page.pdf");

    QFile file(QString::fromStdString((dir.path() / "page.svg").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList texts;
    QHash<QString, QString> styles; // each text's own fill and font size
    int shapes = 0, images = 0;
    QString size;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == QLatin1String("svg"))
            size = xml.attributes().value("width").toString() + " x " +
                   xml.attributes().value("height").toString() + ", " +
                   xml.attributes().value("viewBox").toString();
        else if (name == QLatin1String("text")) {
            const QString style = xml.attributes().value("fill").toString() + " " +
                                  xml.attributes().value("font-size").toString();
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            styles[texts.back()] = style;
        }
        else if (name == QLatin1String("image"))
            ++images;
        else if (name == QLatin1String("path") || name == QLatin1String("polyline") ||
                 name == QLatin1String("rect") || name == QLatin1String("line"))
            ++shapes;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Figure pixels at 96 dpi, as the fonts' points are taken: placed in a document, a 7-point
    // label measures 7 points.
    EXPECT_EQ(size, "132.292mm x 105.833mm, 0 0 500 400");
    QStringList expected{QString::fromUtf8("Rate vs Time \xe2\x80\x94 rec.txt"),
                         "Seconds",
                         "Counts/sec",
                         "class 1",
                         "unit 1",
                         "unit 2"};
    for (const AxesLayout& panel : FigureLayout::of(f).axes)
        for (const auto* labels : {&panel.xTickLabels, &panel.yTickLabels}) {
            EXPECT_FALSE(labels->empty());
            for (const TickLabel& l : *labels)
                expected << l.label.text;
        }
    for (const QString& text : expected)
        EXPECT_TRUE(texts.contains(text))
            << text.toStdString() << " not among " << texts.join(" | ").toStdString();
    EXPECT_EQ(images, 0);
    EXPECT_GT(shapes, 10);
    // Texts of one font and colour drawn one after another share a group of the file, and
    // each still says its own: the blue titles among black tick labels of another size.
    const FigureLayout layout = FigureLayout::of(f);
    const AxesLayout& panel = layout.axes.front();
    ASSERT_NE(panel.title.font.pixelSize(), panel.tickFont.pixelSize());
    const auto style = [](const char* fill, const QFont& font) {
        return QString("%1 %2").arg(fill).arg(font.pixelSize()).toStdString();
    };
    EXPECT_EQ(styles.value("unit 1").toStdString(), style("#0000ff", panel.title.font));
    EXPECT_EQ(styles.value("unit 2").toStdString(), style("#0000ff", panel.title.font));
    for (const TickLabel& l : panel.xTickLabels)
        EXPECT_EQ(styles.value(l.label.text).toStdString(), style("#000000", panel.tickFont));

    if (!quorvex::testing::PdfToolsPresent()) GTEST_SKIP() << "poppler's pdftotext is missing";
    const auto pdf =
        quorvex::testing::ReadPdf(QString::fromStdString((dir.path() / "page.pdf").string()));
    ASSERT_TRUE(pdf.error.isEmpty()) << pdf.error.toStdString();
    ASSERT_EQ(pdf.pages.size(), 1);
    for (const char* word : {"Seconds", "Counts/sec", "unit", "class"})
        EXPECT_NE(pdf.pages[0].find(word), nullptr)
            << word << " not among " << pdf.pages[0].texts().join(' ').toStdString();
}

TEST_F(FigureExportTest, ReversedYPutsTheFirstRowOnTop) {
    Figure& f = figure();
    Axes& axes = f.gca();
    axes.clear(true);
    axes.setHold(true);
    axes.setXLim(0.5, 1.5);
    axes.setYLim(0.5, 2.5);
    axes.setYReversed(true);
    axes.fill(Matrix{{0.6, 0.6, 1.4, 1.4}}, Matrix{{0.6, 1.4, 1.4, 0.6}}, {0, 0, 1}); // row 1
    axes.fill(Matrix{{0.6, 0.6, 1.4, 1.4}}, Matrix{{1.6, 2.4, 2.4, 1.6}}, {1, 1, 0}); // row 2
    const QImage image = FigureExport::image(f);
    const AxesPosition p = axes.position();
    const int midX = int((p.left + p.width / 2) * f.width());
    const int upper = int((1 - p.bottom - p.height * 0.75) * f.height());
    const int lower = int((1 - p.bottom - p.height * 0.25) * f.height());
    EXPECT_EQ(image.pixelColor(midX, upper), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(midX, lower), QColor(255, 255, 0));
}

TEST_F(FigureExportTest, SavesByExtensionIncludingPdf) {
    figure().gca().bar(Matrix{{1, 2}}, Matrix{{1, 2}}, 'r');
    const Figure& f = gcf();
    FigureExport::save(f, dir.path() / "a.pdf");
    FigureExport::save(f, dir.path() / "a.PNG");
    EXPECT_EQ(dir.Contents("a.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(QImage(QString::fromStdString((dir.path() / "a.PNG").string())).width(),
              FigureExport::pngScale() * 800);
    EXPECT_ANY_THROW(FigureExport::save(f, dir.path() / "a.bmp"));
}

// A full page of dense histograms stays a compact vector file with every bar painted; how
// long it takes is measured by the benchmarks, not here, where other load decides it.
TEST_F(FigureExportTest, AHundredHistogramsOfAThousandBarsSaveCompactly) {
    seedRandom(1);
    Graphics::shared().setDefaultAxesFontSize(7);
    figure();
    const Matrix t = colon(0, 0.001, 1);
    for (int p = 1; p <= 100; ++p) {
        Axes& axes = subplot(10, 10, p);
        axes.bar(t, rand(1, t.numel()) * 20.0, 'r');
        axes.axisTight();
        axes.setTitle(std::to_string(p), 7, {0, 0, 1});
    }
    Graphics::shared().setDefaultAxesFontSize(10);
    FigureExport::saveAll(dir.path());
    EXPECT_LT(std::filesystem::file_size(dir.path() / "figure-1.svg"), 5'000'000u);
    const QImage png(QString::fromStdString((dir.path() / "figure-1.png").string()));
    EXPECT_GT(countPixels(png, QColor(255, 0, 0)), 20000);
}

// The legend stands right of the axes box: a swatch of each entry's colour there, none inside
// the box; a clear takes it away.
TEST_F(FigureExportTest, ALegendShowsItsSwatchesBesideTheAxes) {
    Figure& f = figure();
    Axes& axes = f.gca();
    axes.setPosition({0.1, 0.1, 0.6, 0.8});
    axes.plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
    axes.setLegend({{"class 1", {1, 0.5, 0}}, {"no unit", {0, 0.5, 1}}});
    const QImage image = FigureExport::image(f);
    const int boxRight = int(0.7 * f.width());
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    for (const QColor colour : {QColor::fromRgbF(1, 0.5f, 0), QColor::fromRgbF(0, 0.5f, 1)}) {
        int beside = 0, inside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), colour)) ++(x > boxRight ? beside : inside);
        EXPECT_GT(beside, 20) << colour.name().toStdString();
        EXPECT_EQ(inside, 0) << colour.name().toStdString();
    }
    axes.clear();
    EXPECT_TRUE(axes.legend().empty());
    EXPECT_EQ(countPixels(FigureExport::image(f), QColor::fromRgbF(1, 0.5f, 0), 2), 0);
}

// The note goes under the x label, inside the figure, and a clear takes it away with the
// other texts.
TEST_F(FigureExportTest, ANoteStandsUnderTheXLabel) {
    Figure& f = figure();
    Axes& axes = f.gca();
    axes.plot(Matrix{{0, 1}}, Matrix{{0, 1}}, 'k');
    axes.setXLabel("Electrodes X", 10, {0, 0, 1});
    axes.setNote("3 units lie outside the 10 \xc3\x97 10 grid", 9, {1, 0, 0});
    const QImage image = FigureExport::image(f);
    // Rows holding ink of a colour, its faintest anti-aliased edges left out.
    auto rowsOf = [&](const QColor& colour) {
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) <= 60 &&
                    std::abs(c.green() - colour.green()) <= 60 &&
                    std::abs(c.blue() - colour.blue()) <= 60) {
                    rows.push_back(y);
                    break;
                }
            }
        return rows;
    };
    const std::vector<int> label = rowsOf(QColor(0, 0, 255));
    const std::vector<int> note = rowsOf(QColor(255, 0, 0));
    ASSERT_FALSE(label.empty());
    ASSERT_GE(note.size(), 5u);
    const int boxBottom = pixelOf(f, axes, 0, 0).y();
    EXPECT_GT(label.front(), boxBottom);
    EXPECT_GT(note.front(), label.back());
    EXPECT_LT(note.back(), image.height() - 1);

    axes.clear();
    EXPECT_EQ(countPixels(FigureExport::image(f), QColor(255, 0, 0), 60), 0);
}
