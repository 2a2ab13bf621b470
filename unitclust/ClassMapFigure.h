#pragma once

#include "GridMatrix.h"

#include <optional>

namespace quorvex::unitclust {

// Draws w into the current axes of the current figure as a grid of raised squares, one per
// entry, coloured by the entry's level on the class map scale (see ComputeClassMapLevels):
// row 1 on top, the axes clipped to the grid, a white frame around it and the axis labels of
// the electrode grid. The axes are reset first, so whatever they held goes.
void hintdifcols(const GridMatrix& w, std::optional<double> maxM = {},
                 std::optional<double> minM = {});

} // namespace quorvex::unitclust
