#pragma once

#include "GridMatrix.h"

#include <optional>
#include <string>

namespace quorvex::unitclust {

// Draws w into the current axes of the current figure as a grid of raised squares, one per
// entry, coloured by the entry's level on the class map scale (see ComputeClassMapLevels):
// row 1 on top, the axes clipped to the grid, a white frame around it and the axis labels of
// the electrode grid. The axes are reset first, so whatever they held goes.
void hintdifcols(const GridMatrix& w, std::optional<double> maxM = {},
                 std::optional<double> minM = {});

// The class map of a run: the grid drawn as hintdifcols draws it, but each class 1 .. classes
// in a colour of its own (ClassColour) and empty cells grey whatever classes are on the map,
// with a legend of the classes and "no unit", and the title naming the analysis.
void DrawClassMap(const GridMatrix& map, int classes, const std::string& title);

} // namespace quorvex::unitclust
