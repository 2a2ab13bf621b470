/*
 * Builds the texts the browser shows: unit labels, padded class-list lines, the dismissal question
 * and log line, and the results-ready caption. Numbers go through ShortestText, which keeps the
 * caller's locale for the decimal mark but never groups digits, so 1234.5 stays one token with no
 * thousands separator.
 */
#include "BrowserTexts.h"

#include "exchange/UnitCode.h"

#include <QStringList>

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
    // Electrode and sub-unit come from UnitCode, and their sum is formatted as one number:
    // electrode 4 with sub-unit 3 gives 4.3, shown with the locale's decimal mark.
    return ShortestText(ElectrodeOf(code) + SubunitOf(code) / 10.0, locale);
}

QString ClusterListLine(const std::vector<double>& labels, const QLocale& locale) {
    QString line;
    for (const double label : labels) {
        const QString s = ShortestText(label, locale);
        // The text's length picks the padding. For example "7" gets eight spaces, "1.5" five and
        // "12.25" two. Note that "-1" also has length 2 and so becomes "-1.0".
        switch (s.size()) {
        case 0:
            // If the formatter gives an empty text, 0 with the locale's decimal mark and a
            // trailing 0 is written in its place.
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

QString UnitLabelList(const std::vector<int>& codes, bool multicolumn, const QLocale& locale) {
    QStringList labels;
    for (const int code : codes)
        labels << UnitLabel(code, multicolumn, locale);
    return labels.join(QStringLiteral("; "));
}

namespace {

QString Units(int count) {
    // Singular only for exactly 1, so 0 reads "0 units".
    return count == 1 ? QStringLiteral("1 unit") : QStringLiteral("%1 units").arg(count);
}

} // namespace

QString DismissQuestion(const QString& labels, int count, const QString& recording) {
    // The multi-argument arg fills %1 to %3 in one pass, so a % inside a recording name or label
    // is not read again as a placeholder.
    return QStringLiteral("Dismiss %1 from %2: %3?\n\nTheir spikes are removed from the open "
                          "data set and from spikes.tvn, so every later analysis of this "
                          "recording runs without them.")
        .arg(Units(count), recording, labels);
}

QString DismissLogLine(const QString& labels, int count, const QString& recording,
                       bool spikesFileWritten) {
    // The last field records whether spikes.tvn was written, so a failed write shows in the log
    // line.
    return QStringLiteral("Dismissed %1 from %2: %3; %4")
        .arg(Units(count), recording, labels,
             spikesFileWritten ? QStringLiteral("spikes.tvn rewritten")
                               : QStringLiteral("spikes.tvn could not be written"));
}

QString ResultsReadyCaption(Routine routine) {
    // browserTitle is converted as Latin-1 text.
    return QString::fromLatin1(RoutineAt(routine).browserTitle) +
           QStringLiteral(" results ready: press Plot");
}

} // namespace quorvex
