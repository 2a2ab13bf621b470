#pragma once

#include "qvrt/Matrix.h"
#include "qvrt/Rgb.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qvrt {

enum class LimitMode { Auto, Manual };

// What a routine drew, kept as plain data so that tests can look at it and the renderer
// can paint it at any size.
struct FilledPolygon {
    std::vector<double> x, y;
    Rgb colour;
};
struct Polyline {
    std::vector<double> x, y; // a NaN point breaks the line
    Rgb colour;
};
struct BarSeries {
    std::vector<double> x, heights;
    Rgb colour;
    double width; // of each bar, in x units
};
using Drawing = std::variant<FilledPolygon, Polyline, BarSeries>;

// RaisedSquare and SunkenSquare stand for the three drawings of a bevelled square (see
// Axes::bevelledSquare): one record and one point instead of three records and eleven points.
enum class DrawingKind : std::uint8_t {
    FilledPolygon,
    Polyline,
    BarSeries,
    RaisedSquare,
    SunkenSquare
};

// How an axes keeps a drawing: its points are the `count` entries from `offset` of the axes'
// flat coordinate arrays (for bars: centres in x, heights in y; for a bevelled square its
// centre). A map of half a million elements is some 1.5 million drawings, and one heap vector
// per coordinate list made the model many times larger than its numbers.
struct DrawingRecord {
    Rgb colour;
    double barWidth; // BarSeries: the bars' width; a bevelled square: its side
    std::size_t offset;
    std::size_t count;
    DrawingKind kind;
};

// The drawings a bevelled square stands for, in the order they are drawn: the filled square,
// then the edge along its low x and low y sides (x - s/2, y + s/2) -> (x - s/2, y - s/2) ->
// (x + s/2, y - s/2), then the edge along the other two. A raised square has the first edge
// white and the second black, a sunken one the reverse; with y reversed (a Hinton map) the
// first edge is the left and top one, so light falls from the top left.
struct BevelledSquareShapes {
    std::array<double, 5> squareX, squareY;
    std::array<double, 3> firstX, firstY, secondX, secondY;
    Rgb fill, first, second;
};
BevelledSquareShapes bevelledSquareShapes(double x, double y, double side, Rgb fill, bool raised);

struct AxesText {
    std::string text;
    double fontSize = 10.0; // points
    Rgb colour{0, 0, 0};
};

// One line of a legend: a colour swatch and its text.
struct LegendEntry {
    std::string text;
    Rgb colour;
    bool operator==(const LegendEntry&) const = default;
};

// Where the axes box lies in its figure, as fractions of the figure's width and height,
// measured from the bottom left.
struct AxesPosition {
    double left, bottom, width, height;
    bool operator==(const AxesPosition&) const = default;
};

// The m x n grid cell p (row by row from the top left) that made a subplot.
struct SubplotCell {
    int rows, cols, index;
    bool operator==(const SubplotCell&) const = default;
};

// One axes box of a figure: its drawings and properties.
//
// Without hold, every drawing call first clears the axes and resets their properties (keeping
// the position and the labels' default font size), so a new plot replaces the old one; with
// hold on, drawings accumulate.
class Axes {
public:
    Axes(AxesPosition position, double fontSize, std::optional<SubplotCell> cell = {});

    // Drawings. x and y are vectors of equal length (any orientation).
    void fill(const Matrix& x, const Matrix& y, Rgb colour);
    void plot(const Matrix& x, const Matrix& y, Rgb colour);
    void plot(const Matrix& x, const Matrix& y, char colourLetter) {
        plot(x, y, Rgb::fromLetter(colourLetter));
    }
    // A square of this side centred on (x, y), filled and edged as bevelledSquareShapes says:
    // what a fill and two plots of those points draw, kept as one drawing of one point.
    // drawings() lists it as those three, and drawingCount() counts three.
    void bevelledSquare(double x, double y, double side, Rgb fill, bool raised);
    // Bars centred on x, 0.8 of the smallest x spacing wide, from 0 to each height.
    void bar(const Matrix& x, const Matrix& heights, Rgb colour);
    void bar(const Matrix& x, const Matrix& heights, char colourLetter) {
        bar(x, heights, Rgb::fromLetter(colourLetter));
    }
    // Room for this many more drawings of this many points in all, for a routine that knows
    // how much it will draw: the store then grows once instead of through copies of itself
    // (a whole-recording activity map holds some 1.6 million drawings). Draws nothing.
    void reserve(std::size_t drawings, std::size_t points);
    // The drawings as separate values, built from the compact store on the first call after a
    // change; the reference stays valid until the next drawing call or clear.
    const std::vector<Drawing>& drawings() const;
    // The compact store the renderer reads without building the above.
    std::size_t drawingCount() const { return drawingCount_; }
    const std::vector<DrawingRecord>& drawingRecords() const { return records_; }
    const std::vector<double>& drawingXs() const { return xs_; }
    const std::vector<double>& drawingYs() const { return ys_; }

    // cla: removes the drawings and texts; with resetProperties (cla "reset") every property
    // returns to its default too: limits and ticks automatic, y upwards, white, hold and grid
    // off.
    void clear(bool resetProperties = false);

