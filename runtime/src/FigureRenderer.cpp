#include "qvrt/FigureRenderer.h"

#include "qvrt/BarFill.h"
#include "qvrt/FigureLayout.h"
#include "qvrt/SvgRectRuns.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qvrt {

namespace {

float clampedChannel(double v) {
    return float(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0));
}

QColor toQColor(Rgb c) {
    return QColor::fromRgbF(clampedChannel(c.red), clampedChannel(c.green),
                            clampedChannel(c.blue));
}

// The 8-bit channel toQColor gives, without making a QColor: the coverage layer asks for one
// per shape, a million shapes a map, and QColor::fromRgbF was a tenth of the run. The channel
// is a rising step function of the value, so its 255 steps are found once from QColor itself
// and a value is placed among them: the same bytes, whatever rounding QColor does.
class ChannelSteps {
public:
    static int byteOf(float v) {
        static const ChannelSteps steps;
        int b = std::clamp(int(v * 255.f + 0.5f), 0, 255);
        while (b < 255 && v >= steps.first_[std::size_t(b) + 1])
            ++b;
        while (b > 0 && v < steps.first_[std::size_t(b)])
            --b;
        return b;
    }

private:
    ChannelSteps() {
        first_[0] = 0.f;
        for (int b = 1; b <= 255; ++b) {
            // The smallest value in [0, 1] whose channel is at least b: a search over the
            // floats between, which are ordered as their bit patterns are.
            std::uint32_t low = bitsOf(0.f), high = bitsOf(1.f);
            while (low < high) {
                const std::uint32_t middle = low + (high - low) / 2;
                if (QColor::fromRgbF(valueOf(middle), 0.f, 0.f).red() >= b)
                    high = middle;
                else
                    low = middle + 1;
            }
            first_[std::size_t(b)] = valueOf(low);
        }
    }
    static std::uint32_t bitsOf(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    static float valueOf(std::uint32_t bits) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::array<float, 256> first_{};
};

// A colour as the coverage layer blends it: toQColor's bytes, as fractions.
struct LayerColour {
    float r, g, b;
    static LayerColour of(Rgb c) {
        return {float(ChannelSteps::byteOf(clampedChannel(c.red))) / 255.f,
                float(ChannelSteps::byteOf(clampedChannel(c.green))) / 255.f,
                float(ChannelSteps::byteOf(clampedChannel(c.blue))) / 255.f};
    }
};

// Data coordinates to device coordinates for one axes box.
struct Mapping {
    QRectF box;
    double xLow, xHigh, yLow, yHigh;
    bool reversed;

    double px(double x) const { return box.left() + (x - xLow) / (xHigh - xLow) * box.width(); }
    double py(double y) const {
        const double f = (y - yLow) / (yHigh - yLow);
        return reversed ? box.top() + f * box.height() : box.bottom() - f * box.height();
    }
    QPointF point(double x, double y) const { return {px(x), py(y)}; }
};

// In axes holding more drawings than this, shapes this thin (device pixels, across either axis)
// are painted as the rectangles they cover. Below it every shape takes the path painter, so
// ordinary figures keep their exact pixels.
constexpr std::size_t kDenseDrawings = 10000;
constexpr double kThin = 1.5;

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
const bool kHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
#endif

// Paints shapes too thin for the outline to matter: each one as the axis-aligned rectangles it
// covers, blended with exact area coverage into a float layer that goes onto the device as one
// image. That is what antialiased path painting shows for such shapes, at a small fraction of
// its cost: a whole-recording activity map puts a hundred squares and their bevels into every
// pixel row. Order with path-painted shapes is kept by compositing the layer before each one.
class CoverageLayer {
public:
    CoverageLayer(const QRectF& clip, double dpr)
        : dpr_(dpr), clipX0_(clip.left() * dpr), clipY0_(clip.top() * dpr),
          clipX1_(clip.right() * dpr), clipY1_(clip.bottom() * dpr), x0_(int(std::floor(clipX0_))),
          y0_(int(std::floor(clipY0_))), width_(std::max(0, int(std::ceil(clipX1_)) - x0_)),
          height_(std::max(0, int(std::ceil(clipY1_)) - y0_)) {}

