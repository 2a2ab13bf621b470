#include "qvrt/Axes.h"

#include "qvrt/RuntimeError.h"
#include "qvrt/TickLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvrt {

namespace {

void requirePairs(const Matrix& x, const Matrix& y, const char* what) {
    if (x.numel() != y.numel())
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

void Axes::fill(const Matrix& x, const Matrix& y, Rgb colour) {
    requirePairs(x, y, "fill");
    prepareForDrawing();
    drawings_.push_back(FilledPolygon{x.values(), y.values(), colour});
}

void Axes::plot(const Matrix& x, const Matrix& y, Rgb colour) {
    requirePairs(x, y, "plot");
    prepareForDrawing();
    drawings_.push_back(Polyline{x.values(), y.values(), colour});
}

void Axes::bar(const Matrix& x, const Matrix& heights, Rgb colour) {
    requirePairs(x, heights, "bar");
    prepareForDrawing();
    std::vector<double> xs = x.values();
    double spacing = 1.0;
    std::vector<double> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    bool first = true;
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        const double gap = sorted[k] - sorted[k - 1];
        if (gap > 0 && (first || gap < spacing)) spacing = gap, first = false;
    }
    drawings_.push_back(BarSeries{std::move(xs), heights.values(), colour, 0.8 * spacing});
}

void Axes::clear(bool resetProperties) {
    drawings_.clear();
    title_ = xLabel_ = yLabel_ = text("", 0, {});
    if (!resetProperties) return;
    fontSize_ = defaultFontSize_;
    title_ = xLabel_ = yLabel_ = text("", 0, {});
    xMode_ = yMode_ = LimitMode::Auto;
    xLim_ = yLim_ = {0.0, 1.0};
    xTicks_.reset();
    yTicks_.reset();
    yReversed_ = false;
    colour_ = {1, 1, 1};
    hold_ = false;
    grid_ = false;
}

std::optional<Axes::Extent> Axes::dataExtent() const {
    Range xs, ys;
    for (const Drawing& d : drawings_) {
        if (const auto* bars = std::get_if<BarSeries>(&d)) {
            for (std::size_t k = 0; k < bars->x.size(); ++k) {
                xs.add(bars->x[k] - bars->width / 2);
                xs.add(bars->x[k] + bars->width / 2);
                ys.add(0.0);
                ys.add(bars->heights[k]);
            }
            continue;
        }
        const auto* polygon = std::get_if<FilledPolygon>(&d);
        const auto* line = std::get_if<Polyline>(&d);
        const std::vector<double>& x = polygon ? polygon->x : line->x;
        const std::vector<double>& y = polygon ? polygon->y : line->y;
        for (std::size_t k = 0; k < x.size(); ++k) {
            if (!std::isfinite(x[k]) || !std::isfinite(y[k])) continue;
            xs.add(x[k]);
            ys.add(y[k]);
        }
    }
    if (!xs.valid() || !ys.valid()) return std::nullopt;
    return Extent{xs.low, xs.high, ys.low, ys.high};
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

} // namespace qvrt