    // Limits in effect: the manual ones, or in automatic mode the data extent widened to whole
    // tick steps ([0, 1] without data).
    std::pair<double, double> xlim() const;
    std::pair<double, double> ylim() const;
    // Setting limits switches their mode to manual.
    void setXLim(double low, double high);
    void setYLim(double low, double high);
    LimitMode xlimMode() const { return xMode_; }
    LimitMode ylimMode() const { return yMode_; }
    // Manual mode keeps the limits in effect at the time of the switch.
    void setXLimMode(LimitMode mode);
    void setYLimMode(LimitMode mode);
    // axis "tight": limits set (manual) to the data extent; an axis whose extent is a single
    // value, or axes without data, keep their limits.
    void axisTight();

    // Tick positions in effect: set ones, or automatic ones over the limits in effect.
    std::vector<double> xtick() const;
    std::vector<double> ytick() const;
    void setXTick(std::vector<double> ticks) { xTicks_ = std::move(ticks); }
    void setYTick(std::vector<double> ticks) { yTicks_ = std::move(ticks); }
    bool xtickManual() const { return xTicks_.has_value(); }
    bool ytickManual() const { return yTicks_.has_value(); }
    // Texts for set ticks, one per tick in the order they were set, for an axis whose
    // positions are not the quantity it shows (a map drawn by bin, labelled in seconds). A tick
    // without a text of its own, and every automatic tick, shows its value. Reset with the
    // other properties.
    void setXTickLabels(std::vector<std::string> labels) { xTickLabels_ = std::move(labels); }
    void setYTickLabels(std::vector<std::string> labels) { yTickLabels_ = std::move(labels); }
    const std::vector<std::string>& xticklabels() const { return xTickLabels_; }
    const std::vector<std::string>& yticklabels() const { return yTickLabels_; }

    // ydir "reverse": y grows downwards, so row 1 of a matrix map is on top.
    bool yReversed() const { return yReversed_; }
    void setYReversed(bool reversed) { yReversed_ = reversed; }
    Rgb color() const { return colour_; }
    void setColor(Rgb colour) { colour_ = colour; }
    bool hold() const { return hold_; }
    void setHold(bool on) { hold_ = on; }
    bool grid() const { return grid_; }
    void setGrid(bool on) { grid_ = on; }
    // Font size of tick labels and the default of the texts below, in points.
    double fontSize() const { return fontSize_; }
    void setFontSize(double points) { fontSize_ = points; }

    // Texts; a font size of 0 means the axes' own.
    void setTitle(std::string text, double fontSize = 0, Rgb colour = {});
    void setXLabel(std::string text, double fontSize = 0, Rgb colour = {});
    void setYLabel(std::string text, double fontSize = 0, Rgb colour = {});
    const AxesText& title() const { return title_; }
    const AxesText& xlabel() const { return xLabel_; }
    const AxesText& ylabel() const { return yLabel_; }
    // A line under the x label, centred like it: what the plot area cannot show, such as the
    // units a map leaves out. Cleared with the other texts.
    void setNote(std::string text, double fontSize = 0, Rgb colour = {});
    const AxesText& note() const { return note_; }

    // legend: a box of colour swatches with their texts beside the axes, at the right; empty
    // for none. Cleared with the texts.
    void setLegend(std::vector<LegendEntry> entries) { legend_ = std::move(entries); }
    const std::vector<LegendEntry>& legend() const { return legend_; }

    const AxesPosition& position() const { return position_; }
    // Moves the box, for instance to leave room for a legend beside it.
    void setPosition(AxesPosition position) { position_ = position; }
    const std::optional<SubplotCell>& subplotCell() const { return cell_; }

    // Smallest box holding every drawing (bars include their base line at 0), if any.
    struct Extent {
        double xLow, xHigh, yLow, yHigh;
    };
    std::optional<Extent> dataExtent() const;

private:
    void prepareForDrawing();
    void append(DrawingKind kind, std::span<const double> x, std::span<const double> y, Rgb colour,
                double barWidth);
    AxesText text(std::string text, double fontSize, Rgb colour) const;

    AxesPosition position_;
    std::optional<SubplotCell> cell_;
    double defaultFontSize_;
    double fontSize_;
    std::vector<DrawingRecord> records_;
    std::vector<double> xs_, ys_;
    std::size_t drawingCount_ = 0;
    mutable std::optional<std::vector<Drawing>> drawingValues_;
    LimitMode xMode_ = LimitMode::Auto;
    LimitMode yMode_ = LimitMode::Auto;
    std::pair<double, double> xLim_{0.0, 1.0};
    std::pair<double, double> yLim_{0.0, 1.0};
    std::optional<std::vector<double>> xTicks_;
    std::optional<std::vector<double>> yTicks_;
    std::vector<std::string> xTickLabels_, yTickLabels_;
    bool yReversed_ = false;
    Rgb colour_{1, 1, 1};
    bool hold_ = false;
    bool grid_ = false;
    AxesText title_, xLabel_, yLabel_, note_;
    std::vector<LegendEntry> legend_;
};

} // namespace qvrt
