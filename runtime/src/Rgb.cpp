/*
 * Maps a one-letter colour code to red, green and blue components of 0 or 1; any other letter
 * throws RuntimeError.
 */
#include "qvrt/Rgb.h"

#include "qvrt/RuntimeError.h"

#include <string>

namespace qvrt {

Rgb Rgb::fromLetter(char letter) {
    switch (letter) {
    case 'y':
        return {1, 1, 0};
    case 'm':
        return {1, 0, 1};
    case 'c':
        return {0, 1, 1};
    case 'r':
        return {1, 0, 0};
    case 'g':
        return {0, 1, 0};
    case 'b':
        return {0, 0, 1};
    case 'w':
        return {1, 1, 1};
    case 'k':
        return {0, 0, 0};
    default:
        throw RuntimeError(std::string("Unknown colour letter '") + letter + "'.");
    }
}

} // namespace qvrt
