#pragma once

#include "BurstRuns.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QSortFilterProxyModel>

namespace quorvex {

// The Burst Statistics table: one row per unit, the library's columns in its order, then the
// note. Qt::UserRole holds the number behind a cell (the unit code for the unit column), and
// nothing for an empty figure, which shows as an empty cell, never as 0.
class BurstStatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BurstStatisticsModel(QObject* parent = nullptr);

    void setTable(BurstStatisticsTable table, bool multicolumn);
    const BurstStatisticsTable& table() const { return table_; }
    bool multicolumn() const { return multicolumn_; }
    int noteColumn() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A figure as the table shows it: counts whole, times in s to the ms and below, rates and
    // percentages to two places.
    static QString FigureText(std::optional<double> value, std::size_t column,
                              const QLocale& locale);
    // The unit as the raster names it: electrode.sub-unit, or the column.
    static QString UnitText(int code, bool multicolumn, const QLocale& locale);

private:
    BurstStatisticsTable table_;
    bool multicolumn_ = false;
};

// Sorts on the numbers rather than the texts (10 after 9), and keeps empty cells at the
// bottom whichever way the column is sorted, so they never pass for the smallest figures.
class BurstStatisticsSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace quorvex
