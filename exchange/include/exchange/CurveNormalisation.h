#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvex {

// How each unit's curve is scaled before k-means compares it with the others. Counts and
// rates cluster mostly by how much a unit fires; a scaled curve lets units of one response
// shape meet in one class whatever their rate. Like K-Means Starts it is not a line of
// param.tvn (every program reads that file's layout): the workbench and quorvex-batch pass it
// in the environment, and the programs echo it.
enum class CurveNormalisation {
    None,   // the curves as they are: shape and size together
    Peak,   // largest value 1
    Area,   // values sum to 1
    ZScore, // mean 0, standard deviation 1
};

inline constexpr char kNormalisationVariable[] = "QUORVEX_NORMALISATION";
inline constexpr CurveNormalisation kDefaultNormalisation = CurveNormalisation::None;

inline constexpr CurveNormalisation kNormalisations[] = {
    CurveNormalisation::None, CurveNormalisation::Peak, CurveNormalisation::Area,
    CurveNormalisation::ZScore};

// The name a user types and a program echoes: "none", "peak", "area", "z-score".
std::string_view NormalisationName(CurveNormalisation n);
// The names as a list for messages: "none, peak, area, z-score".
std::string NormalisationNames();
// A name in any letter case, "zscore" and "z score" included; nullopt for anything else.
std::optional<CurveNormalisation> ParseNormalisation(std::string_view text);

// Scales one curve in place. A curve that cannot be scaled (all zero for peak and area, flat
// for z-score) becomes all zero: it carries no shape, and k-means puts it with the silent.
void NormaliseCurve(std::span<double> curve, CurveNormalisation n);

} // namespace quorvex
