#pragma once

#include "qvrt/Axes.h"
#include "qvrt/Rgb.h"

#include <memory>
#include <vector>

namespace qvrt {

// One figure: numbered, coloured, sized in pixels, holding axes in creation order.
class Figure {
public:
    static constexpr int DefaultWidth = 800;
    static constexpr int DefaultHeight = 600;
    // The position of axes made without a grid: room for tick labels and texts around them.
    static constexpr AxesPosition DefaultPosition{0.13, 0.11, 0.775, 0.815};

    Figure(int number, double axesFontSize) : number_(number), axesFontSize_(axesFontSize) {}

    int number() const { return number_; }
    Rgb color() const { return colour_; }
    void setColor(Rgb colour) { colour_ = colour; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int width, int height);

    // The current axes, made at the default position when the figure has none.
    Axes& gca();
    // Cell p of an m x n grid, numbered row by row from the top left, made current. An axes
    // already made for that cell is reused; axes that the new cell would overlap go.
    Axes& subplot(int rows, int cols, int index);
    bool hasAxes() const { return !axes_.empty(); }
    const std::vector<std::unique_ptr<Axes>>& axes() const { return axes_; }
    // clf: all axes go.
    void clear();

    // Where cell p of an m x n grid lies.
    static AxesPosition subplotPosition(int rows, int cols, int index);

private:
    int number_;
    double axesFontSize_;
    Rgb colour_{0.8, 0.8, 0.8};
    int width_ = DefaultWidth;
    int height_ = DefaultHeight;
    std::vector<std::unique_ptr<Axes>> axes_;
    Axes* current_ = nullptr;
};

} // namespace qvrt
