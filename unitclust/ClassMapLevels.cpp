#include "ClassMapLevels.h"

#include <array>
#include <cmath>

namespace quorvex::unitclust {

namespace {

constexpr std::array<Rgb, 11> kPalette{{
    {0.8, 0.8, 0.8}, // 0 grey: empty cells and the lowest class of a full map
    {0.0, 0.0, 1.0},
    {0.0, 1.0, 0.0},
    {1.0, 0.0, 0.0},
    {0.0, 1.0, 1.0},
    {1.0, 1.0, 0.0},
    {1.0, 0.0, 1.0},
    {1.0, 0.6, 0.6},
    {0.6, 0.6, 1.0},
    {1.0, 0.5, 0.0}, // 9 orange
    {0.0, 1.0, 0.7},
}};

} // namespace

std::optional<Rgb> PaletteColour(double level) {
    if (!(level >= 0.0 && level <= 10.0) || level != std::floor(level)) return std::nullopt;
    return kPalette[static_cast<std::size_t>(level)];
}

Rgb ClassColour(int c) {
    if (c >= 1 && c <= 10) return kPalette[static_cast<std::size_t>(c)];
    // Golden-angle steps around the hue circle keep neighbouring classes far apart; full
    // saturation keeps every one of them away from grey.
    const double hue = std::fmod(0.13 + 0.381966 * (c - 11), 1.0) * 6.0;
    const double value = c % 2 ? 0.95 : 0.7;
    const double f = hue - std::floor(hue);
    const double p = 0.0, q = value * (1.0 - f), t = value * f;
    switch (static_cast<int>(hue)) {
    case 0:
        return {value, t, p};
    case 1:
        return {q, value, p};
    case 2:
        return {p, value, t};
    case 3:
        return {p, q, value};
    case 4:
        return {t, p, value};
    default:
        return {value, p, q};
    }
}

ClassMapLevels ComputeClassMapLevels(const GridMatrix& w, std::optional<double> maxM,
                                     std::optional<double> minM) {
    // Limits skip NaN entries, as a largest/smallest search over the map does.
    double largest = std::nan("");
    double smallest = std::nan("");
    for (const double v : w.values()) {
        const double a = std::abs(v);
        if (std::isnan(a)) continue;
        if (std::isnan(largest) || a > largest) largest = a;
        if (std::isnan(smallest) || a < smallest) smallest = a;
    }
    ClassMapLevels out;
    out.rows = w.rows();
    out.cols = w.cols();
    out.maxM = maxM.value_or(largest);
    out.minM = minM.value_or(smallest);
    if (out.maxM == out.minM || (std::isnan(out.maxM) && std::isnan(out.minM))) {
        out.maxM = 1.0;
        out.minM = 0.0;
    }
    out.cells.reserve(w.values().size());
    for (const double v : w.values()) {
        double m = (std::abs(v) - out.minM) / out.maxM;
        // The cap ignores a NaN size, so such an entry is drawn at the cap.
        m = std::isnan(m) || out.maxM < m ? out.maxM : m;
        m *= 0.95;
        ClassMapCell cell;
        cell.level = std::floor(10.0 * m);
        cell.colour = PaletteColour(cell.level);
        out.cells.push_back(cell);
    }
    return out;
}

} // namespace quorvex::unitclust
