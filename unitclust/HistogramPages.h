#pragma once

#include "UnitCurves.h"

#include "exchange/RoutineTable.h"

#include <span>
#include <string>
#include <string_view>

namespace quorvex::unitclust {

// The title of a unit's histogram: its label (electrode.sub-unit) for a pairs data set, its
// code rounded down for a multicolumn one, in shortest decimal form (23 -> "4.3", 20 -> "4").
std::string HistogramTitle(double code, bool multicolumn);

// An Edit Plot Mode caption as an axis title: "X: Seconds" -> "Seconds". A caption without
// the prefix stays as it is.
std::string AxisTitle(std::string_view caption);

// What every page of curves says besides the curves: the analysis, the recording they come
// from (empty when the program was not told) and the titles of the axes.
struct PageTexts {
    std::string analysis;
    std::string recording;
    std::string xTitle;
    std::string yTitle;
};

// The page texts of a routine: its Edit Plot Mode title and captions, so the pages and the
// results browser name the same things alike.
PageTexts PageTextsOf(const RoutineInfo& routine, std::string recording);

// A figure's title naming the analysis and the recording: "PSTH classes — rec.txt", or the
// analysis alone without a recording.
std::string TitleWithRecording(const std::string& analysis, const std::string& recording);

// The title of page `page` of `pages`: the analysis and recording, and which page it is when
// there is more than one.
std::string PageTitle(const PageTexts& texts, int page, int pages);

// Pages of grafx x grafy bar charts of the curves against their positions, one new figure
// per page, units in order, the last page filled as far as the units go. Each unit's bars
// take its class's colour (classes[unit], as on the class map, ClassFigureColour); each page
// carries its title, the axis titles once for all its charts and a legend of the classes on
// it. Returns the number of pages.
int DrawHistogramPages(const UnitCurves& curves, std::span<const double> codes,
                       std::span<const int> classes, bool multicolumn, int grafx, int grafy,
                       const PageTexts& texts);

} // namespace quorvex::unitclust
