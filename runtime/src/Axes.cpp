#include "qvrt/Axes.h"

#include "qvrt/RuntimeError.h"
#include "qvrt/TickLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvrt {

namespace {

void requirePairs(std::size_t x, std::size_t y, const char* what) {
    if (x != y)
        throw RuntimeError(std::string(what) + ": x and y must have the same number of elements.");
}

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double v) {
        if (!std::isfinite(v)) return;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    bool valid() const { return low <= high; }
};

} // namespace

Axes::Axes(AxesPosition position, double fontSize, std::optional<SubplotCell> cell)
    : position_(position), cell_(cell), defaultFontSize_(fontSize), fontSize_(fontSize) {
    clear(true);
}

void Axes::prepareForDrawing() {
    if (!hold_) clear(true);
}

void Axes::reserve(std::size_t drawings, std::size_t points) {
    records_.reserve(records_.size() + drawings);
    xs_.reserve(xs_.size() + points);
    ys_.reserve(ys_.size() + points);
}

void Axes::append(DrawingKind kind, std::span<const double> xv, std::span<const double> yv,
                  Rgb colour, double barWidth) {
    drawingValues_.reset();
    const std::size_t offset = xs_.size();
    // Element by element: most drawings are a handful of points, where a range insert pays
    // a library copy call for each.
    for (const double v : xv)
        xs_.push_back(v);
    for (const double v : yv)
        ys_.push_back(v);
    records_.push_back(DrawingRecord{colour, barWidth, offset, xv.size(), kind});
}

void Axes::fill(const Matrix& x, const Matrix& y, Rgb colour) {
    fill(std::span(x.values()), std::span(y.values()), colour);
}

void Axes::plot(const Matrix& x, const Matrix& y, Rgb colour) {
    plot(std::span(x.values()), std::span(y.values()), colour);
}

void Axes::fill(std::span<const double> x, std::span<const double> y, Rgb colour) {
    requirePairs(x.size(), y.size(), "fill");
    prepareForDrawing();
    append(DrawingKind::FilledPolygon, x, y, colour, 0.0);
}

void Axes::plot(std::span<const double> x, std::span<const double> y, Rgb colour) {
    requirePairs(x.size(), y.size(), "plot");
    prepareForDrawing();
    append(DrawingKind::Polyline, x, y, colour, 0.0);
}

void Axes::bar(const Matrix& x, const Matrix& heights, Rgb colour) {
    requirePairs(x.numel(), heights.numel(), "bar");
    prepareForDrawing();
    std::vector<double> sorted = x.values();
    std::sort(sorted.begin(), sorted.end());
    double spacing = 1.0;
    bool first = true;
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        const double gap = sorted[k] - sorted[k - 1];
        if (gap > 0 && (first || gap < spacing)) spacing = gap, first = false;
    }
    append(DrawingKind::BarSeries, x.values(), heights.values(), colour, 0.8 * spacing);
}

const std::vector<Drawing>& Axes::drawings() const {
    if (drawingValues_) return *drawingValues_;
    std::vector<Drawing> out;
    out.reserve(records_.size());
    for (const DrawingRecord& r : records_) {
        const auto first = static_cast<std::ptrdiff_t>(r.offset);
        const auto last = static_cast<std::ptrdiff_t>(r.offset + r.count);
        std::vector<double> x(xs_.begin() + first, xs_.begin() + last);
        std::vector<double> y(ys_.begin() + first, ys_.begin() + last);
        switch (r.kind) {
        case DrawingKind::FilledPolygon:
            out.emplace_back(FilledPolygon{std::move(x), std::move(y), r.colour});
            break;
        case DrawingKind::Polyline:
            out.emplace_back(Polyline{std::move(x), std::move(y), r.colour});
            break;
        case DrawingKind::BarSeries:
            out.emplace_back(BarSeries{std::move(x), std::move(y), r.colour, r.barWidth});
            break;
        }
    }
    drawingValues_ = std::move(out);
    return *drawingValues_;
}

