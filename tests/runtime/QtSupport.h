#pragma once

#include "qvrt/Application.h"
#include "qvrt/Graphics.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>

// Figure tests paint through Qt; without a display they use the offscreen platform.
inline void ensureQtApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qvrt::Application::ensure();
}

// A test of figures on the shared root: the application there, no figure left from another
// test before or after.
class FigureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        qvrt::Graphics::shared().closeAll();
    }
    void TearDown() override { qvrt::Graphics::shared().closeAll(); }
};

inline int countPixels(const QImage& image, QColor colour, int tolerance = 10) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}
