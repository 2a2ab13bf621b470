/*
 * Turns unit curves into the row-per-unit feature array that k-means compares, and picks the curve
 * normalisation from an optional setting.
 */
#include "KmeansFeatures.h"

#include <span>
#include <stdexcept>

namespace quorvex::unitclust {

KmeansFeatures FeaturesOf(const UnitCurves& curves, CurveNormalisation normalisation) {
    KmeansFeatures f;
    f.col = curves.col;
    // A row is dropped only when it is a real row of the curve and not its only one, so a one-row
    // curve keeps its row.
    const bool hide = curves.hiddenRow >= 0 && curves.hiddenRow < curves.r && curves.r > 1;
    f.dim = curves.r - (hide ? 1 : 0);
    f.values.reserve(static_cast<std::size_t>(f.dim) * static_cast<std::size_t>(f.col));
    for (int unit = 0; unit < curves.col; ++unit) {
        const std::size_t begin = f.values.size();
        for (int row = 0; row < curves.r; ++row)
            if (!(hide && row == curves.hiddenRow)) f.values.push_back(curves.at(row, unit));
        // Each unit is scaled in place on its own slice, right after its values are appended.
        NormaliseCurve(std::span<double>(f.values.data() + begin, static_cast<std::size_t>(f.dim)),
                       normalisation);
    }
    return f;
}

CurveNormalisation ChooseNormalisation(const std::optional<std::string>& given) {
    if (!given) return kDefaultNormalisation;
    if (const std::optional<CurveNormalisation> n = ParseNormalisation(*given)) return *n;
    throw std::invalid_argument(std::string(kNormalisationVariable) + " must be one of " +
                                NormalisationNames() + ", not \"" + *given + "\"");
}

} // namespace quorvex::unitclust
