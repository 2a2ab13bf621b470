#pragma once

#include "UnitCurves.h"

#include <span>
#include <string>

namespace quorvex::unitclust {

// The title of a unit's histogram: its label (electrode.sub-unit) for a pairs data set, its
// code rounded down for a multicolumn one, in shortest decimal form (23 -> "4.3", 20 -> "4").
std::string HistogramTitle(double code, bool multicolumn);

// How the last chart of every page labels its x axis: xLabel at font size 10, on multicolumn
// pages always and on pairs pages only when pairsToo is set.
struct PageAxisLabel {
    std::string xLabel;
    bool pairsToo = false;
};

// Pages of grafx x grafy red bar charts of the curves against their positions, one new figure
// per page, units in order, the last page filled as far as the units go. Returns the number
// of pages.
int DrawHistogramPages(const UnitCurves& curves, std::span<const double> codes, bool multicolumn,
                       int grafx, int grafy, const PageAxisLabel& label);

} // namespace quorvex::unitclust
