#pragma once

#include "exchange/DecimalGrid.h"

#include <vector>

namespace quorvex::unitclust {

// Rows and lags of the curves, decided on the exact decimal grid: every value and bound is
// a whole number of grid steps (TimeTicks of the decimal the user wrote, in seconds, ms or
// Hz), so a value the user reads as exactly on an edge is on it, wherever in the recording
// it happens.

// Rows that cover start to stop, each value in one row: row k (0-based) holds the values
// from start + k step up to start + (k + 1) step, the value on an edge opening the next
// row; the last row ends at stop and holds stop itself. When stop - start is not a whole
// number of steps the last row is the narrower rest.
class RangeRows {
public:
    // How many rows start .. stop takes: ceil((stop - start) / step), 0 when stop is not
    // after start or step is not positive. Lets a caller refuse a range before building it.
    static long long Count(long long start, long long step, long long stop);

    // Rows of Count(start, step, stop) (none when that is more than an int holds).
    RangeRows(long long start, long long step, long long stop);

    int rows() const { return rows_; }
    long long start() const { return start_; }
    long long step() const { return divider_.divisor(); }
    long long stop() const { return stop_; }
    // Where row k begins, and its width (the last row's up to stop).
    long long lower(int k) const { return start_ + k * step(); }
    long long width(int k) const;
    // 0-based row of v, -1 outside start .. stop.
    int rowOf(long long v) const {
        if (v < start_ || v > stop_) return -1;
        const long long k = divider_(v - start_);
        return k < rows_ ? static_cast<int>(k) : rows_ - 1; // stop on an edge: the last row
    }

private:
    long long start_ = 0;
    long long stop_ = 0;
    FloorDivider divider_{1};
    int rows_ = 0;
};

// Where the pages and Edit Plot Mode draw the rows of a range: row q (from 1) at
// start + q x step, the row's upper edge, in the units of the settings.
std::vector<double> UpperEdges(double start, double step, int rows);

// Lags of a correlogram in steps of bin: rows for the lags 1 - L .. L, so that row q (from 1)
// is lag q - L, as the results browser draws it; lag -L is left out and, the count being
// symmetric for an autocorrelogram, still shown at +L. A time difference d is at the
// nearest lag, halves away from 0 (NearestLag), so d and -d are at opposite lags.
struct LagRows {
    int maxLag = 1; // L, at least 1
    int rows() const { return 2 * maxLag; }
    // 0-based row of a lag, -1 outside 1 - L .. L.
    int rowOfLag(long long lag) const {
        return lag > -maxLag && lag <= maxLag ? static_cast<int>(lag + maxLag - 1) : -1;
    }
    std::vector<double> positions(double bin) const; // (q - L) x bin, q = 1 .. 2L
};

// The lag of grid differences for one bin, without a division per difference.
class LagOfDifference {
public:
    explicit LagOfDifference(long long bin) : bin_(bin), twice_(2 * bin) {}
    long long operator()(long long difference) const {
        const long long magnitude = difference < 0 ? -difference : difference;
        const long long lag = twice_(2 * magnitude + bin_);
        return difference < 0 ? -lag : lag;
    }
    // Whether |difference| is within reach of lag L: its lag is at most L.
    static bool Within(long long magnitude, long long bin, int maxLag) {
        return 2 * magnitude < (2 * static_cast<long long>(maxLag) + 1) * bin;
    }

private:
    long long bin_;
    FloorDivider twice_;
};

} // namespace quorvex::unitclust
