#pragma once

#include "qvrt/Matrix.h"

namespace qvrt {

// Counts of values per bin, the bins given by their centres (ascending). Each bin reaches
// halfway to its neighbours; a value exactly halfway belongs to the upper bin. The outer bins
// are open: values below the first centre's bin count in the first bin, values above the last
// in the last. Not-a-number values are not counted. The result has the shape of centres.
Matrix histogramByCentres(const Matrix& values, const Matrix& centres);

// Counts of values per bin, the bins given by their edges (ascending): bin k counts
// edges(k) <= x < edges(k+1), and the last bin counts the values equal to the last edge.
// Values outside the edges and not-a-number values are not counted. Result shaped as edges.
Matrix histogramByEdges(const Matrix& values, const Matrix& edges);

} // namespace qvrt
