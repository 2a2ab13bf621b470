#pragma once

#include "qvrt/Matrix.h"

#include <cstddef>
#include <filesystem>

namespace quorvex::activity {

// Reads spikes.tvn into the spike matrix: the first value is the number of blocks; each block
// is a unit column number cel, a count num and num times, stored in rows 1 ... num of column
// cel. The matrix grows with zero fill to hold every block and is never smaller than
// minRows x minCols (what the programs ask for before the second reading); cells the file does
// not name keep their values.
//
// Errors (RuntimeError, with the file named): the file cannot be opened, it ends before a value
// it announces, a block names a column or count that is no whole number from 1 (count from 0),
// or it holds no block at all (there is then no spike matrix to take a largest time from).
void ReadSpikeMatrix(const std::filesystem::path& spikesFile, qvrt::Matrix& into,
                     std::size_t minRows = 0, std::size_t minCols = 0);

} // namespace quorvex::activity
