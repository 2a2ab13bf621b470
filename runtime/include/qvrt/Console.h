#pragma once

#include "qvrt/Matrix.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace qvrt {

// The programs' console: echoes of named values, plain lines and warnings, all on standard
// output (warnings on standard error).
//
// A named echo looks like
//
//     name =
//
//         3
//
// with one line per matrix row. Whole numbers print as integers; other values with four
// decimals, or in exponent form when the largest magnitude is below 0.001 or from 1e5 up.
// An empty matrix shows as [].
class Console {
public:
    static void echo(std::string_view name, const Matrix& value);
    static void echo(std::string_view name, std::string_view text);
    // The echo of an unnamed result, under the name "ans".
    static void echoAnswer(const Matrix& value) { echo("ans", value); }
    // One line of text; a matrix shows as in an echo, without the name.
    static void disp(std::string_view text);
    static void disp(const Matrix& value);

    // "off" silences the warnings of the run-time (divisions by zero and the like are
    // silent in any case; this governs warning() only).
    static void setWarningsEnabled(bool enabled);
    static bool warningsEnabled();
    static void warning(std::string_view text);

    // The text an echo writes, for tests and for programs that want it elsewhere.
    static std::string echoText(std::string_view name, const Matrix& value);
    static std::string matrixText(const Matrix& value);
};

} // namespace qvrt
