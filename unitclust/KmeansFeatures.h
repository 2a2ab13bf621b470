#pragma once

#include "UnitCurves.h"

#include "exchange/CurveNormalisation.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvex::unitclust {

// What k-means compares: one row per unit (row-major, col x dim), each unit's curve without
// its hidden row and scaled by the normalisation. The result files keep the curves as they
// are, so the browser's captions (counts, rates) stay true; only the classes see the scaling.
struct KmeansFeatures {
    int col = 0;
    int dim = 0;
    std::vector<double> values;
};

KmeansFeatures FeaturesOf(const UnitCurves& curves, CurveNormalisation normalisation);

// The normalisation: none when not given, else the given text ($QUORVEX_NORMALISATION), one
// of the names ParseNormalisation knows; anything else throws std::invalid_argument naming
// the variable, the text and the names.
CurveNormalisation ChooseNormalisation(const std::optional<std::string>& given);

} // namespace quorvex::unitclust
