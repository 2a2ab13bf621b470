#pragma once

#include "exchange/TimeTicks.h"

namespace quorvex {

// Rows, bins and lags decided on the exact decimal grid. Times, steps and bounds come from
// decimal text (spike files, settings), and a tie the user reads as exact ("2.5 ms is half
// way between the 2 ms and 3 ms rows") must be decided the same way wherever in the
// recording it happens. In doubles, 1.0025 - 1.0 and 0.2025 - 0.2 fall on different sides of
// 0.0025; on the whole-nanosecond grid of TimeTicks both are 2500000 exactly. Every rule
// below takes grid values (TimeTicks of the decimal value, in whatever unit it is given) and
// says where its ties go.

// floor(a / b) for b > 0, in whole numbers.
constexpr long long FloorDiv(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Half-open bins [origin + k step, origin + (k + 1) step): a value on an edge opens the
// next bin. The 0-based bin k of x (negative before origin). step > 0.
constexpr long long BinOf(long long x, long long origin, long long step) {
    return FloorDiv(x - origin, step);
}

// Rows centred on origin + q step: the nearest q, and a value exactly half way between two
// centres goes to the upper row. step > 0.
constexpr long long NearestRow(long long x, long long origin, long long step) {
    return FloorDiv(2 * (x - origin) + step, 2 * step);
}

// Lags of a correlogram: the nearest multiple of bin, halves away from zero, so a difference
// d and -d always sit at opposite lags. bin > 0.
constexpr long long NearestLag(long long difference, long long bin) {
    const long long magnitude = difference < 0 ? -difference : difference;
    const long long lag = FloorDiv(2 * magnitude + bin, 2 * bin);
    return difference < 0 ? -lag : lag;
}

// floor(a / b) for one b > 0 and many a, exactly, without a division per value: the
// quotient is guessed from the reciprocal and set right by the remainder. The kernels call
// this once per spike pair, where a hardware division would be most of their cost. Exact for
// |a| below 2^62 (the guess is then off by at most one).
class FloorDivider {
public:
    explicit FloorDivider(long long b) : b_(b), inverse_(1.0 / static_cast<double>(b)) {}
    long long divisor() const { return b_; }
    long long operator()(long long a) const {
        long long q = static_cast<long long>(static_cast<double>(a) * inverse_);
        long long r = a - q * b_;
        while (r < 0) {
            --q;
            r += b_;
        }
        while (r >= b_) {
            ++q;
            r -= b_;
        }
        return q;
    }

private:
    long long b_;
    double inverse_;
};

// How many steps from origin fit up to end, end included: the q >= 0 with
// origin + q step <= end. 0 when end is before origin. step > 0.
constexpr long long StepsUpTo(long long origin, long long step, long long end) {
    return end < origin ? 0 : FloorDiv(end - origin, step);
}

} // namespace quorvex
