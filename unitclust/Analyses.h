#pragma once

#include "ClassificationRun.h"

#include <string_view>
#include <vector>

namespace quorvex::unitclust {

// The seven classification analyses the workbench's Classification menu starts, in routine
// table order: unitclust (PSTH), autoclust, stimclust, freqclust, intervclust, ratecurve and
// freqclust2.
const std::vector<const CurveAnalysis*>& ClassificationAnalyses();

// The analysis of a program name; throws std::invalid_argument for an unknown one.
const CurveAnalysis& AnalysisNamed(std::string_view program);

} // namespace quorvex::unitclust
