/*
 * Keeps its own copy of the row map and turns QCustomPlot's steps and positions into rows. Steps
 * come from the 1-2-5 series, positions with no unit are dropped, and labels are read from the
 * stored copy, so setRows must run again whenever the rows change.
 */
#include "UnitRowTicker.h"

#include "BrowserTexts.h"

#include <cmath>

namespace quorvex {

void UnitRowTicker::setRows(const RasterRowMap& rows, bool multicolumn, const QLocale& locale) {
    rows_ = rows;
    multicolumn_ = multicolumn;
    locale_ = locale;
}

double UnitRowTicker::getTickStep(const QCPRange& range) {
    // E.g. 40 rows over 5 ticks: wanted is 8, so step climbs 1, 2, 5, 10 and stops at 10.
    const double wanted = range.size() / std::max(tickCount(), 1);
    double step = 1.0;
    for (double decade = 1.0; step < wanted && decade < 1e6; decade *= 10.0)
        for (const double m : {1.0, 2.0, 5.0})
            if (step < wanted) step = m * decade;
    return step;
}

int UnitRowTicker::getSubTickCount(double) {
    return 0;
}

QVector<double> UnitRowTicker::createTickVector(double tickStep, const QCPRange& range) {
    QVector<double> ticks;
    for (const double tick : QCPAxisTicker::createTickVector(tickStep, range))
        if (rows_.unitAt(tick) != 0) ticks.push_back(tick);
    return ticks;
}

QString UnitRowTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    const int unit = rows_.unitAt(tick);
    return unit ? UnitLabel(unit, multicolumn_, locale_) : QString();
}

} // namespace quorvex
