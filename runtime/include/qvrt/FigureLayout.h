#pragma once

#include "qvrt/Figure.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

namespace qvrt {

// A text as it goes onto the figure: what it says, its font and the box it takes up (for a
// rotated text, the box on the device, not the one before the turn).
struct PlacedText {
    QString text;
    QFont font;
    QRectF box;
    Rgb colour;
    bool rotated = false; // read from bottom to top
};

// A tick label and the tick it belongs to.
struct TickLabel {
    double value;
    PlacedText label;
};

// Where everything of one axes goes at one figure size.
struct AxesLayout {
    const Axes* axes = nullptr;
    QRectF box;  // the plot area
    QRectF cell; // what its labels may take up: its grid cell, or the whole figure
    std::vector<double> xTicks, yTicks; // the ticks drawn, inside the limits
    // The labelled ones among them: a label that would run into its neighbour or out of the
    // cell is left out.
    std::vector<TickLabel> xTickLabels, yTickLabels;
    QFont tickFont;
    PlacedText title, xLabel, yLabel, note; // empty text: not drawn
    QRectF legend;                          // empty: none

    // Every tick label box, x then y.
    std::vector<QRectF> tickLabelBoxes() const;
};

// One line of a figure legend: its swatch and its text.
struct PlacedLegendEntry {
    QRectF swatch;
    PlacedText label;
    Rgb colour;
};

// Where the renderer puts every part of a figure painted into `area` (device pixels). The
// renderer paints from this and nothing else, so what a test reads here is what a file shows.
//
// The figure's own title, x and y labels and legend take bands along the edges of the area
// (title and legend at the top, x label at the bottom, y label at the left); the axes share
// what is left. Axes made by subplot get their boxes from their grid cell and the extents of
// their labels: every axes of a grid keeps its tick labels, title and labels inside its own
// cell, so no label of one panel can run into a neighbouring one at any size. Automatic ticks
// are thinned to what the box has room for (fewer steps of 1, 2 or 5 times a power of ten).
// Axes placed by position keep their fractions of the area.
struct FigureLayout {
    QRectF area;
    double scale = 1.0;           // of fonts and tick lengths: area against the figure's pixel size
    std::vector<AxesLayout> axes; // in the figure's order
    PlacedText title, xLabel, yLabel;
    QRectF legend; // the band the legend entries stand in; empty: none
    std::vector<PlacedLegendEntry> legendEntries;

    static FigureLayout of(const Figure& figure, const QRectF& area);
    // At the figure's own pixel size.
    static FigureLayout of(const Figure& figure);
};

// The pixel font of a size in points: the figure's pixel size assumes 96 dots per inch.
QFont figureFont(double points, double scale);

// A tick label as the renderer writes it: shortest form, thousands from 10,000 up as "k"
// ("12.5k"), exponents without padding ("1e-5", "2e7").
QString tickText(double value);

} // namespace qvrt
