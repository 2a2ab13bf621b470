#pragma once

#include "exchange/RoutineTable.h"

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

// The units of a dismissal as the user reads them, "4,3; 7,2": the labels themselves may hold
// a decimal comma.
QString UnitLabelList(const std::vector<int>& codes, bool multicolumn, const QLocale& locale);

// What Dismiss Units asks before it removes anything, and the event logger's line after it.
// recording is the file the units are removed from.
QString DismissQuestion(const QString& labels, int count, const QString& recording);
QString DismissLogLine(const QString& labels, int count, const QString& recording,
                       bool spikesFileWritten);

// The analysis caption once a run has finished: the pages on screen (if any) are still those
// of the last Plot, so it says what Plot would show.
QString ResultsReadyCaption(Routine routine);

} // namespace quorvex
