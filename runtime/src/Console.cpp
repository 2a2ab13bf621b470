/*
 * Formats matrices as an interpreter shows a value and writes them, or plain text, to standard
 * output, flushing after every write. matrixText picks one number style for the whole matrix and
 * pads every element to one width, and echo adds a name header above it. Warnings go to standard
 * error only while the program-wide switch set by setWarningsEnabled is on.
 */
#include "qvrt/Console.h"

#include "qvrt/PrintFormat.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace qvrt {

namespace {

bool warningsOn = true;

std::string elementText(double v, bool allWhole, bool exponent) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
    if (allWhole) return format("%d", v);
    return format(exponent ? "%.4e" : "%.4f", v);
}

} // namespace

std::string Console::matrixText(const Matrix& value) {
    if (value.empty()) return "     []\n";
    bool allWhole = true;
    double largest = 0.0;
    for (double v : value) {
        if (!std::isfinite(v)) continue;
        // NaN and Inf are skipped, so they neither stop whole-number printing nor set the scale.
        // Whole values from 1e15 up print as decimals.
        allWhole = allWhole && v == std::floor(v) && std::fabs(v) < 1e15;
        largest = std::max(largest, std::fabs(v));
    }
    // Example: [1 2.5] is not whole and its largest is 2.5, so it prints as 1.0000 and 2.5000. A
    // largest of 2e5 or 5e-4 puts every element in exponent form.
    const bool exponent = !allWhole && (largest < 1e-3 || largest >= 1e5);
    std::vector<std::string> texts;
    std::size_t width = 0;
    for (double v : value) {
        texts.push_back(elementText(v, allWhole, exponent));
        width = std::max(width, texts.back().size());
    }
    std::string out;
    for (std::size_t r = 0; r < value.rows(); ++r) {
        out += "  ";
        for (std::size_t c = 0; c < value.cols(); ++c) {
            const std::string& t = texts[c * value.rows() + r];
            out += std::string(width - t.size() + 3, ' ') + t;
        }
        out += '\n';
    }
    return out;
}

std::string Console::echoText(std::string_view name, const Matrix& value) {
    return std::string(name) + " =\n\n" + matrixText(value) + "\n";
}

void Console::echo(std::string_view name, const Matrix& value) {
    std::cout << echoText(name, value) << std::flush;
}

void Console::echo(std::string_view name, std::string_view text) {
    std::cout << name << " =\n\n" << text << "\n\n" << std::flush;
}

void Console::disp(std::string_view text) {
    std::cout << text << '\n' << std::flush;
}

void Console::disp(const Matrix& value) {
    std::cout << matrixText(value) << std::flush;
}

void Console::setWarningsEnabled(bool enabled) {
    warningsOn = enabled;
}

bool Console::warningsEnabled() {
    return warningsOn;
}

void Console::warning(std::string_view text) {
    if (warningsOn) std::cerr << "Warning: " << text << '\n' << std::flush;
}

} // namespace qvrt
