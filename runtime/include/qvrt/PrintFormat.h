#pragma once

#include "qvrt/Matrix.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace qvrt {

// One argument of a formatted print: numbers (a matrix, taken column by column) or a text,
// which a single %s consumes whole.
class PrintArg {
public:
    PrintArg(const Matrix& numbers) : value_(numbers) {} // NOLINT
    template <typename Number>
    requires std::is_arithmetic_v<Number> PrintArg(Number number)
        : value_(Matrix(double(number))) {}                   // NOLINT
    PrintArg(std::string text) : value_(std::move(text)) {}   // NOLINT
    PrintArg(const char* text) : value_(std::string(text)) {} // NOLINT

    const std::variant<Matrix, std::string>& value() const { return value_; }

private:
    std::variant<Matrix, std::string> value_;
};

// Formats the arguments with a printf-like format that is applied again and again until the
// data run out. The data are the numbers of all arguments, each matrix taken column by column,
// and the texts, one item each. Output stops right before the first conversion that finds no
// data left (so "%d %d\n" over 1 2 3 gives "1 2\n3 "); without any data the text before the
// first conversion is all that is printed; a format without conversions prints once.
//
// Conversions: %d %i %u %x %o %c %e %E %f %F %g %G %s %% with the flags - + space 0 #, a
// width and a precision. %d (and %i %u %x %o %c) prints a whole real as an integer; a real
// that is not whole is printed as %e would, with the same flags and width. %s prints a number
// in its shortest decimal form. Not-a-number and infinities print as NaN, Inf and -Inf.
// Besides real control characters the format understands the escapes \n \t \r \\ \a \b \f \v
// written out as two characters, so formats taken over literally from elsewhere work too.
// Numbers always use "." as decimal mark, whatever the locale.
std::string formatValues(std::string_view format, const std::vector<PrintArg>& args);

template <typename... Args> std::string format(std::string_view fmt, const Args&... args) {
    return formatValues(fmt, std::vector<PrintArg>{PrintArg(args)...});
}

// The shortest decimal text that reads back as the same double ("4.3", "1e-05", "12").
std::string shortestText(double value);

} // namespace qvrt
