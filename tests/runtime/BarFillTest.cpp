#include "QtSupport.h"

#include "qvrt/BarFill.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <random>

using namespace qvrt;

namespace {

// Bars drawn on a picture under clip, by Qt alone or filled directly first.
QImage drawn(const QVector<QRectF>& bars, const QRectF& clip, double ratio, bool direct,
             int* leftToQt = nullptr) {
    QImage image(120, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setClipRect(clip);
    painter.setPen(Qt::NoPen);
    const QColor colour(200, 30, 60);
    painter.setBrush(colour);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QVector<QRectF> rest = bars;
    if (direct) rest = fillBarsDirectly(painter, clip, bars, colour);
    if (leftToQt) *leftToQt = int(rest.size());
    if (!rest.isEmpty()) painter.drawRects(rest);
    painter.end();
    return image;
}

} // namespace

// Whatever the bars, the clip and the pixel ratio, the picture is the one Qt draws: bars on
// and off the clip's edges, beyond the picture, of no width or height, edges on whole and half
// pixels and anywhere between. Most bars are filled directly, so the comparison is not idle.
TEST(BarFill, FillsThePixelsQtWouldFill) {
    ensureQtApplication();
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int bars = 0, toQt = 0;
    for (const double ratio : {1.0, 2.0, 1.5, 3.0}) {
        for (int round = 0; round < 40; ++round) {
            const double w = 120 / ratio, h = 100 / ratio;
            QRectF clip(u(random) * w / 3, u(random) * h / 3, w * (0.3 + u(random) / 2),
                        h * (0.3 + u(random) / 2));
            QVector<QRectF> rects;
            for (int k = 0; k < 60; ++k) {
                double x = u(random) * w * 1.2 - w * 0.1, y = u(random) * h * 1.2 - h * 0.1;
                double bw = u(random) * w / 8, bh = u(random) * h / 2;
                switch (random() % 5) {
                case 0:
                    x = std::round(x * ratio) / ratio;
                    bw = 1 / ratio;
                    break; // a column
                case 1:
                    y = std::round(y * 2 * ratio) / (2 * ratio);
                    break; // half pixels
                case 2:
                    bh = 0;
                    break;
                case 3:
                    bw = 0;
                    break;
                default:
                    break;
                }
                rects.append(QRectF(x, y, bw, bh));
            }
            int left = 0;
            const QImage direct = drawn(rects, clip, ratio, true, &left);
            const QImage qt = drawn(rects, clip, ratio, false);
            ASSERT_TRUE(direct == qt) << "ratio " << ratio << ", round " << round;
            bars += int(rects.size());
            toQt += left;
        }
    }
    EXPECT_LT(toQt, bars / 2);
}

// Where the painter is not a plain one over a picture, every bar is left to it.
TEST(BarFill, LeavesEveryBarToAPainterItCannotMatch) {
    ensureQtApplication();
    const QVector<QRectF> bars{QRectF(10.2, 10.2, 5, 20), QRectF(20.2, 5.2, 3, 30)};
    const QRectF clip(0.2, 0.2, 60, 60);
    QImage image(80, 80, QImage::Format_RGB32);
    {
        QPainter rotated(&image);
        rotated.setClipRect(clip);
        rotated.rotate(10);
        EXPECT_EQ(fillBarsDirectly(rotated, clip, bars, Qt::red).size(), 2);
    }
    {
        QPainter unclipped(&image);
        EXPECT_EQ(fillBarsDirectly(unclipped, clip, bars, Qt::red).size(), 2);
    }
    {
        QPainter painter(&image);
        painter.setClipRect(clip);
        EXPECT_EQ(fillBarsDirectly(painter, clip, bars, QColor(255, 0, 0, 128)).size(), 2);
        EXPECT_EQ(fillBarsDirectly(painter, clip, bars, Qt::red).size(), 0);
    }
}