    // Blends colour over the rectangle (logical coordinates), clipped. The blend itself waits
    // for the next composite (or a full queue): then the rows are shared out among threads,
    // each thread taking every queued rectangle in order over its own rows, so each pixel sees
    // the same blends in the same order as one thread would give it, to the bit.
    void fill(double left, double top, double right, double bottom, LayerColour colour) {
        const double X0 = std::max(left * dpr_, clipX0_), X1 = std::min(right * dpr_, clipX1_);
        const double Y0 = std::max(top * dpr_, clipY0_), Y1 = std::min(bottom * dpr_, clipY1_);
        if (!(X0 < X1) || !(Y0 < Y1)) return;
        const int c0 = int(std::floor(X0)), c1 = std::min(int(std::ceil(X1)), x0_ + width_);
        const int r0 = int(std::floor(Y0)), r1 = std::min(int(std::ceil(Y1)), y0_ + height_);
        pending_.push_back({X0, X1, Y0, Y1, c0, c1, r0, r1, colour.r, colour.g, colour.b});
        pendingPixels_ += std::size_t(c1 - c0) * std::size_t(r1 - r0);
        dirtyX0_ = std::min(dirtyX0_, c0);
        dirtyX1_ = std::max(dirtyX1_, c1);
        dirtyY0_ = std::min(dirtyY0_, r0);
        dirtyY1_ = std::max(dirtyY1_, r1);
        if (pending_.size() >= kQueued) blendPending();
    }

    // Blends (r, g, b) with coverage a over n consecutive pixels from p. Four lanes do what
    // four scalar lines would, operation for operation (a product of exactly rounded
    // products, then a sum, no fused steps), so the pixels come out to the same bits.
    // The same for one pixel.
    static void blendOne(float* p, float r, float g, float b, float a) {
        const float keep = 1.f - a;
#if defined(__SSE2__)
        const __m128 added = _mm_mul_ps(_mm_set_ps(1.f, b, g, r), _mm_set1_ps(a));
        _mm_storeu_ps(p, _mm_add_ps(added, _mm_mul_ps(_mm_loadu_ps(p), _mm_set1_ps(keep))));
#else
        p[0] = r * a + p[0] * keep;
        p[1] = g * a + p[1] * keep;
        p[2] = b * a + p[2] * keep;
        p[3] = a + p[3] * keep;
#endif
    }

    // The same down n rows of one pixel column, `stride` floats apart.
    static void blendColumn(float* p, std::size_t stride, float r, float g, float b, float a,
                            int n) {
        const float keep = 1.f - a;
#if defined(__SSE2__)
        const __m128 added = _mm_mul_ps(_mm_set_ps(1.f, b, g, r), _mm_set1_ps(a));
        const __m128 kept = _mm_set1_ps(keep);
        for (int i = 0; i < n; ++i, p += stride)
            _mm_storeu_ps(p, _mm_add_ps(added, _mm_mul_ps(_mm_loadu_ps(p), kept)));
#else
        for (int i = 0; i < n; ++i, p += stride) {
            p[0] = r * a + p[0] * keep;
            p[1] = g * a + p[1] * keep;
            p[2] = b * a + p[2] * keep;
            p[3] = a + p[3] * keep;
        }
#endif
    }

    static void blend(float* p, float r, float g, float b, float a, int n) {
        const float keep = 1.f - a;
#if defined(__SSE2__)
#if defined(__GNUC__) && defined(__x86_64__)
        // Two pixels a step where the processor has AVX: the same products and sums per lane.
        if (kHasAvx && n >= 4) {
            const int done = blendPairs(p, r, g, b, a, keep, n / 2);
            p += std::size_t(done) * 4;
            n -= done;
        }
#endif
        const __m128 added = _mm_mul_ps(_mm_set_ps(1.f, b, g, r), _mm_set1_ps(a));
        const __m128 kept = _mm_set1_ps(keep);
        for (int i = 0; i < n; ++i, p += 4)
            _mm_storeu_ps(p, _mm_add_ps(added, _mm_mul_ps(_mm_loadu_ps(p), kept)));
#else
        for (int i = 0; i < n; ++i, p += 4) {
            p[0] = r * a + p[0] * keep;
            p[1] = g * a + p[1] * keep;
            p[2] = b * a + p[2] * keep;
            p[3] = a + p[3] * keep;
        }
#endif
    }

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
    // Blends `pairs` pairs of pixels from p; returns the pixels done.
    __attribute__((target("avx"))) static int blendPairs(float* p, float r, float g, float b,
                                                         float a, float keep, int pairs) {
        const __m256 added =
            _mm256_mul_ps(_mm256_set_ps(1.f, b, g, r, 1.f, b, g, r), _mm256_set1_ps(a));
        const __m256 kept = _mm256_set1_ps(keep);
        for (int i = 0; i < pairs; ++i, p += 8)
            _mm256_storeu_ps(p, _mm256_add_ps(added, _mm256_mul_ps(_mm256_loadu_ps(p), kept)));
        return pairs * 2;
    }
#endif

