/*
 * Keeps a figure's axes, which the figure owns, along with its own title, axis labels and legend,
 * and which axes are current. gca makes an axes at the default place on first use. subplot turns a
 * grid cell into a position, then reuses an axes already at exactly that position or replaces any
 * axes it overlaps.
 */
#include "qvrt/Figure.h"

#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <string>

namespace qvrt {

namespace {

bool overlaps(const AxesPosition& a, const AxesPosition& b) {
    // The tolerance lets boxes that only share an edge, as neighbouring grid cells do, count as
    // apart.
    const double tolerance = 1e-9;
    return a.left < b.left + b.width - tolerance && b.left < a.left + a.width - tolerance &&
           a.bottom < b.bottom + b.height - tolerance && b.bottom < a.bottom + a.height - tolerance;
}

} // namespace

void Figure::setSize(int width, int height) {
    if (width < 1 || height < 1) throw RuntimeError("A figure needs a positive size.");
    width_ = width;
    height_ = height;
}

Axes& Figure::gca() {
    if (!current_) {
        axes_.push_back(std::make_unique<Axes>(DefaultPosition, axesFontSize_));
        current_ = axes_.back().get();
    }
    return *current_;
}

AxesPosition Figure::subplotPosition(int rows, int cols, int index) {
    if (rows == 1 && cols == 1) return DefaultPosition;
    // The grid spans the figure inside small outer margins; inside each cell the box leaves
    // room on the left and below for tick labels and above for the title.
    const double left = 0.04, right = 0.985, bottom = 0.05, top = 0.965;
    const double cellWidth = (right - left) / cols;
    const double cellHeight = (top - bottom) / rows;
    // Example: for a 2 x 2 grid at index 3, cells are 0.4725 by 0.4575 and the cell is row 1,
    // column 0. The box then has left 0.1156 and bottom 0.1232, sized 0.378 by 0.3111 in figure
    // fractions counted from the bottom.
    const int row = (index - 1) / cols; // 0 at the top
    const int col = (index - 1) % cols;
    return {left + col * cellWidth + 0.16 * cellWidth,
            top - (row + 1) * cellHeight + 0.16 * cellHeight, 0.8 * cellWidth, 0.68 * cellHeight};
}

Axes& Figure::subplot(int rows, int cols, int index) {
    if (rows < 1 || cols < 1 || index < 1 || index > rows * cols)
        throw RuntimeError("Subplot index " + std::to_string(index) + " is outside a " +
                           std::to_string(rows) + " x " + std::to_string(cols) + " grid.");
    const SubplotCell cell{rows, cols, index};
    const AxesPosition position = subplotPosition(rows, cols, index);
    for (const auto& axes : axes_)
        if (axes->position() == position) {
            current_ = axes.get();
            return *current_;
        }
    // Overlapped axes are destroyed before the new one is added, and current_ is set again right
    // after, so it is not left on a removed axes.
    std::erase_if(axes_, [&](const std::unique_ptr<Axes>& axes) {
        return overlaps(axes->position(), position);
    });
    axes_.push_back(std::make_unique<Axes>(position, axesFontSize_, cell));
    current_ = axes_.back().get();
    return *current_;
}

void Figure::clear() {
    axes_.clear();
    current_ = nullptr;
    title_ = xLabel_ = yLabel_ = AxesText{};
    legend_.clear();
}

void Figure::setTitle(std::string text, double fontSize, Rgb colour) {
    title_ = AxesText{std::move(text), fontSize, colour};
}

void Figure::setXLabel(std::string text, double fontSize, Rgb colour) {
    xLabel_ = AxesText{std::move(text), fontSize, colour};
}

void Figure::setYLabel(std::string text, double fontSize, Rgb colour) {
    yLabel_ = AxesText{std::move(text), fontSize, colour};
}

void Figure::setLegend(std::vector<LegendEntry> entries, double fontSize) {
    legend_ = std::move(entries);
    legendFontSize_ = fontSize;
}

} // namespace qvrt
