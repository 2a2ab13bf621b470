#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace qvrt {

// Numbers read from an exchange file are checked before they size, index or steer anything.
// Another tool, a hand edit or a file cut short can put any text there; a count the rest of
// the file cannot hold, or a setting no run can use, must end the run with an error naming
// the file and the value, not with a huge allocation or a wrong result that passes for
// success. Every check throws RuntimeError.

// The most values a program lets one matrix hold (1 GiB of doubles): far above a full data
// set, far below what would make the machine swap.
inline constexpr double kMaxMatrixValues = 134217728.0; // 2^27

// A value as an error message quotes it: whole numbers in full (1000000000, not 1e+09), so
// the user finds the very text in the file.
std::string valueText(double value);

// value as a whole number from lowest to highest; what names it ("the number of units").
std::size_t checkedWhole(const std::filesystem::path& file, double value, double lowest,
                         double highest, const std::string& what);
// value as a finite number.
double checkedFinite(const std::filesystem::path& file, double value, const std::string& what);
// Every value finite; what names the list ("the spike times of unit 3").
void checkAllFinite(const std::filesystem::path& file, std::span<const double> values,
                    const std::string& what);
// A matrix of rows x cols values fits under kMaxMatrixValues; what says what it is for.
void checkMatrixSize(const std::filesystem::path& file, double rows, double cols,
                     const std::string& what);

// How many more numbers the open file fid can hold from its position on: each takes at
// least one character and a separator, the last one no separator.
std::size_t numbersLeft(int fid);

} // namespace qvrt