    // The outline a pen of this width strokes around the rectangle.
    void frame(const QRectF& box, double pen, LayerColour colour) {
        const QRectF outer = box.adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2);
        const QRectF inner = box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        if (!(inner.width() > 0) || !(inner.height() > 0)) {
            fill(outer.left(), outer.top(), outer.right(), outer.bottom(), colour);
            return;
        }
        fill(outer.left(), outer.top(), outer.right(), inner.top(), colour);
        fill(outer.left(), inner.bottom(), outer.right(), outer.bottom(), colour);
        fill(outer.left(), inner.top(), inner.left(), inner.bottom(), colour);
        fill(inner.right(), inner.top(), outer.right(), inner.bottom(), colour);
    }

    // Puts what was blended so far onto the device and starts over.
    void composite(QPainter& painter) {
        blendPending();
        if (dirtyX0_ >= dirtyX1_ || dirtyY0_ >= dirtyY1_) return;
        const int w = dirtyX1_ - dirtyX0_, h = dirtyY1_ - dirtyY0_;
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        for (int row = 0; row < h; ++row) {
            float* p = pixels_.data() + (std::size_t(row + dirtyY0_ - y0_) * std::size_t(width_) +
                                         std::size_t(dirtyX0_ - x0_)) *
                                            4;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < w; ++col, p += 4) {
                out[col] = qRgba(byte(p[0]), byte(p[1]), byte(p[2]), byte(p[3]));
                p[0] = p[1] = p[2] = p[3] = 0.f;
            }
        }
        image.setDevicePixelRatio(dpr_);
        painter.drawImage(QPointF(dirtyX0_ / dpr_, dirtyY0_ / dpr_), image);
        dirtyX0_ = dirtyY0_ = std::numeric_limits<int>::max();
        dirtyX1_ = dirtyY1_ = std::numeric_limits<int>::min();
    }

