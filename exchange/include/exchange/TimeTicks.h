#pragma once

namespace quorvex {

// Times on a whole-nanosecond grid. Spike times come from decimal text, and the analyses
// inside the workbench compare differences against decimal bounds (5 ms, 30 ms, 130 ms, the
// 5-ms bins). In doubles, 2.005 - 2.000 is a hair below 0.005, so two spikes the user reads
// as exactly 5 ms apart would count as closer; on this grid every time with up to nine
// decimals is exact and such a difference sits exactly on its bound.
inline constexpr long long kTicksPerSecond = 1000000000LL;

// Far beyond any recording; keeps every difference of two ticks inside a long long.
inline constexpr double kTickLimitSeconds = 1e9;

inline long long TimeTicks(double seconds) {
    if (!(seconds < kTickLimitSeconds)) // NaN lands here too
        seconds = kTickLimitSeconds;
    if (seconds < -kTickLimitSeconds) seconds = -kTickLimitSeconds;
    // Round half away from zero, inline: this runs once per spike in every analysis.
    const double scaled = seconds * static_cast<double>(kTicksPerSecond);
    return static_cast<long long>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
}

} // namespace quorvex
