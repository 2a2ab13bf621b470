#pragma once

namespace qvrt {

// A colour as red, green and blue fractions from 0 to 1.
struct Rgb {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;

    bool operator==(const Rgb&) const = default;

    // The one-letter colour codes: y m c r g b w k. Throws RuntimeError for other letters.
    static Rgb fromLetter(char letter);
};

} // namespace qvrt