private:
    // A clipped rectangle in device pixels, with the pixel columns and rows it touches.
    struct Pending {
        double X0, X1, Y0, Y1;
        int c0, c1, r0, r1;
        float r, g, b;
    };
    // Enough to share among threads, few enough to stay a few megabytes.
    static constexpr std::size_t kQueued = 1 << 16;
    // Below this many pixels in the queue, threads cost more than they save.
    static constexpr std::size_t kThreadedPixels = 1 << 20;
    static constexpr std::size_t kBandBytes = 256 * 1024;

    void blendRows(int rowBegin, int rowEnd, const std::uint32_t* queued,
                   const std::uint32_t* queuedEnd) {
        const std::size_t stride = std::size_t(width_) * 4;
        for (; queued != queuedEnd; ++queued) {
            const Pending& f = pending_[*queued];
            const int from = std::max(f.r0, rowBegin), to = std::min(f.r1, rowEnd);
            if (from >= to) continue;
            float* p = pixels_.data() + std::size_t(from - y0_) * stride + std::size_t(f.c0 - x0_) * 4;
            if (f.c1 - f.c0 == 1) {
                // One pixel column (a thin upright shape): the same coverage across the row.
                const double cx = std::min(f.X1, f.c0 + 1.0) - std::max(f.X0, double(f.c0));
                auto partRow = [&](int row, float* at) {
                    const double cy = std::min(f.Y1, row + 1.0) - std::max(f.Y0, double(row));
                    blendOne(at, f.r, f.g, f.b, float(cx * cy));
                };
                // The rows the shape covers from top to bottom take cy = 1 exactly, so their
                // weight is cx itself: worked out once, not row by row.
                const int whole0 = std::clamp(int(std::ceil(f.Y0)), from, to);
                const int whole1 = std::clamp(int(std::floor(f.Y1)), whole0, to);
                int row = from;
                for (; row < whole0; ++row, p += stride)
                    partRow(row, p);
                blendColumn(p, stride, f.r, f.g, f.b, float(cx), whole1 - whole0);
                p += std::size_t(whole1 - whole0) * stride;
                for (row = whole1; row < to; ++row, p += stride)
                    partRow(row, p);
                continue;
            }
            // Only the end columns are partly covered; between them every pixel takes the
            // row's weight, so the blend runs over them without a test per pixel.
            auto partRow = [&](int row, float* at) {
                const double cy = std::min(f.Y1, row + 1.0) - std::max(f.Y0, double(row));
                auto edge = [&](int col, float* px) {
                    const double cx = std::min(f.X1, col + 1.0) - std::max(f.X0, double(col));
                    blendOne(px, f.r, f.g, f.b, float(cx * cy));
                };
                edge(f.c0, at);
                if (f.c1 - 1 > f.c0) {
                    blend(at + 4, f.r, f.g, f.b, float(cy), f.c1 - f.c0 - 2);
                    edge(f.c1 - 1, at + std::size_t(f.c1 - 1 - f.c0) * 4);
                }
            };
            // Rows covered from top to bottom weigh cy = 1 exactly: their end columns take the
            // same weights in every such row, worked out once.
            const int whole0 = std::clamp(int(std::ceil(f.Y0)), from, to);
            const int whole1 = std::clamp(int(std::floor(f.Y1)), whole0, to);
            int row = from;
            for (; row < whole0; ++row, p += stride)
                partRow(row, p);
            if (whole1 > whole0) {
                const float left = float(std::min(f.X1, f.c0 + 1.0) - std::max(f.X0, double(f.c0)));
                const float right =
                    float(std::min(f.X1, double(f.c1)) - std::max(f.X0, double(f.c1 - 1)));
                const int middle = f.c1 - f.c0 - 2;
                float* rightPixel = p + std::size_t(f.c1 - 1 - f.c0) * 4;
                blendColumn(p, stride, f.r, f.g, f.b, left, whole1 - whole0);
                if (middle > 0)
                    for (int k = 0; k < whole1 - whole0; ++k)
                        blend(p + 4 + std::size_t(k) * stride, f.r, f.g, f.b, 1.f, middle);
                blendColumn(rightPixel, stride, f.r, f.g, f.b, right, whole1 - whole0);
                p += std::size_t(whole1 - whole0) * stride;
            }
            for (row = whole1; row < to; ++row, p += stride)
                partRow(row, p);
        }
    }

    void blendPending() {
        if (pending_.empty()) return;
        if (pixels_.empty()) pixels_.assign(std::size_t(width_) * std::size_t(height_) * 4, 0.f);
        int rowBegin = std::numeric_limits<int>::max(), rowEnd = std::numeric_limits<int>::min();
        for (const Pending& f : pending_) {
            rowBegin = std::min(rowBegin, f.r0);
            rowEnd = std::max(rowEnd, f.r1);
        }
        // Bands of rows small enough to stay in the cache while every rectangle over them is
        // blended: a tall thin rectangle would otherwise touch a new cache line per row, in a
        // layer of tens of megabytes.
        const int bandRows =
            std::max(4, int(kBandBytes / (std::size_t(std::max(width_, 1)) * 4 * sizeof(float))));
        const int bands = (rowEnd - rowBegin + bandRows - 1) / bandRows;
        // Each band's rectangles, in the order they came: a band visits only those that meet
        // it. Looking at every queued rectangle in every band cost more than blending them
        // when thousands of thin shapes each cover a few bands of a tall layer.
        std::vector<std::uint32_t> bandStart(std::size_t(bands) + 1, 0);
        auto bandsOf = [&](const Pending& f) {
            return std::pair{(f.r0 - rowBegin) / bandRows, (f.r1 - 1 - rowBegin) / bandRows};
        };
        for (const Pending& f : pending_) {
            const auto [first, last] = bandsOf(f);
            for (int b = first; b <= last; ++b)
                ++bandStart[std::size_t(b) + 1];
        }
        for (int b = 0; b < bands; ++b)
            bandStart[std::size_t(b) + 1] += bandStart[std::size_t(b)];
        queuedByBand_.resize(bandStart.back());
        {
            std::vector<std::uint32_t> at(bandStart.begin(), bandStart.end() - 1);
            for (std::size_t k = 0; k < pending_.size(); ++k) {
                const auto [first, last] = bandsOf(pending_[k]);
                for (int b = first; b <= last; ++b)
                    queuedByBand_[at[std::size_t(b)]++] = std::uint32_t(k);
            }
        }
        std::atomic<int> nextBand{0};
        const auto work = [&] {
            for (int k; (k = nextBand.fetch_add(1)) < bands;)
                blendRows(rowBegin + k * bandRows, std::min(rowEnd, rowBegin + (k + 1) * bandRows),
                          queuedByBand_.data() + bandStart[std::size_t(k)],
                          queuedByBand_.data() + bandStart[std::size_t(k) + 1]);
        };
        const int threads =
            pendingPixels_ < kThreadedPixels
                ? 1
                : std::clamp(int(std::thread::hardware_concurrency()), 1, std::min(8, bands));
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(work);
        work();
        for (std::thread& w : workers)
            w.join();
        pending_.clear();
        pendingPixels_ = 0;
    }

    double dpr_;
    double clipX0_, clipY0_, clipX1_, clipY1_; // device pixels
    int x0_, y0_, width_, height_;
    std::vector<float> pixels_; // premultiplied red, green, blue, alpha
    std::vector<Pending> pending_;
    std::vector<std::uint32_t> queuedByBand_;
    std::size_t pendingPixels_ = 0;
    int dirtyX0_ = std::numeric_limits<int>::max(), dirtyY0_ = std::numeric_limits<int>::max();
    int dirtyX1_ = std::numeric_limits<int>::min(), dirtyY1_ = std::numeric_limits<int>::min();
};

