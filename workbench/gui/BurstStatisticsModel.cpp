/*
 * A table model that turns a BurstStatisticsTable into rows of text and numbers, with one column
 * for each entry of bursts::BurstStatisticsColumns and a note column after them. setTable replaces
 * the whole table inside a model reset. data gives the formatted text from FigureText or UnitText
 * under Qt::DisplayRole and the raw number under Qt::UserRole. BurstStatisticsSortModel::lessThan
 * reads that number to sort numerically and to keep empty cells at the bottom. headerData puts a
 * short caption over a bracketed unit and the library's full caption in the tooltip.
 */
#include "BurstStatisticsModel.h"

#include "exchange/UnitCode.h"

#include <cmath>
#include <string_view>

namespace quorvex {

BurstStatisticsModel::BurstStatisticsModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes every view and the proxy drop their indexes and fetch again; multicolumn_
// changes what column 0 reads, so it is set inside the same reset.
void BurstStatisticsModel::setTable(BurstStatisticsTable table, bool multicolumn) {
    beginResetModel();
    table_ = std::move(table);
    multicolumn_ = multicolumn;
    endResetModel();
}

// The note column comes right after the library's columns, so its index equals their count: with 9
// library columns it is column 9, and columnCount is 10.
int BurstStatisticsModel::noteColumn() const {
    return static_cast<int>(bursts::BurstStatisticsColumns().size());
}

int BurstStatisticsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int BurstStatisticsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : noteColumn() + 1;
}

// The first matching rule sets the precision: the count columns "unit", "spikes" and "bursts" get
// 0 places, then any column in "s" gets 4, then "isi_cv" gets 3, and all others get 2. For
// example, 0.123456 in a seconds column gives "0.1235". An empty value gives an empty string,
// never "0". column is used without a range check.
QString BurstStatisticsModel::FigureText(std::optional<double> value, std::size_t column,
                                         const QLocale& locale) {
    if (!value) return {};
    const bursts::BurstStatisticsColumn& c = bursts::BurstStatisticsColumns()[column];
    const std::string_view name = c.name;
    int places = 2;
    if (name == "unit" || name == "spikes" || name == "bursts")
        places = 0;
    else if (std::string_view(c.unit) == "s")
        places = 4;
    else if (name == "isi_cv")
        places = 3;
    QLocale plain = locale;
    // Group separators are left out, so 12345.6 reads "12345.60" and not "12,345.60".
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(*value, 'f', places);
}

QString BurstStatisticsModel::UnitText(int code, bool multicolumn, const QLocale& locale) {
    if (multicolumn) return QString::number(code);
    // The separator comes from the locale, so it is a comma in a locale whose decimal point is a
    // comma.
    return QString::number(ElectrodeOf(code)) + locale.decimalPoint() +
           QString::number(SubunitOf(code));
}

QVariant BurstStatisticsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const std::size_t row = static_cast<std::size_t>(index.row());
    const int column = index.column();
    // The note column has no entry in the values vector, so it is answered first; notes must hold
    // one entry per row, or at() throws.
    if (column == noteColumn()) {
        if (role == Qt::DisplayRole || role == Qt::UserRole || role == Qt::ToolTipRole)
            return QString::fromStdString(table_.notes.at(row));
        return {};
    }
    const std::vector<std::optional<double>> values =
        bursts::BurstStatisticsValues(table_.rows[row]);
    const std::optional<double>& value = values.at(static_cast<std::size_t>(column));
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 shows the unit name rather than its figure.
        if (column == 0) return UnitText(table_.rows[row].code, multicolumn_, QLocale());
        return FigureText(value, static_cast<std::size_t>(column), QLocale());
    case Qt::UserRole:
        // An empty figure gives an invalid QVariant, which lessThan treats as an empty cell.
        return value ? QVariant(*value) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

namespace {

// Captions short enough that a row fits a 1400 px screen: the unit on a line of its own, the
// library's full caption in the tooltip.
struct ShortCaption {
    const char* name;
    const char* caption;
};
constexpr ShortCaption kShortCaptions[] = {
    {"bursts_per_minute", "Burst rate"},
    {"mean_duration", "Duration"},
    {"mean_spikes_per_burst", "Spikes/\nburst"},
    {"percent_spikes_in_bursts", "In bursts"},
    {"mean_interburst_interval", "Interval"},
    {"mean_intraburst_rate", "Intra rate"},
};

QString ShortCaptionOf(const bursts::BurstStatisticsColumn& c) {
    for (const ShortCaption& s : kShortCaptions)
        if (std::string_view(s.name) == c.name) return QString::fromUtf8(s.caption);
    // Columns with no short caption keep the library's caption.
    return QString::fromUtf8(c.caption);
}

} // namespace

QVariant BurstStatisticsModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (section == noteColumn())
        return role == Qt::DisplayRole ? QStringLiteral("Note")
                                       : QStringLiteral("Why the method found no bursts");
    const auto columns = bursts::BurstStatisticsColumns();
    if (section < 0 || section >= static_cast<int>(columns.size())) return {};
    const bursts::BurstStatisticsColumn& c = columns[static_cast<std::size_t>(section)];
    // A unit "s" becomes "[s]"; a column with an empty unit gets no brackets.
    const QString unit = c.unit[0] != '\0' ? QStringLiteral("[") + QString::fromUtf8(c.unit) + ']'
                                           : QString();
    if (role == Qt::ToolTipRole) {
        QString full = QString::fromUtf8(c.caption);
        if (!unit.isEmpty()) full += ' ' + unit;
        return full;
    }
    QString caption = ShortCaptionOf(c);
    if (!unit.isEmpty()) caption += '\n' + unit;
    return caption;
}

// The note column's UserRole is a string, so an empty note counts as empty too. Ascending, with a
// empty and b = 3.0: aEmpty is true and the order is not descending, so the result is false, and
// the number comes first.
bool BurstStatisticsSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(Qt::UserRole);
    const QVariant b = right.data(Qt::UserRole);
    const bool aEmpty = !a.isValid() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bEmpty = !b.isValid() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    // Qt sorts descending by reading lessThan the other way round: an empty cell is the
    // largest going up and the smallest going down, the bottom row either way.
    if (aEmpty || bEmpty) {
        if (aEmpty == bEmpty) return false;
        return aEmpty == (sortOrder() == Qt::DescendingOrder);
    }
    // Strings are compared by QString's operator<, which is not locale-aware.
    if (a.typeId() == QMetaType::QString) return a.toString() < b.toString();
    // Numbers are compared as doubles, so 10 sorts after 9.
    return a.toDouble() < b.toDouble();
}

} // namespace quorvex
