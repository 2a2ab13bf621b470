#pragma once

#include "RasterRows.h"

#include <qcustomplot.h>

#include <QLocale>

namespace quorvex {

// The raster's row axis: ticks only on rows, each labelled with the unit drawn there as the
// user knows it (electrode.sub-unit, or the column number), so the compact raster's row
// numbers never show. Steps are whole rows (1, 2, 5, 10, ...), fewer as the view widens.
class UnitRowTicker : public QCPAxisTicker {
public:
    void setRows(const RasterRowMap& rows, bool multicolumn, const QLocale& locale);

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

private:
    RasterRowMap rows_;
    bool multicolumn_ = false;
    QLocale locale_;
};

} // namespace quorvex
