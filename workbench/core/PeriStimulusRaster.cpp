/*
 * Builds a peri-stimulus raster. PsthOnsets picks the onsets out of a stimulus table.
 * AlignOnOnsets converts the spikes and the window to integer ticks and sorts the spikes. Then,
 * for each onset, it walks the spikes strictly inside that onset's window, gives each one a row
 * and adds it to that row's count. RowCount fixes the number of rows from the window alone, so
 * rowCentres and counts have the same length for every onset. A window without rows yields the
 * onsets only.
 */
#include "PeriStimulusRaster.h"

#include "exchange/DecimalGrid.h"
#include "exchange/TimeTicks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvex {

namespace {

// Rows of unitclust's PSTH: centres 0 .. ventana every bin, counted on the grid from the
// difference toff - ton as the program takes it.
int RowCount(const PsthWindow& w) {
    const double ventana = w.toff - w.ton;
    // A non-finite bin or window length gives no rows before TimeTicks ever sees it.
    if (!std::isfinite(w.bin) || !std::isfinite(ventana)) return 0;
    const long long step = TimeTicks(w.bin);
    const long long length = TimeTicks(ventana);
    // A bin that comes to no whole tick, or a window whose toff lies before ton, gives no rows.
    if (step <= 0 || length < 0) return 0;
    // For example, ventana 0.6 s and bin 0.1 s give 6 + 1 = 7 rows, with centres 0, 0.1, ..., 0.6
    // s after ton.
    const long long rows = length / step + 1;
    // A count beyond int's range gives no rows instead of overflowing the cast.
    return rows > std::numeric_limits<int>::max() ? 0 : static_cast<int>(rows);
}

} // namespace

std::vector<double> PsthOnsets(const std::vector<StimRecord>& table) {
    std::vector<double> onsets;
    // Steps by 2 to take the first record of each pair, and stops at the first such record whose
    // time is 0.
    for (std::size_t i = 0; i < table.size() && table[i].Time != 0.0; i += 2)
        onsets.push_back(table[i].Time);
    return onsets;
}

PeriStimulusRaster AlignOnOnsets(std::span<const double> spikes, std::span<const double> onsets,
                                 const PsthWindow& window) {
    PeriStimulusRaster r;
    r.onsets.assign(onsets.begin(), onsets.end());
    const int rows = RowCount(window);
    if (rows == 0) return r;
    r.counts.assign(static_cast<std::size_t>(rows), 0);
    r.rowCentres.resize(static_cast<std::size_t>(rows));
    for (int k = 0; k < rows; ++k)
        r.rowCentres[static_cast<std::size_t>(k)] = window.ton + k * window.bin;

    std::vector<long long> ticks(spikes.size());
    std::transform(spikes.begin(), spikes.end(), ticks.begin(),
                   [](double t) { return TimeTicks(t); });
    // Sorted so that upper_bound can find the first spike past each window's start.
    std::sort(ticks.begin(), ticks.end());
    const long long bin = TimeTicks(window.bin);
    const long long ton = TimeTicks(window.ton);
    const long long toff = TimeTicks(window.toff);
    for (std::size_t s = 0; s < onsets.size(); ++s) {
        const long long onset = TimeTicks(onsets[s]);
        const long long lo = onset + ton;
        const long long hi = onset + toff;
        // upper_bound skips a spike exactly at onset + ton, and the loop stops before onset +
        // toff, so both ends stay outside.
        auto it = std::upper_bound(ticks.begin(), ticks.end(), lo);
        for (; it != ticks.end() && *it < hi; ++it) {
            // The clamp keeps spikes near either window end in the outer rows.
            const long long k = std::clamp<long long>(NearestRow(*it, lo, bin), 0, rows - 1);
            r.spikes.push_back({static_cast<int>(s), static_cast<int>(k),
                                static_cast<double>(*it - onset) / kTicksPerSecond});
            ++r.counts[static_cast<std::size_t>(k)];
        }
    }
    return r;
}

} // namespace quorvex
