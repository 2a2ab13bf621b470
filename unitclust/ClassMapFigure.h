#pragma once

#include "GridMatrix.h"

#include "qvrt/Axes.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quorvex::unitclust {

// The colour of class c (from 1) on every figure of a run: its tiles on the class map, the
// curves of its units on the pages of curves and its legend entries (ClassColour). A unit
// without a class (0) takes the grey of the map's empty cells.
qvrt::Rgb ClassFigureColour(int c);
// "class c" in the class's colour; "no class" for 0.
qvrt::LegendEntry ClassLegendEntry(int c);

// Draws w into the current axes of the current figure as a grid of raised squares, one per
// entry, coloured by the entry's level on the class map scale (see ComputeClassMapLevels):
// row 1 on top, the axes clipped to the grid, a white frame around it and the axis labels of
// the electrode grid. The axes are reset first, so whatever they held goes.
void hintdifcols(const GridMatrix& w, std::optional<double> maxM = {},
                 std::optional<double> minM = {});

// The class map of a run: the grid drawn as hintdifcols draws it, but each class 1 .. classes
// in a colour of its own (ClassFigureColour) and empty cells grey whatever classes are on the map,
// with a legend of the classes and "no unit", the title naming the analysis and, when not
// empty, the note under the axis label (see OutsideGridNote).
void DrawClassMap(const GridMatrix& map, int classes, const std::string& title,
                  const std::string& note = {});

// The class map's count of the units that have no cell on the elecx x elecy grid, as the
// figure shows it: "1 unit lies outside the 10 × 10 grid", "3 units lie outside …"; empty
// when there is none. A missing unit cannot be seen on the map itself.
std::string OutsideGridNote(std::size_t units, int elecx, int elecy);

} // namespace quorvex::unitclust