// Bounding box of device points, grown point by point.
struct Bounds {
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    void add(const QPointF& p) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    QRectF rect() const { return QRectF(QPointF(left, top), QPointF(right, bottom)); }
    bool thin() const { return right - left < kThin || bottom - top < kThin; }
    // Whether a shape reaching `margin` beyond these bounds can show inside clip.
    bool meets(const QRectF& clip, double margin) const {
        return left - margin <= clip.right() && right + margin >= clip.left() &&
               top - margin <= clip.bottom() && bottom + margin >= clip.top();
    }
};

// What paintAxes hands to each drawing.
struct Canvas {
    QPainter& painter;
    const Mapping& map;
    QRectF clip;
    double scale;
    CoverageLayer* layer; // only on raster devices
    double pixelRatio;    // device pixels per unit of the painter's coordinates
    QPolygonF scratch;
    SvgRectRuns* svgRects; // only on SVG generators

    void compositeLayer() {
        if (layer) layer->composite(painter);
    }
};

void paintBars(const DrawingRecord& record, const double* xs, const double* heights,
               Canvas& canvas) {
    const Mapping& map = canvas.map;
    const double width = record.barWidth;
    // Bars narrower than a pixel are merged per pixel column: that is all a raster shows,
    // and it keeps pages of thousand-bar histograms fast and their vector files small.
    QVector<QRectF> wide;
    struct Column {
        long column;
        double top, bottom;
    };
    std::vector<Column> columns;
    const double base = map.py(0.0);
    // Device pixels, not units: a PNG at twice the figure size keeps its finer columns.
    const double ratio = canvas.pixelRatio;
    for (std::size_t k = 0; k < record.count; ++k) {
        const double h = heights[k];
        if (!std::isfinite(h) || !std::isfinite(xs[k])) continue;
        const double x0 = map.px(xs[k] - width / 2);
        const double x1 = map.px(xs[k] + width / 2);
        const double top = std::min(base, map.py(h));
        const double bottom = std::max(base, map.py(h));
        if ((x1 - x0) * ratio >= 1.0) {
            wide.append(QRectF(QPointF(x0, top), QPointF(x1, bottom)));
            continue;
        }
        const long column = long(std::floor((x0 + x1) / 2 * ratio));
        if (!columns.empty() && columns.back().column == column) {
            columns.back().top = std::min(columns.back().top, top);
            columns.back().bottom = std::max(columns.back().bottom, bottom);
        } else {
            columns.push_back({column, top, bottom});
        }
    }
    // Bars come in order of x as a rule; any others are brought into it, then each column
    // spans all of its bars.
    const auto leftOf = [](const Column& a, const Column& b) { return a.column < b.column; };
    if (!std::is_sorted(columns.begin(), columns.end(), leftOf)) {
        std::stable_sort(columns.begin(), columns.end(), leftOf);
        std::size_t kept = 0;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (kept > 0 && columns[kept - 1].column == columns[k].column) {
                columns[kept - 1].top = std::min(columns[kept - 1].top, columns[k].top);
                columns[kept - 1].bottom = std::max(columns[kept - 1].bottom, columns[k].bottom);
            } else {
                columns[kept++] = columns[k];
            }
        }
        columns.resize(kept);
    }
    for (const Column& c : columns)
        wide.append(QRectF(double(c.column) / ratio, c.top, 1.0 / ratio,
                           std::max(c.bottom - c.top, 0.0)));
    canvas.compositeLayer();
    QPainter& painter = canvas.painter;
    const QColor colour = toQColor(record.colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.setRenderHint(QPainter::Antialiasing, false);
    wide = fillBarsDirectly(painter, canvas.clip, std::move(wide), colour);
    if (wide.isEmpty()) return;
    if (canvas.svgRects) {
        const QRectF standIn = canvas.svgRects->standIn(wide);
        if (!standIn.isEmpty()) {
            painter.drawRects(&standIn, 1);
            return;
        }
    }
    painter.drawRects(wide);
}

