/*
 * Keeps an axes' drawings as records pointing into two shared coordinate arrays, and derives from
 * them the data extent, the automatic limits and ticks, and the cached list of Drawing values that
 * renderers read. Each drawing call goes through prepareForDrawing, which empties the axes unless
 * hold is on, then append, which also drops the cached list. drawings() rebuilds that list on
 * demand; a bevelled square is one record but three drawings. Limits and ticks are either set by
 * hand or computed again on each query from the current data through TickLayout.
 */
#include "qvrt/Axes.h"

#include "qvrt/RuntimeError.h"
#include "qvrt/TickLayout.h"

#include <algorithm>
#include <type_traits>
#include <cmath>
#include <limits>

namespace qvrt {

namespace {

void requirePairs(std::size_t x, std::size_t y, const char* what) {
    if (x != y)
        throw RuntimeError(std::string(what) + ": x and y must have the same number of elements.");
}

// Starts inverted (low = +inf, high = -inf), so valid() stays false until at least one finite
// value has been added; non-finite values are ignored.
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
    // The constructor's initialiser has already set fontSize_, so the texts that clear(true) makes
    // get the default size.
    clear(true);
}

void Axes::prepareForDrawing() {
    if (!hold_) clear(true);
}

// Adds to the current sizes, so the capacity covers the drawings still to come on top of those
// already held.
void Axes::reserve(std::size_t drawings, std::size_t points) {
    records_.reserve(records_.size() + drawings);
    xs_.reserve(xs_.size() + points);
    ys_.reserve(ys_.size() + points);
}

void Axes::append(DrawingKind kind, std::span<const double> xv, std::span<const double> yv,
                  Rgb colour, double barWidth) {
    // Any new record makes the cached drawings() result stale.
    drawingValues_.reset();
    const std::size_t offset = xs_.size();
    // Element by element: most drawings are a handful of points, where a range insert pays
    // a library copy call for each.
    for (const double v : xv)
        xs_.push_back(v);
    for (const double v : yv)
        ys_.push_back(v);
    // count comes from xv alone; every caller passes spans of equal length, checked by
    // requirePairs or, for squares, made of one element each.
    records_.push_back(DrawingRecord{colour, barWidth, offset, xv.size(), kind});
    ++drawingCount_;
}

// Scales unit-square outlines by side and centres them on (x, y): with x = 2 and side 4 the square
// spans 0 to 4. The first edge runs down the left side and along the bottom, the second up the
// right side and along the top; raised makes the first edge white and the second black, sunken the
// reverse.
BevelledSquareShapes bevelledSquareShapes(double x, double y, double side, Rgb fill,
                                          bool raised) {
    auto placed = [side](const auto& unit, double at) {
        std::remove_cvref_t<decltype(unit)> out{};
        for (std::size_t k = 0; k < unit.size(); ++k)
            out[k] = unit[k] * side + at;
        return out;
    };
    static constexpr std::array<double, 5> squareX{-0.5, -0.5, 0.5, 0.5, -0.5};
    static constexpr std::array<double, 5> squareY{-0.5, 0.5, 0.5, -0.5, -0.5};
    static constexpr std::array<double, 3> firstX{-0.5, -0.5, 0.5};
    static constexpr std::array<double, 3> firstY{0.5, -0.5, -0.5};
    static constexpr std::array<double, 3> secondX{0.5, 0.5, -0.5};
    static constexpr std::array<double, 3> secondY{-0.5, 0.5, 0.5};
    const Rgb white{1, 1, 1}, black{0, 0, 0};
    return {placed(squareX, x),  placed(squareY, y),  placed(firstX, x), placed(firstY, y),
            placed(secondX, x),  placed(secondY, y),  fill,
            raised ? white : black, raised ? black : white};
}

void Axes::bevelledSquare(double x, double y, double side, Rgb fill, bool raised) {
    prepareForDrawing();
    const double cx[] = {x}, cy[] = {y};
    // The square's side is stored in the record's barWidth field and read back from there by
    // drawings() and dataExtent().
    append(raised ? DrawingKind::RaisedSquare : DrawingKind::SunkenSquare, cx, cy, fill, side);
    // append already counted one, so the total of three matches the filled square and two
    // polylines that drawings() makes from this record.
    drawingCount_ += 2; // the square and its two edges
}

void Axes::fill(const Matrix& x, const Matrix& y, Rgb colour) {
    requirePairs(x.numel(), y.numel(), "fill");
    prepareForDrawing();
    append(DrawingKind::FilledPolygon, x.values(), y.values(), colour, 0.0);
}

void Axes::plot(const Matrix& x, const Matrix& y, Rgb colour) {
    requirePairs(x.numel(), y.numel(), "plot");
    prepareForDrawing();
    append(DrawingKind::Polyline, x.values(), y.values(), colour, 0.0);
}

void Axes::bar(const Matrix& x, const Matrix& heights, Rgb colour) {
    requirePairs(x.numel(), heights.numel(), "bar");
    prepareForDrawing();
    // Bar width is 0.8 times the smallest positive gap between sorted x values: x = {1, 3, 4}
    // gives gaps 2 and 1, so width 0.8. Repeated x values (gap 0) are skipped; a single bar, or
    // bars all at one x, keep the spacing of 1.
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
    // Serves the cached list until append or clear resets it; out is reserved with drawingCount_,
    // which counts every expanded drawing.
    if (drawingValues_) return *drawingValues_;
    std::vector<Drawing> out;
    out.reserve(drawingCount_);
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
        case DrawingKind::RaisedSquare:
        // Square records hold one point (count 1), so x[0] and y[0] are the centre.
        case DrawingKind::SunkenSquare: {
            const BevelledSquareShapes s = bevelledSquareShapes(
                x[0], y[0], r.barWidth, r.colour, r.kind == DrawingKind::RaisedSquare);
            auto list = [](const auto& a) { return std::vector<double>(a.begin(), a.end()); };
            out.emplace_back(FilledPolygon{list(s.squareX), list(s.squareY), s.fill});
            out.emplace_back(Polyline{list(s.firstX), list(s.firstY), s.first});
            out.emplace_back(Polyline{list(s.secondX), list(s.secondY), s.second});
            break;
        }
        }
    }
    drawingValues_ = std::move(out);
    return *drawingValues_;
}

