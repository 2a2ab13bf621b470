/*
 * Round-trips images through PngWriter and checks the bytes the way a strict reader would.
 * checkStructure walks the chunk list, checks each CRC, and inflates the joined IDAT data to
 * confirm one filter byte plus three bytes per pixel on each row. The tests then decode with Qt
 * and compare every pixel and the stored resolution. The image builders cover a single pixel,
 * flat, striped, noisy and banded content, a byte spread that stresses code lengths, and a large
 * painted page of plot panels. A second test bounds the output size against zlib level 1 on the
 * same filtered rows, and checks that writing to an unopened device fails.
 */
#include "qvrt/Application.h"
#include "qvrt/PngWriter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using qvrt::PngWriter;

namespace {

std::uint32_t bigEndian(const QByteArray& bytes, qsizetype at) {
    // Reads four bytes at the offset as an unsigned big-endian number, as PNG stores lengths and
    // CRCs.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Walks the chunks as a strict reader would: every CRC must hold, and the IDAT stream must
// inflate with zlib (which checks its Adler-32) to exactly one filter byte and three bytes a
// pixel per row. Returns the chunk types in order; raw gets the inflated stream.
std::vector<std::string> checkStructure(const QByteArray& png, const QImage& image,
                                        std::vector<Bytef>& raw) {
    std::vector<std::string> types;
    // The file must open with the fixed eight-byte PNG signature.
    EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    std::string idat;
    for (qsizetype at = 8; at < png.size();) {
        const std::uint32_t size = bigEndian(png, at);
        // Each chunk is a length, a type, the data and a CRC, so it takes 12 bytes plus the data.
        // A chunk claiming more than remains is reported, and the walk stops rather than reading
        // past the buffer.
        EXPECT_LE(at + 12 + qsizetype(size), png.size());
        if (at + 12 + qsizetype(size) > png.size()) break;
        const auto* typed = reinterpret_cast<const Bytef*>(png.constData() + at + 4);
        // The CRC covers the type and the data but not the length, hence size + 4 bytes starting
        // at the type.
        EXPECT_EQ(crc32(0, typed, size + 4), bigEndian(png, at + 8 + size));
        types.emplace_back(png.constData() + at + 4, 4);
        // IDAT data is joined because the compressed stream may be split across several chunks.
        if (types.back() == "IDAT") idat.append(png.constData() + at + 8, size);
        at += 12 + size;
    }
    // For example, 333x77 gives 77 * (1 + 999) = 77000 bytes.
    const std::size_t rawSize = std::size_t(image.height()) * (1 + 3 * std::size_t(image.width()));
    // The 16 spare bytes let a stream that inflates slightly too long still return Z_OK, so it
    // shows up as a length mismatch.
    raw.assign(rawSize + 16, 0);
    uLongf rawLength = uLongf(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &rawLength, reinterpret_cast<const Bytef*>(idat.data()),
                         uLong(idat.size())),
              Z_OK);
    EXPECT_EQ(rawLength, rawSize);
    raw.resize(rawLength);
    return types;
}

QImage picture(int width, int height, const std::function<QRgb(int, int)>& colour) {
    // RGB32 keeps alpha opaque, so the noise cases OR in full alpha to make their colours compare
    // equal with what pixel() reads back.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    return image;
}

// One row whose bytes never repeat the byte or the pixel before them, every other byte one
// value and the rest a Fibonacci spread of values: the literal code of a block goes far past
// deflate's 15 bits unless it is held to them.
QImage skewedBytes() {
    std::vector<unsigned char> rare;
    // Value k is repeated a times, with a running 1, 1, 2, 3, 5 and so on, so value 22 appears
    // 17711 times.
    for (int value = 1, a = 1, b = 1; value <= 22; ++value, b = a + b, a = b - a)
        rare.insert(rare.end(), std::size_t(a), static_cast<unsigned char>(value));
    // A fixed seed keeps the shuffled row the same on every run.
    std::shuffle(rare.begin(), rare.end(), std::mt19937(7));
    std::vector<unsigned char> bytes;
    for (unsigned char r : rare) {
        bytes.push_back(200);
        bytes.push_back(r);
    }
    // Pads to whole pixels while keeping the alternation: an odd position gets 1 and an even one
    // gets 200.
    while (bytes.size() % 3)
        bytes.push_back(bytes.size() % 2 ? 1 : 200);
    const int width = int(bytes.size() / 3);
    return picture(width, 1, [&](int x, int) {
        return qRgb(bytes[3 * std::size_t(x)], bytes[3 * std::size_t(x) + 1],
                    bytes[3 * std::size_t(x) + 2]);
    });
}

QImage figureLike() {
    // Twice 1130x970, that is 2260x1940 pixels.
    QImage image(1130 * 2, 970 * 2, QImage::Format_RGB32);
    image.fill(QColor(204, 204, 204));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    std::mt19937 random(3);
    for (int panel = 0; panel < 30; ++panel) {
        // Six columns and five rows of 300-pixel boxes.
        const QRectF box(40 + (panel % 6) * 360, 40 + (panel / 6) * 370, 300, 300);
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(box);
        QPolygonF curve;
        double level = 150;
        // A random walk that moves by -10 to 10 each step, clamped so the curve stays inside its
        // box.
        for (int x = 0; x < 300; ++x, level = std::clamp(level + double(random() % 21) - 10, 0.0, 290.0))
            curve << QPointF(box.left() + x, box.bottom() - level);
        painter.setPen(QPen(QColor::fromHsv(panel * 12, 255, 200), 1.5));
        painter.drawPolyline(curve);
        // Antialiased curves and text add many in-between colours, as on a real figure.
        painter.drawText(box.adjusted(4, 4, 0, 0), QStringLiteral("Unit %1, 0.5 s").arg(panel));
    }
    return image;
}

} // namespace

