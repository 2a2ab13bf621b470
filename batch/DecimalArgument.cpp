/*
 * Reads the text digit by digit into whole seconds and billionths. Example: "0.05" gives whole 0
 * and fraction 5 after two decimals. The seven missing places then scale it to 50,000,000, so the
 * result is 50,000,000. Only the first "." or "," is a mark: a second one fails the digit test.
 */
#include "DecimalArgument.h"

namespace quorvex::batch {

std::optional<long long> BillionthsOf(std::string_view text) {
    long long whole = 0;
    long long fraction = 0;
    int wholeDigits = 0;
    int decimals = 0;
    bool mark = false;
    bool digits = false;
    for (const char c : text) {
        if ((c == '.' || c == ',') && !mark) {
            mark = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        digits = true;
        if (!mark) {
            // Nine digits of seconds keep the product inside a long long.
            if (whole > 0 || digit > 0) ++wholeDigits;
            if (wholeDigits > 9) return std::nullopt;
            whole = whole * 10 + digit;
        } else {
            if (++decimals > 9) {
                // Trailing zeros past the ninth decimal are accepted and dropped: "0.5000000000"
                // reads as 500,000,000.
                if (digit != 0) return std::nullopt; // finer than a nanosecond
                continue;
            }
            fraction = fraction * 10 + digit;
        }
    }
    // Text with no digit, such as "" or ".", is refused.
    if (!digits) return std::nullopt;
    for (int d = decimals; d < 9; ++d)
        fraction *= 10;
    return whole * kBillion + fraction;
}

} // namespace quorvex::batch
