#include "QtSupport.h"

#include "qvrt/FigureExport.h"
#include "qvrt/FigureLayout.h"
#include "qvrt/FigureRenderer.h"
#include "qvrt/Graphics.h"
#include "qvrt/SvgRectRuns.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace qvrt;

namespace {

std::string streamed(double value) {
    QString text;
    QTextStream stream(&text);
    stream << value;
    stream.flush();
    return text.toStdString();
}

std::string written(double value) {
    std::string text;
    SvgRectRuns::appendNumber(text, value);
    return text;
}

// The SVG of figure as the generator writes it, with the bars left to runs when given.
QByteArray generated(const Figure& figure, SvgRectRuns* runs) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(figure.width(), figure.height()));
    svg.setViewBox(QRect(0, 0, figure.width(), figure.height()));
    svg.setResolution(96);
    QPainter painter(&svg);
    FigureRenderer::paint(figure, FigureLayout::of(figure), painter,
                          {FigureExport::VectorDrawingLimit, runs});
    painter.end();
    return bytes;
}

using SvgRectRunsTest = FigureFixture;

} // namespace

// Every number is written as QTextStream writes it: six digits, the form "%g" picks, ties
// away from zero, no sign on zero.
TEST(SvgRectRunsNumbers, AreWrittenAsQTextStreamWritesThem) {
    const double cases[] = {0.0,     -0.0,      1.0,        0.5,        40.0,     1130.0,
                            1e5,     1e6,       999999.5,   123456.5,   1234565,  0.0001,
                            1e-5,    2.5e-7,    0.1,        0.3,        9.999995, 99.99995,
                            1.0000005, 82.2136, 40.65234375, 1e21,     5e-324,   1e300,
                            // exactly on a tie after six digits, as places on a 1/64 grid are
                            12.03125, 133.0625, 5.015625,
                            // just above and just below such a tie
                            0.0001234565, 1234.565, 1.234565, 0.1234565,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double v : cases) {
        EXPECT_EQ(written(v), streamed(v)) << v;
        EXPECT_EQ(written(-v), streamed(-v)) << -v;
    }
    std::mt19937_64 random(5);
    int differ = 0;
    for (int k = 0; k < 200000; ++k) {
        double v = std::ldexp(double(random() >> 11), -53) * std::pow(10.0, int(random() % 16) - 6);
        switch (random() % 4) {
        case 0: v = std::round(v * 1e4) / 1e4; break;  // few digits
        case 1: v = std::round(v * 64) / 64; break;    // binary fractions: exact ties
        case 2: v = std::round(v * 2e6) / 2; break;    // halves past six digits
        default: break;
        }
        if (random() % 2) v = -v;
        if (written(v) != streamed(v) && ++differ <= 5)
            ADD_FAILURE() << v << ": " << written(v) << " against " << streamed(v);
    }
    EXPECT_EQ(differ, 0);
}

// Pages of bars come out the same to the byte with the bars written in afterwards: wide bars,
// bars narrower than a pixel merged per column, zero and negative heights, a reversed y axis
// and an empty series.
TEST_F(SvgRectRunsTest, FigureWithBarsIsTheGeneratorsOwnToTheByte) {
    Figure& f = figure();
    subplot(2, 2, 1).bar(Matrix{{1, 2, 3, 4}}, Matrix{{2, 5, 0, -3}}, 'r');
    std::vector<double> x, h;
    for (int k = 0; k < 3000; ++k) {
        x.push_back(k * 0.001);
        h.push_back(std::fmod(k * 0.7071, 13.0));
    }
    subplot(2, 2, 2).bar(Matrix::rowVector(x), Matrix::rowVector(h), 'b');
    Axes& reversed = subplot(2, 2, 3);
    reversed.bar(Matrix{{0.5, 1.5}}, Matrix{{1.25, 1e-7}}, 'g');
    reversed.setYReversed(true);
    Axes& both = subplot(2, 2, 4);
    both.bar(Matrix{{10, 20, 30}}, Matrix{{123456.5, 1, 7}}, 'k');
    both.plot(Matrix{{10, 30}}, Matrix{{0, 7}}, 'm');
    both.bar(Matrix{{15, 25}}, Matrix{{3, 4}}, 'c');

    SvgRectRuns runs;
    const QByteArray drawn = generated(f, &runs);
    EXPECT_FALSE(runs.empty());
    std::string fast;
    ASSERT_TRUE(runs.expand(drawn, fast));
    const QByteArray plain = generated(f, nullptr);
    EXPECT_EQ(fast.size(), std::size_t(plain.size()));
    EXPECT_TRUE(fast == plain.toStdString());
}

// A stand-in the generator did not write as expected is refused: the caller then draws the
// figure again without stand-ins.
TEST_F(SvgRectRunsTest, MissingOrRepeatedStandInsLeaveTheFileUnchanged) {
    Figure& f = figure();
    subplot(1, 2, 1).bar(Matrix{{1, 2, 3}}, Matrix{{2, 5, 3}}, 'r');
    subplot(1, 2, 2).bar(Matrix{{1, 2, 3}}, Matrix{{1, 1, 1}}, 'b');
    SvgRectRuns runs;
    const QByteArray drawn = generated(f, &runs);

    const qsizetype first = drawn.indexOf("x=\"-900000\"");
    const qsizetype second = drawn.indexOf("x=\"-900001\"");
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    const qsizetype firstLine = drawn.lastIndexOf('\n', first) + 1;
    const qsizetype firstEnd = drawn.indexOf('\n', first) + 1;
    const QByteArray firstStandIn = drawn.mid(firstLine, firstEnd - firstLine);

    QByteArray missing = drawn;
    missing.remove(firstLine, firstEnd - firstLine);
    QByteArray repeated = drawn;
    repeated.insert(firstEnd, firstStandIn);
    QByteArray swapped = drawn;
    swapped.replace("x=\"-900000\"", "x=\"-900002\"");
    swapped.replace("x=\"-900001\"", "x=\"-900000\"");
    swapped.replace("x=\"-900002\"", "x=\"-900001\"");
    std::string out;
    EXPECT_TRUE(runs.expand(drawn, out));
    for (const QByteArray* svg : {&missing, &repeated, &swapped})
        EXPECT_FALSE(runs.expand(*svg, out));
}