void Axes::clear(bool resetProperties) {
    records_.clear();
    xs_.clear();
    ys_.clear();
    drawingCount_ = 0;
    // A cleared axes that is drawn into again should not keep the capacity of a huge map.
    records_.shrink_to_fit();
    xs_.shrink_to_fit();
    ys_.shrink_to_fit();
    drawingValues_.reset();
    // Texts, legend and data always go; with resetProperties the remaining settings go back to
    // their defaults too.
    title_ = xLabel_ = yLabel_ = note_ = text("", 0, {});
    legend_.clear();
    if (!resetProperties) return;
    fontSize_ = defaultFontSize_;
    // Set again after fontSize_ is restored, so the empty texts carry the default font size rather
    // than the one being discarded.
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
        // A bar covers half its width on each side of x and reaches from 0 to its height: a bar at
        // x = 3 with width 0.8 and height 5 adds x 2.6 to 3.4 and y 0 to 5. Each value is checked
        // for finiteness on its own here.
        if (r.kind == DrawingKind::BarSeries) {
            for (std::size_t k = 0; k < r.count; ++k) {
                xr.add(x[k] - r.barWidth / 2);
                xr.add(x[k] + r.barWidth / 2);
                yr.add(0.0);
                yr.add(y[k]);
            }
            continue;
        }
        if (r.kind == DrawingKind::RaisedSquare || r.kind == DrawingKind::SunkenSquare) {
            // The corners hold every point of the edges too.
            const BevelledSquareShapes s = bevelledSquareShapes(
                x[0], y[0], r.barWidth, r.colour, r.kind == DrawingKind::RaisedSquare);
            for (std::size_t k = 0; k < s.squareX.size(); ++k)
                if (std::isfinite(s.squareX[k]) && std::isfinite(s.squareY[k])) {
                    xr.add(s.squareX[k]);
                    yr.add(s.squareY[k]);
                }
            continue;
        }
        // Points of plain drawings count only when both coordinates are finite, so a NaN break in
        // a line adds neither coordinate of that pair.
        for (std::size_t k = 0; k < r.count; ++k) {
            if (!std::isfinite(x[k]) || !std::isfinite(y[k])) continue;
            xr.add(x[k]);
            yr.add(y[k]);
        }
    }
    // Without any finite point the limits fall back to 0 to 1 in xlim and ylim.
    if (!xr.valid() || !yr.valid()) return std::nullopt;
    return Extent{xr.low, xr.high, yr.low, yr.high};
}

std::pair<double, double> Axes::xlim() const {
    if (xMode_ == LimitMode::Manual) return xLim_;
    const auto extent = dataExtent();
    // Automatic limits are recomputed from the data on each call, widened by niceLimits to whole
    // tick steps.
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
    // Switching from automatic to manual freezes the limits currently shown; manual to manual
    // keeps the stored ones.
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
    // A flat extent (all x equal) cannot be used as increasing limits, so the automatic limits,
    // which niceLimits widens by 1 on each side first, are frozen instead.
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
    // Explicit ticks win; otherwise they follow the current limits, manual or automatic.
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
    // A font size of zero or below means the axes' current font size.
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
