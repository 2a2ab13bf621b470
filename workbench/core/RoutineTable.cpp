/*
 * Maps routine indexes to the analysis programs and their result files, and reads the completion
 * mark a run leaves in param.tvn. Routines 0 to 2 have no matrix file or class file and do not
 * enable Edit Plot Mode.
 */
#include "RoutineTable.h"

#include <QFile>

#include <charconv>
#include <stdexcept>

namespace quorvex {

namespace {

constexpr Routine kRoutines[kRoutineCount] = {
    {0, "frameactivity", nullptr, nullptr, false},
    {1, "colactivity", nullptr, nullptr, false},
    {2, "rowactivity", nullptr, nullptr, false},
    {3, "unitclust", "psthm.data", "psthist.txt", true},
    {4, "autoclust", "autocm.data", "autocor.txt", true},
    {5, "stimclust", "crosscorm.data", "crosscor.txt", true},
    {6, "freqclust", "freqclustm.data", "freqclust.txt", true},
    {7, "intervclust", "intervclustm.data", "intervclust.txt", true},
    {8, "ratecurve", "rvstm.data", "ratecurve.txt", true},
    {9, "freqclust2", "freqclust2m.data", "freqclust2.txt", true},
};

} // namespace

const Routine& RoutineAt(int index) {
    // Throws std::out_of_range for an index outside 0..9 instead of returning a default entry.
    if (index < 0 || index >= kRoutineCount)
        throw std::out_of_range("routine index out of range");
    return kRoutines[index];
}

bool ReadCompletionMark(const QString& paramPath, double* mark, QString* error) {
    QFile file(paramPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(paramPath, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Skip eleven line ends, then blanks and line breaks, then read one number.
    qsizetype pos = 0;
    for (int line = 0; line < 11; ++line) {
        pos = bytes.indexOf('\n', pos);
        if (pos < 0)
            break;
        ++pos;
    }
    if (pos >= 0) {
        // Blank lines are skipped as well, so the mark may stand on a later line than 12.
        while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' ||
                                      bytes[pos] == '\r' || bytes[pos] == '\n'))
            ++pos;
        const char* first = bytes.constData() + pos;
        const char* last = bytes.constData() + bytes.size();
        if (first < last && *first == '+')
            ++first;
        double value = 0.0;
        const auto [end, ec] = std::from_chars(first, last, value);
        // The number must end at a blank, a line end or the end of the file, so a text such as
        // '2x' fails.
        if (ec == std::errc() && (end == last || *end == ' ' || *end == '\r' || *end == '\n' ||
                                  *end == '\t')) {
            *mark = value;
            return true;
        }
    }
    *error = QStringLiteral("%1, line 12: the completion mark is not a number").arg(paramPath);
    return false;
}

} // namespace quorvex
