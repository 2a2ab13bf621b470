#pragma once

#include "Psth.h"

#include <span>
#include <string>

namespace quorvex::unitclust {

// The title of a unit's histogram: its label (electrode.sub-unit) for a pairs data set, its
// code rounded down for a multicolumn one, in shortest decimal form (23 -> "4.3", 20 -> "4").
std::string HistogramTitle(double code, bool multicolumn);

// Pages of grafx x grafy red bar charts of the histograms against their centres, one new
// figure per page, units in order. Only full pages are drawn; the units after the last full
// page have no chart. Multicolumn pages label the time axis of their last chart. Returns the
// number of pages.
int DrawHistogramPages(const PsthMatrix& psth, std::span<const double> codes, bool multicolumn,
                       int grafx, int grafy);

} // namespace quorvex::unitclust
