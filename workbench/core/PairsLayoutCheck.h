#pragma once

#include "ImportOutcome.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex {

// Whether a spike file chosen as multicolumn is in truth a "Time,Electrode" pairs file. Read
// as multicolumn, such a file becomes one unit holding every time, its stimulus marks lost.
//
// The rule: every non-blank line of the sample holds exactly two numbers separated by white
// space, the first a "." decimal, the second written as an electrode code (a whole number, or
// electrode.sub-unit with one sub-unit digit 0 to 4) or equal to a stimulus identifier of the
// options, compared as the pairs reader compares it. At least one such line is needed.
//
// TABs decide nothing: the pairs reader takes any white space, so a pairs file may separate
// or even end its numbers with TABs, and a multicolumn row of two cells is two numbers between
// TABs too. What a multicolumn file has and a pairs file has not is its content: a header line
// of names first, "," as decimal mark, empty cells where its columns differ in length, and in
// its second column spike times, which carry more decimals than an electrode code's one. Only
// a multicolumn file with a header of numbers and a second column of times of at most one
// decimal, 0 to 4, passes for pairs; the window asks, so it can still be read as chosen.
//
// The sample is the whole lines of the first kPairsCheckSampleBytes of the text (all of a
// shorter one); CR LF and LF alike, a leading UTF-8 byte order mark skipped.
inline constexpr std::size_t kPairsCheckSampleBytes = std::size_t(256) << 10;

bool LooksLikePairsText(std::string_view text, const ImportOptions& options);

// The same for the start of a file; false when it cannot be read (the reader then says why).
bool LooksLikePairsFile(const std::string& path, const ImportOptions& options);

} // namespace quorvex