// The pens shapes are drawn with, in the painter's units: a line's, and a polygon's outline.
double linePen(double scale) {
    return std::max(1.0, scale);
}
double outlinePen(double scale) {
    return std::max(0.5, 0.5 * scale);
}

// A thin line run on the layer: square caps and mitred joins make it cover its box grown by
// half the pen.
void layLine(CoverageLayer& layer, const Bounds& bounds, double pen, LayerColour colour) {
    const double h = pen / 2;
    layer.fill(bounds.left - h, bounds.top - h, bounds.right + h, bounds.bottom + h, colour);
}

// A thin polygon on the layer: its fill, then the black outline its pen strokes.
void layPolygon(CoverageLayer& layer, const Bounds& bounds, double pen, LayerColour colour) {
    const QRectF box = bounds.rect();
    layer.fill(box.left(), box.top(), box.right(), box.bottom(), colour);
    layer.frame(box, pen, LayerColour{0.f, 0.f, 0.f});
}

void paintPolyline(const DrawingRecord& record, const double* xs, const double* ys,
                   Canvas& canvas) {
    const double penWidth = linePen(canvas.scale);
    std::optional<LayerColour> layerColour;
    bool penSet = false;
    QPolygonF& run = canvas.scratch;
    run.clear();
    Bounds bounds;
    auto flush = [&] {
        if (run.size() > 1 && bounds.meets(canvas.clip, penWidth)) {
            if (canvas.layer && bounds.thin()) {
                if (!layerColour) layerColour = LayerColour::of(record.colour);
                layLine(*canvas.layer, bounds, penWidth, *layerColour);
            } else {
                canvas.compositeLayer();
                QPainter& painter = canvas.painter;
                if (!penSet) {
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    QPen pen(toQColor(record.colour), penWidth);
                    pen.setCapStyle(Qt::SquareCap);
                    pen.setJoinStyle(Qt::MiterJoin);
                    painter.setPen(pen);
                    painter.setBrush(Qt::NoBrush);
                    penSet = true;
                }
                painter.drawPolyline(run);
            }
        }
        run.clear();
        bounds = Bounds{};
    };
    for (std::size_t k = 0; k < record.count; ++k) {
        if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) {
            flush();
            continue;
        }
        const QPointF p = canvas.map.point(xs[k], ys[k]);
        run.append(p);
        bounds.add(p);
    }
    flush();
}

void paintPolygon(const DrawingRecord& record, const double* xs, const double* ys, Canvas& canvas) {
    QPolygonF& polygon = canvas.scratch;
    polygon.clear();
    Bounds bounds;
    for (std::size_t k = 0; k < record.count; ++k)
        if (std::isfinite(xs[k]) && std::isfinite(ys[k])) {
            const QPointF p = canvas.map.point(xs[k], ys[k]);
            polygon.append(p);
            bounds.add(p);
        }
    if (polygon.size() < 3) return;
    const double penWidth = outlinePen(canvas.scale);
    if (!bounds.meets(canvas.clip, penWidth)) return;
    if (canvas.layer && bounds.thin()) {
        layPolygon(*canvas.layer, bounds, penWidth, LayerColour::of(record.colour));
        return;
    }
    canvas.compositeLayer();
    QPainter& painter = canvas.painter;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, penWidth));
    painter.setBrush(toQColor(record.colour));
    painter.drawPolygon(polygon);
}

// A bevelled square on the coverage layer, as paintPolygon and paintPolyline would lay its
// three shapes there, in their order: the edges run along the square's sides, so all three
// share the square's box, mapped once. False where the layer does not take the square (no
// layer, a square wider than thin, a point not finite): its shapes are then painted one by one.
bool layBevelledSquare(const BevelledSquareShapes& s, Canvas& canvas, LayerColour first,
                       LayerColour second) {
    if (!canvas.layer) return false;
    Bounds bounds;
    for (std::size_t k = 0; k < s.squareX.size(); ++k) {
        if (!std::isfinite(s.squareX[k]) || !std::isfinite(s.squareY[k])) return false;
        bounds.add(canvas.map.point(s.squareX[k], s.squareY[k]));
    }
    if (!bounds.thin()) return false;
    if (const double outline = outlinePen(canvas.scale); bounds.meets(canvas.clip, outline))
        layPolygon(*canvas.layer, bounds, outline, LayerColour::of(s.fill));
    if (const double pen = linePen(canvas.scale); bounds.meets(canvas.clip, pen)) {
        layLine(*canvas.layer, bounds, pen, first);
        layLine(*canvas.layer, bounds, pen, second);
    }
    return true;
}

