/*
 * Validates numbers read from an input file and builds error messages that name the file, so a bad
 * count, size or value reports where it came from. The checks throw RuntimeError through fail.
 * checkedWhole and checkedFinite return the value they accept.
 */
#include "qvrt/InputChecks.h"

#include "qvrt/FileTable.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include "exchange/ExchangeReaders.h"

#include <cmath>
#include <system_error>

namespace qvrt {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& text) {
    throw RuntimeError("\"" + file.string() + "\": " + text);
}

} // namespace

std::string valueText(double value) {
    return quorvex::ValueText(value);
}

std::size_t checkedWhole(const std::filesystem::path& file, double value, double lowest,
                         double highest, const std::string& what) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    // Any fraction, such as 2.5, is rejected as well.
    if (!(value >= lowest && value <= highest) || value != std::floor(value)) {
        fail(file, what + " is " + valueText(value) + "; it must be a whole number from " +
                       valueText(lowest) + " to " + valueText(highest) + ".");
    }
    return static_cast<std::size_t>(value);
}

double checkedFinite(const std::filesystem::path& file, double value, const std::string& what) {
    if (!std::isfinite(value))
        fail(file, what + " is " + shortestText(value) + "; it must be a finite number.");
    return value;
}

void checkAllFinite(const std::filesystem::path& file, std::span<const double> values,
                    const std::string& what) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isfinite(values[i]))
            fail(file, "value " + std::to_string(i + 1) + " of " + what + " is " +
                           shortestText(values[i]) + "; it must be a finite number.");
    }
}

void checkMatrixSize(const std::filesystem::path& file, double rows, double cols,
                     const std::string& what) {
    // The product is taken in double, so huge sizes cannot overflow; a NaN product fails the test
    // and reaches the error.
    if (rows * cols <= kMaxMatrixValues) return;
    fail(file, what + " would need a matrix of " + valueText(rows) + " x " + valueText(cols) +
                   " values, more than the " + valueText(kMaxMatrixValues) + " a run may hold.");
}

std::size_t numbersLeft(int fid) {
    File& f = FileTable::shared().file(fid);
    std::error_code ec;
    const auto size = std::filesystem::file_size(f.path(), ec);
    const long here = f.tell();
    if (ec || here < 0 || static_cast<std::uintmax_t>(here) >= size) return 0;
    // This is the count if each number took one character plus a separator and the last took none;
    // for example, 5 bytes left gives (5 + 1) / 2 = 3.
    return static_cast<std::size_t>((size - static_cast<std::uintmax_t>(here) + 1) / 2);
}

} // namespace qvrt
