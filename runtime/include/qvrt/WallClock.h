#pragma once

#include "qvrt/Matrix.h"

namespace qvrt {

// The local time as a 1 x 6 row: year, month, day, hour, minute, seconds with fraction.
Matrix wallClock();

} // namespace qvrt
