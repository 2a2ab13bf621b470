#pragma once

#include <QLocale>
#include <QString>

#include <vector>

namespace quorvex {

// The label the user reads for a unit code: the code itself for a multicolumn data set,
// electrode.sub-unit (code div 5 + (code mod 5) / 10) in the locale's number format for a
// pairs data set, so code 23 reads 4,3 with a decimal comma.
QString UnitLabel(int code, bool multicolumn, const QLocale& locale);

// One line of the class list: each class label in the locale's shortest form, right-aligned
// in a narrow column so the classes stand under one another ("12" gets its decimal shown).
QString ClusterListLine(const std::vector<double>& labels, const QLocale& locale);

} // namespace quorvex
