#pragma once

#include "ElectrodeGrid.h"

#include <filesystem>

namespace quorvex::activity {

// The first nine values of param.tvn, under the names the programs echo them by. The activity
// programs use elecx, elecy, bin, ton and toff; the others are read and echoed only.
struct ActivitySettings {
    double grafx = 0, grafy = 0, elecx = 0, elecy = 0, clases = 0, spikad = 0;
    double bin = 0, ton = 0, toff = 0;

    // The electrode grid; RuntimeError unless elecx and elecy are whole numbers from 1 up.
    ElectrodeLayout layout() const;
};

// Reads the nine values one "%f" scan at a time, echoing each right after reading it, as the
// console shows them. A missing file or a value that is not there is an error naming it.
ActivitySettings ReadActivitySettings(const std::filesystem::path& paramFile);

} // namespace quorvex::activity