// Paints the drawings of axes with the clip already set on the painter.
void paintDrawings(const Axes& axes, const Mapping& map, QPainter& painter, const QRectF& clip,
                   double scale, SvgRectRuns* svgRects = nullptr) {
    const QPaintEngine* engine = painter.paintEngine();
    std::optional<CoverageLayer> layer;
    if (engine && engine->type() == QPaintEngine::Raster && axes.drawingCount() > kDenseDrawings)
        layer.emplace(clip, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    const double ratio =
        painter.device() ? std::max(1.0, painter.device()->devicePixelRatioF()) : 1.0;
    if (!engine || engine->type() != QPaintEngine::SVG) svgRects = nullptr;
    Canvas canvas{painter, map, clip, scale, layer ? &*layer : nullptr, ratio, {}, svgRects};
    const double* xs = axes.drawingXs().data();
    const double* ys = axes.drawingYs().data();
    // A bevelled square's edges, white and black.
    const LayerColour light = LayerColour::of({1, 1, 1}), dark = LayerColour::of({0, 0, 0});
    for (const DrawingRecord& r : axes.drawingRecords()) {
        switch (r.kind) {
        case DrawingKind::BarSeries:
            paintBars(r, xs + r.offset, ys + r.offset, canvas);
            break;
        case DrawingKind::Polyline:
            paintPolyline(r, xs + r.offset, ys + r.offset, canvas);
            break;
        case DrawingKind::FilledPolygon:
            paintPolygon(r, xs + r.offset, ys + r.offset, canvas);
            break;
        case DrawingKind::RaisedSquare:
        case DrawingKind::SunkenSquare: {
            const bool raised = r.kind == DrawingKind::RaisedSquare;
            const BevelledSquareShapes s =
                bevelledSquareShapes(xs[r.offset], ys[r.offset], r.barWidth, r.colour, raised);
            if (layBevelledSquare(s, canvas, raised ? light : dark, raised ? dark : light))
                break;
            auto shape = [](DrawingKind kind, Rgb colour, std::size_t count) {
                return DrawingRecord{colour, 0.0, 0, count, kind};
            };
            paintPolygon(shape(DrawingKind::FilledPolygon, s.fill, s.squareX.size()),
                         s.squareX.data(), s.squareY.data(), canvas);
            paintPolyline(shape(DrawingKind::Polyline, s.first, s.firstX.size()),
                          s.firstX.data(), s.firstY.data(), canvas);
            paintPolyline(shape(DrawingKind::Polyline, s.second, s.secondX.size()),
                          s.secondX.data(), s.secondY.data(), canvas);
            break;
        }
        }
    }
    canvas.compositeLayer();
}

void paintText(QPainter& painter, const PlacedText& text) {
    if (text.text.isEmpty()) return;
    // A painter marks its font changed on every setFont, and an SVG generator then opens a
    // group of its own for each text.
    if (painter.font() != text.font) painter.setFont(text.font);
    const QColor colour = toQColor(text.colour);
    if (painter.pen() != QPen(colour)) painter.setPen(colour);
    const int flags = Qt::AlignCenter | Qt::TextDontClip;
    if (!text.rotated) {
        painter.drawText(text.box, flags, text.text);
        return;
    }
    painter.save();
    painter.translate(text.box.center());
    painter.rotate(-90);
    painter.drawText(
        QRectF(-text.box.height() / 2, -text.box.width() / 2, text.box.height(), text.box.width()),
        flags, text.text);
    painter.restore();
}

// A framed white box: one line per entry, a square swatch of the entry's colour with a black
// edge, then its text.
void paintLegend(const std::vector<LegendEntry>& entries, QPainter& painter, const QRectF& frame,
                 const QFont& font, double gap) {
    if (entries.empty() || frame.isEmpty()) return;
    const QFontMetricsF metrics(font);
    const double line = metrics.height() * 1.3;
    const double swatch = metrics.height() * 0.8;
    const double pad = 3 * gap;
    QPen pen(Qt::black, 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    painter.setFont(font);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const double top = frame.top() + pad + line * static_cast<double>(k);
        painter.setBrush(toQColor(entries[k].colour));
        painter.drawRect(QRectF(frame.left() + pad, top, swatch, swatch));
        painter.drawText(
            QRectF(frame.left() + pad + swatch + pad, top + swatch / 2 - metrics.height() / 2,
                   frame.right() - pad - (frame.left() + pad + swatch + pad), metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
            QString::fromStdString(entries[k].text));
    }
    painter.setBrush(Qt::NoBrush);
}

void paintAxes(const AxesLayout& layout, QPainter& painter, double scale,
               const FigureRenderer::Options& options) {
    const Axes& axes = *layout.axes;
    const QRectF& box = layout.box;
    const auto [xLow, xHigh] = axes.xlim();
    const auto [yLow, yHigh] = axes.ylim();
    const Mapping map{box, xLow, xHigh, yLow, yHigh, axes.yReversed()};
    const double tickLength = std::max(2.0, 4.0 * scale);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, toQColor(axes.color()));

    if (axes.grid()) {
        QPen gridPen(QColor(0, 0, 0, 90), 1.0, Qt::DotLine);
        gridPen.setCosmetic(true);
        painter.setPen(gridPen);
        for (double t : layout.xTicks)
            painter.drawLine(QPointF(map.px(t), box.top()), QPointF(map.px(t), box.bottom()));
        for (double t : layout.yTicks)
            painter.drawLine(QPointF(box.left(), map.py(t)), QPointF(box.right(), map.py(t)));
    }

    // The frame and ticks lie under the drawings, so a frame line drawn at the limits shows.
    QPen framePen(Qt::black, 1.0);
    framePen.setCosmetic(true);
    painter.setPen(framePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    for (double t : layout.xTicks) {
        const double x = map.px(t);
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x, box.bottom() - tickLength));
        painter.drawLine(QPointF(x, box.top()), QPointF(x, box.top() + tickLength));
    }
    for (double t : layout.yTicks) {
        const double y = map.py(t);
        painter.drawLine(QPointF(box.left(), y), QPointF(box.left() + tickLength, y));
        painter.drawLine(QPointF(box.right(), y), QPointF(box.right() - tickLength, y));
    }

    const QRectF clip = box.adjusted(-1, -1, 1, 1);
    const QPaintEngine* engine = painter.paintEngine();
    const bool vector = !engine || engine->type() != QPaintEngine::Raster;
    if (vector && options.rasteriseAbove > 0 && axes.drawingCount() > options.rasteriseAbove) {
        // Too many shapes for a vector file to be of use: the plot area goes in as an image at
        // the device's own resolution, the frame, ticks and texts stay vectors.
        const QRect pixels = clip.toAlignedRect();
        QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter raster(&image);
            raster.translate(-pixels.topLeft());
            raster.setClipRect(clip);
            paintDrawings(axes, map, raster, clip, scale);
        }
        painter.drawImage(pixels.topLeft(), image);
    } else {
        painter.save();
        painter.setClipRect(clip);
        paintDrawings(axes, map, painter, clip, scale, options.svgRects);
        painter.restore();
    }

    for (const TickLabel& l : layout.xTickLabels)
        paintText(painter, l.label);
    for (const TickLabel& l : layout.yTickLabels)
        paintText(painter, l.label);
    paintText(painter, layout.title);
    paintText(painter, layout.xLabel);
    paintText(painter, layout.note);
    paintText(painter, layout.yLabel);
    paintLegend(axes.legend(), painter, layout.legend, layout.tickFont, 2.0 * scale);
}

