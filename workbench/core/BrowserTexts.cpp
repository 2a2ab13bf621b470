#include "BrowserTexts.h"

#include "exchange/UnitCode.h"

namespace quorvex {

namespace {

QString ShortestText(double value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString UnitLabel(int code, bool multicolumn, const QLocale& locale) {
    if (multicolumn) return QString::number(code);
    return ShortestText(ElectrodeOf(code) + SubunitOf(code) / 10.0, locale);
}

QString ClusterListLine(const std::vector<double>& labels, const QLocale& locale) {
    QString line;
    for (const double label : labels) {
        const QString s = ShortestText(label, locale);
        switch (s.size()) {
        case 0:
            line += QStringLiteral("    0") + locale.decimalPoint() + QStringLiteral("0");
            break;
        case 1:
            line += QString(8, QLatin1Char(' ')) + s;
            break;
        case 2:
            // A whole label such as 12 keeps its decimal, as the class file wrote it.
            line += QString(4, QLatin1Char(' ')) + s + locale.decimalPoint() + QLatin1Char('0');
            break;
        case 3:
            line += QString(5, QLatin1Char(' ')) + s;
            break;
        case 4:
            line += QString(3, QLatin1Char(' ')) + s;
            break;
        case 5:
            line += QString(2, QLatin1Char(' ')) + s;
            break;
        default:
            // Wider than the column: no data set of 500 units has such labels, but an outside
            // program's class file might, and a label must not vanish from the list.
            line += QLatin1Char(' ') + s;
            break;
        }
    }
    return line;
}

} // namespace quorvex
