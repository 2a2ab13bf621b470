#pragma once

#include <span>
#include <vector>

namespace quorvex::unitclust {

// Rows of a curve whose row q (from 1) stands for origin + q x step: bars centred on the
// position the results browser draws them at. A value belongs to row q when it lies within
// half a step of that position (a value halfway between two positions goes to the upper
// one); values nearer origin than half a step, or past the last row, are in no row.
// The number of positions origin + q x step, q from 1, that do not pass end (a tolerance of
// 1e-9 steps keeps an end reached by rounding), however many: Inf when the range holds more
// positions than a double counts. 0 when end is not past origin, step is not positive or any
// of them is not finite. Lets a caller tell "too many rows" from "no row" before building any.
double CentredBinCount(double origin, double step, double end);

class CentredBins {
public:
    // rows = CentredBinCount(origin, step, end), or 0 when that is more than an int holds.
    CentredBins(double origin, double step, double end);

    int rows() const { return rows_; }
    double origin() const { return origin_; }
    double step() const { return step_; }
    // 0-based row of v, or -1 when v is in no row.
    int rowOf(double v) const;
    // The positions origin + q x step, q = 1 .. rows.
    std::vector<double> positions() const;
    // Adds 1 to counts[rowOf(v)] for every v in no particular order.
    void count(std::span<const double> values, double* counts) const;

private:
    double origin_ = 0.0;
    double step_ = 1.0;
    double inverseStep_ = 1.0;
    int rows_ = 0;
};

// Lags of a correlogram in steps of bin: rows for the lags 1 - L .. L, so that row q (from 1)
// is lag q - L, as the results browser draws it; lag -L is left out and, the count being
// symmetric for an autocorrelogram, still shown at +L. A time difference d is at lag
// round(d / bin), halves rounded away from 0, so d and -d are at opposite lags.
struct LagRows {
    int maxLag = 1; // L, at least 1
    int rows() const { return 2 * maxLag; }
    // 0-based row of a lag, -1 outside 1 - L .. L.
    int rowOfLag(long long lag) const {
        return lag > -maxLag && lag <= maxLag ? static_cast<int>(lag + maxLag - 1) : -1;
    }
    std::vector<double> positions(double bin) const; // (q - L) x bin, q = 1 .. 2L
};

long long LagOf(double difference, double inverseBin);

} // namespace quorvex::unitclust
