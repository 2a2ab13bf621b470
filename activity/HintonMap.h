#pragma once

#include "qvrt/Matrix.h"

namespace quorvex::activity {

// Draws w as a Hinton diagram into the current axes (made when missing): element (i, j) is a
// square centred on x = j, y = i (row 1 on top), whose side m grows with the square root of
// (|w| - smallest |w|) / largest |w|, capped at 0.95 and at 0.95 * largest |w| below 1. The
// fill is yellow of brightness m; a light top-left and dark bottom-right bevel marks positive
// values, the swapped bevel negative ones. Elements that are not a number draw nothing and
// take no part in the scale. The axes are cleared and reset first, so a second map replaces
// the first; they are left with hold and grid on, only whole-number ticks, grey background.
// An empty w is an error (RuntimeError): it has no square to place and no limits to frame.
void hintonmap(const qvrt::Matrix& w);

} // namespace quorvex::activity