TEST(PngWriterTest, ReadersGetBackEveryPixel) {
    qvrt::Application::ensure();
    std::mt19937 random(11);
    const struct Case {
        const char* name;
        QImage image;
    } cases[] = {
        {"one pixel", picture(1, 1, [](int, int) { return qRgb(1, 2, 3); })},
        {"one column", picture(1, 300, [](int, int y) { return qRgb(y % 7, y % 7, 250); })},
        {"one grey row", picture(1000, 1, [](int, int) { return qRgb(9, 9, 9); })},
        {"one colour", picture(517, 389, [](int, int) { return qRgb(204, 204, 204); })},
        {"stripes of an odd width",
         picture(333, 77, [](int x, int y) { return (x / 5 + y / 3) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); })},
        {"noise", picture(701, 263, [&](int, int) { return QRgb(random()) | 0xff000000u; })},
        {"bytes that need the code length limit", skewedBytes()},
        // The coder hands noisy stretches to zlib and takes over again after them.
        {"bands of noise between flat bands",
         picture(701, 400, [&](int x, int y) {
             return (y / 50) % 2 ? QRgb(random()) | 0xff000000u : qRgb(x % 3, 90, 200);
         })},
        {"a page of curves at twice its size", figureLike()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        // The resolution passed here must be read back as dots per metre on both axes.
        ASSERT_TRUE(PngWriter::write(c.image, 7559, out));
        std::vector<Bytef> raw;
        const auto types = checkStructure(png, c.image, raw);
        // At least four chunks, beginning with IHDR and ending with IEND.
        ASSERT_GE(types.size(), 4u);
        EXPECT_EQ(types.front(), "IHDR");
        EXPECT_EQ(types.back(), "IEND");

        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG"));
        ASSERT_EQ(back.size(), c.image.size());
        EXPECT_EQ(back.dotsPerMeterX(), 7559);
        EXPECT_EQ(back.dotsPerMeterY(), 7559);
        // Converting first makes pixel() comparable, whatever format Qt chose when decoding.
        const QImage same = back.convertToFormat(QImage::Format_RGB32);
        int wrong = 0;
        for (int y = 0; y < same.height(); ++y)
            for (int x = 0; x < same.width(); ++x)
                wrong += same.pixel(x, y) != c.image.pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngWriterTest, AFigurePageStaysNearZlibsFastestSizeAndAFailingDeviceIsReported) {
    qvrt::Application::ensure();
    const QImage page = figureLike();
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(PngWriter::write(page, 7559, out));
    std::vector<Bytef> raw;
    checkStructure(png, page, raw);
    // The same filtered rows at zlib's fastest level: the writer trades a little size for its
    // speed, never much.
    std::vector<Bytef> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 1), Z_OK);
    // The PNG may be at most 1.5 times the size of zlib's fastest output on the same rows.
    EXPECT_LT(double(png.size()), 1.5 * double(packedSize)) << packedSize;

    QBuffer closed;
    // The buffer was never opened, so write must report failure.
    EXPECT_FALSE(PngWriter::write(page, 7559, closed));
}
