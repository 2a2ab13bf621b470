#pragma once

#include "qvrt/Axes.h"
#include "qvrt/Rgb.h"

#include <memory>
#include <string>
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
    // clf: all axes go, and the figure's own texts and legend.
    void clear();

    // The figure's own texts, for what a page of panels shares: a title across the top, an x
    // label under all the panels, a y label left of them (read upwards). The panels keep the
    // room that is left (see FigureLayout). Empty text: none.
    void setTitle(std::string text, double fontSize = 12, Rgb colour = {});
    void setXLabel(std::string text, double fontSize = 10, Rgb colour = {});
    void setYLabel(std::string text, double fontSize = 10, Rgb colour = {});
    const AxesText& title() const { return title_; }
    const AxesText& xlabel() const { return xLabel_; }
    const AxesText& ylabel() const { return yLabel_; }
    // A legend for the whole figure: its entries in a row under the title (more rows when
    // they do not fit across). Empty: none.
    void setLegend(std::vector<LegendEntry> entries, double fontSize = 9);
    const std::vector<LegendEntry>& legend() const { return legend_; }
    double legendFontSize() const { return legendFontSize_; }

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
    AxesText title_, xLabel_, yLabel_;
    std::vector<LegendEntry> legend_;
    double legendFontSize_ = 9;
};

} // namespace qvrt