void Axes::clear(bool resetProperties) {
    records_.clear();
    xs_.clear();
    ys_.clear();
    // A cleared axes that is drawn into again should not keep the capacity of a huge map.
    records_.shrink_to_fit();
    xs_.shrink_to_fit();
    ys_.shrink_to_fit();
    drawingValues_.reset();
    title_ = xLabel_ = yLabel_ = note_ = text("", 0, {});
    legend_.clear();
    if (!resetProperties) return;
    fontSize_ = defaultFontSize_;
    title_ = xLabel_ = yLabel_ = note_ = text("", 0, {});
    xMode_ = yMode_ = LimitMode::Auto;
    xLim_ = yLim_ = {0.0, 1.0};
    xTicks_.reset();
    yTicks_.reset();
    xTickLabels_.clear();
    yTickLabels_.clear();
    yReversed_ = false;
    colour_ = {1, 1, 1};
    hold_ = false;
    grid_ = false;
}

std::optional<Axes::Extent> Axes::dataExtent() const {
    Range xr, yr;
    for (const DrawingRecord& r : records_) {
        const double* x = xs_.data() + r.offset;
        const double* y = ys_.data() + r.offset;
        if (r.kind == DrawingKind::BarSeries) {
            for (std::size_t k = 0; k < r.count; ++k) {
                xr.add(x[k] - r.barWidth / 2);
                xr.add(x[k] + r.barWidth / 2);
                yr.add(0.0);
                yr.add(y[k]);
            }
            continue;
        }
        for (std::size_t k = 0; k < r.count; ++k) {
            if (!std::isfinite(x[k]) || !std::isfinite(y[k])) continue;
            xr.add(x[k]);
            yr.add(y[k]);
        }
    }
    if (!xr.valid() || !yr.valid()) return std::nullopt;
    return Extent{xr.low, xr.high, yr.low, yr.high};
}

std::pair<double, double> Axes::xlim() const {
    if (xMode_ == LimitMode::Manual) return xLim_;
    const auto extent = dataExtent();
    return extent ? TickLayout::niceLimits(extent->xLow, extent->xHigh)
                  : std::pair<double, double>{0.0, 1.0};
}

std::pair<double, double> Axes::ylim() const {
    if (yMode_ == LimitMode::Manual) return yLim_;
    const auto extent = dataExtent();
    return extent ? TickLayout::niceLimits(extent->yLow, extent->yHigh)
                  : std::pair<double, double>{0.0, 1.0};
}

void Axes::setXLim(double low, double high) {
    if (!(low < high)) throw RuntimeError("Axis limits must be increasing.");
    xLim_ = {low, high};
    xMode_ = LimitMode::Manual;
}

void Axes::setYLim(double low, double high) {
    if (!(low < high)) throw RuntimeError("Axis limits must be increasing.");
    yLim_ = {low, high};
    yMode_ = LimitMode::Manual;
}

void Axes::setXLimMode(LimitMode mode) {
    if (mode == LimitMode::Manual && xMode_ == LimitMode::Auto) xLim_ = xlim();
    xMode_ = mode;
}

void Axes::setYLimMode(LimitMode mode) {
    if (mode == LimitMode::Manual && yMode_ == LimitMode::Auto) yLim_ = ylim();
    yMode_ = mode;
}

void Axes::axisTight() {
    const auto extent = dataExtent();
    if (!extent) return;
    if (extent->xLow < extent->xHigh)
        setXLim(extent->xLow, extent->xHigh);
    else
        setXLimMode(LimitMode::Manual);
    if (extent->yLow < extent->yHigh)
        setYLim(extent->yLow, extent->yHigh);
    else
        setYLimMode(LimitMode::Manual);
}

std::vector<double> Axes::xtick() const {
    if (xTicks_) return *xTicks_;
    const auto [low, high] = xlim();
    return TickLayout::ticks(low, high);
}

std::vector<double> Axes::ytick() const {
    if (yTicks_) return *yTicks_;
    const auto [low, high] = ylim();
    return TickLayout::ticks(low, high);
}

AxesText Axes::text(std::string content, double fontSize, Rgb colour) const {
    return AxesText{std::move(content), fontSize > 0 ? fontSize : fontSize_, colour};
}

void Axes::setTitle(std::string content, double fontSize, Rgb colour) {
    title_ = text(std::move(content), fontSize, colour);
}

void Axes::setXLabel(std::string content, double fontSize, Rgb colour) {
    xLabel_ = text(std::move(content), fontSize, colour);
}

void Axes::setYLabel(std::string content, double fontSize, Rgb colour) {
    yLabel_ = text(std::move(content), fontSize, colour);
}

void Axes::setNote(std::string content, double fontSize, Rgb colour) {
    note_ = text(std::move(content), fontSize, colour);
}

} // namespace qvrt