void paintFigureLegend(const FigureLayout& layout, QPainter& painter) {
    QPen pen(Qt::black, 1.0);
    pen.setCosmetic(true);
    for (const PlacedLegendEntry& e : layout.legendEntries) {
        painter.setPen(pen);
        painter.setBrush(toQColor(e.colour));
        painter.drawRect(e.swatch);
        paintText(painter, e.label);
    }
    painter.setBrush(Qt::NoBrush);
}

} // namespace

void FigureRenderer::paint(const Figure& figure, QPainter& painter, const QRectF& area) {
    paint(figure, painter, area, Options{});
}

void FigureRenderer::paint(const Figure& figure, QPainter& painter, const QRectF& area,
                           const Options& options) {
    paint(figure, FigureLayout::of(figure, area), painter, options);
}

void FigureRenderer::paint(const Figure& figure, const FigureLayout& layout, QPainter& painter,
                           const Options& options) {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(layout.area, toQColor(figure.color()));
    for (const AxesLayout& axes : layout.axes)
        paintAxes(axes, painter, layout.scale, options);
    paintText(painter, layout.title);
    paintText(painter, layout.xLabel);
    paintText(painter, layout.yLabel);
    paintFigureLegend(layout, painter);
    painter.restore();
}

} // namespace qvrt
