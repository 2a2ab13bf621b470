/*
 * Names, parses and applies the curve normalisations. ParseNormalisation matches user text against
 * NormalisationName while ignoring case and separators. NormaliseCurve rescales one curve in
 * place, and it zeroes the curve whenever its divisor is not a positive finite number.
 */
#include "exchange/CurveNormalisation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

namespace quorvex {

std::string_view NormalisationName(CurveNormalisation n) {
    switch (n) {
    case CurveNormalisation::None: return "none";
    case CurveNormalisation::Peak: return "peak";
    case CurveNormalisation::Area: return "area";
    case CurveNormalisation::ZScore: return "z-score";
    }
    return "none";
}

std::string NormalisationNames() {
    std::string names;
    for (const CurveNormalisation n : kNormalisations) {
        if (!names.empty()) names += ", ";
        names += NormalisationName(n);
    }
    return names;
}

std::optional<CurveNormalisation> ParseNormalisation(std::string_view text) {
    std::string key;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only letters count, so "z-score", "zscore" and "Z score" are one name; but text with
    // anything but letters, digits, blanks and dashes is no name at all.
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != ' ' && c != '_')
            return std::nullopt;
    // Each name is compared with its dash dropped: "Z_Score" gives the key "zscore", which matches
    // "z-score", while "z.score" has already been refused by the check above.
    for (const CurveNormalisation n : kNormalisations) {
        std::string name;
        for (const char c : NormalisationName(n))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        if (key == name) return n;
    }
    return std::nullopt;
}

void NormaliseCurve(std::span<double> curve, CurveNormalisation n) {
    if (curve.empty() || n == CurveNormalisation::None) return;
    // A divisor that is zero, negative, NaN or infinite sets every value to 0.0 instead of
    // dividing.
    auto scale = [&](double divisor) {
        if (!(divisor > 0.0) || !std::isfinite(divisor)) {
            std::fill(curve.begin(), curve.end(), 0.0);
            return;
        }
        for (double& v : curve)
            v /= divisor;
    };
    switch (n) {
    case CurveNormalisation::None: return;
    case CurveNormalisation::Peak:
        // For example, {1, 2, 4} becomes {0.25, 0.5, 1}, and a curve whose maximum is 0 or below
        // becomes all zeros.
        scale(*std::max_element(curve.begin(), curve.end()));
        return;
    case CurveNormalisation::Area:
        // The values are divided by their sum: {1, 3} becomes {0.25, 0.75}.
        scale(std::accumulate(curve.begin(), curve.end(), 0.0));
        return;
    case CurveNormalisation::ZScore: {
        const double mean =
            std::accumulate(curve.begin(), curve.end(), 0.0) / static_cast<double>(curve.size());
        double squares = 0.0;
        for (const double v : curve)
            squares += (v - mean) * (v - mean);
        // The spread is divided by size, not size - 1: {1, 3} has mean 2 and sd 1, and becomes
        // {-1, 1}.
        const double sd = std::sqrt(squares / static_cast<double>(curve.size()));
        for (double& v : curve)
            v -= mean;
        // A flat curve has no shape to compare; rounding can leave a hair of spread.
        scale(sd > 1e-12 * std::max(1.0, std::abs(mean)) ? sd : 0.0);
        return;
    }
    }
}

} // namespace quorvex
