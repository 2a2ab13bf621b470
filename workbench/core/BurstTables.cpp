/*
 * Formats each result table in memory as one string, header line first, and hands it whole to
 * WriteFileAtomically, whose result and message are returned unchanged. Whole numbers and reals go
 * through std::to_chars. Optional figures go through AppendCell, which writes nothing for an
 * absent value, so the cell stays blank between its commas. Unit cells are the code, and electrode
 * cells come from ElectrodeLabel with the data set's multicolumn mode.
 */
#include "BurstTables.h"

#include "SpikesCsv.h"
#include "exchange/AtomicFileWrite.h"

#include <algorithm>
#include <charconv>

namespace quorvex {

using namespace bursts;

namespace {

// Shortest round trip: std::to_chars without a precision gives the fewest digits that read
// back to the same double, so a time typed as 0.1 is written "0.1".
void AppendNumber(std::string& out, double value) {
    // Ample for the shortest form of any double, so the returned end always lies inside buf.
    char buf[64];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void AppendCount(std::string& out, std::size_t value) {
    char buf[32];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// An absent value appends nothing; the caller's commas still mark the cell.
void AppendCell(std::string& out, const std::optional<double>& value) {
    if (value) AppendNumber(out, *value);
}

// "number,start,end," of a burst, single-unit or network alike.
void AppendNumberedSpan(std::string& out, std::size_t number, double start, double end) {
    // The trailing comma is left for the cell the caller appends next.
    AppendCount(out, number);
    out += ',';
    AppendNumber(out, start);
    out += ',';
    AppendNumber(out, end);
    out += ',';
}

} // namespace

bool WriteBurstsCsv(const std::string& path, const std::vector<UnitBursts>& units,
                    bool multicolumn, std::string* error) {
    std::string out = kBurstsCsvHeader;
    out += '\n';
    for (const UnitBursts& unit : units) {
        // The unit and electrode cells, built once per unit and repeated on each of its burst
        // rows.
        std::string prefix;
        AppendCount(prefix, static_cast<std::size_t>(unit.code));
        prefix += ',' + ElectrodeLabel(unit.code, multicolumn) + ',';
        // Numbering restarts at 1 for each unit; a unit with no bursts writes no row at all.
        std::size_t number = 0;
        for (const Burst& burst : unit.bursts) {
            out += prefix;
            AppendNumberedSpan(out, ++number, burst.start, burst.end);
            AppendCount(out, burst.spikes());
            out += '\n';
        }
    }
    return WriteFileAtomically(path, out, error);
}

std::string BurstStatisticsCsvHeader() {
    std::string header = "unit,electrode";
    const auto columns = BurstStatisticsColumns();
    // The library's first column is the unit code, already the first cell.
    for (std::size_t c = 1; c < columns.size(); ++c)
        header += std::string(",") + columns[c].name;
    return header + ",mean_units";
}

bool WriteBurstStatisticsCsv(const std::string& path, const std::vector<BurstStatistics>& rows,
                             const std::optional<NetworkBurstSummary>& network, bool multicolumn,
                             std::string* error) {
    // Only the network line needs the column names; the unit rows go by position.
    const auto columns = BurstStatisticsColumns();
    std::string out = BurstStatisticsCsvHeader();
    out += '\n';
    for (const BurstStatistics& row : rows) {
        const std::vector<std::optional<double>> values = BurstStatisticsValues(row);
        AppendCount(out, static_cast<std::size_t>(row.code));
        out += ',' + ElectrodeLabel(row.code, multicolumn);
        // Starts at 1 to skip the unit code, as the header does, so cells line up with the
        // header's names.
        for (std::size_t c = 1; c < values.size(); ++c) {
            out += ',';
            AppendCell(out, values[c]);
        }
        // The comma opens the mean_units cell, which a unit row leaves empty.
        out += ",\n"; // mean_units: a figure of the network alone
    }
    if (network) {
        // The unit cell is the name, and the comma that follows leaves the electrode cell empty.
        out += kNetworkRowName;
        out += ',';
        // Every column writes its leading comma, so a column other than the four matched below
        // stays an empty cell in its place.
        for (std::size_t c = 1; c < columns.size(); ++c) {
            out += ',';
            const std::string_view name = columns[c].name;
            // The count is always written, 0 included; the other three may be blank.
            if (name == "bursts")
                AppendCount(out, network->count);
            else if (name == "bursts_per_minute")
                AppendCell(out, network->perMinute);
            else if (name == "mean_duration")
                AppendCell(out, network->meanDuration);
            else if (name == "percent_spikes_in_bursts")
                AppendCell(out, network->percentOfSpikes);
        }
        out += ',';
        AppendCell(out, network->meanUnits);
        out += '\n';
    }
    return WriteFileAtomically(path, out, error);
}

bool WriteNetworkBurstsCsv(const std::string& path, const std::vector<NetworkBurst>& list,
                           std::string* error) {
    std::string out = kNetworkBurstsCsvHeader;
    out += '\n';
    std::size_t number = 0;
    for (const NetworkBurst& burst : list) {
        // Network bursts are numbered from 1 in list order.
        AppendNumberedSpan(out, ++number, burst.start, burst.end);
        AppendCount(out, burst.units.size());
        out += ',';
        AppendCount(out, burst.spikes);
        out += ',';
        // A negative peak is written as 0.
        AppendCount(out, static_cast<std::size_t>(std::max(0, burst.peakUnits)));
        out += '\n';
    }
    return WriteFileAtomically(path, out, error);
}

namespace {

void AppendPair(std::string& out, int a, int b) {
    // The smaller code is written first, so a pair reads the same whichever way round it is
    // stored.
    AppendCount(out, static_cast<std::size_t>(std::min(a, b)));
    out += ',';
    AppendCount(out, static_cast<std::size_t>(std::max(a, b)));
    out += ',';
}

} // namespace

bool WriteSttcCsv(const std::string& path, const SttcMatrix& matrix, std::string* error) {
    std::string out = kSttcCsvHeader;
    out += '\n';
    // Only the upper triangle is written, with no diagonal and no mirror: n units give n(n-1)/2
    // rows.
    for (std::size_t a = 0; a < matrix.size(); ++a)
        for (std::size_t b = a + 1; b < matrix.size(); ++b) {
            AppendPair(out, matrix.codes[a], matrix.codes[b]);
            AppendCell(out, matrix.at(a, b));
            out += '\n';
        }
    return WriteFileAtomically(path, out, error);
}

bool WriteSttcCsv(const std::string& path, const ConnectionsOutcome& connections,
                  std::string* error) {
    // A part of the pairs would read as the whole table.
    if (connections.stopped) {
        // Nothing is written, so the old file stays as it was.
        if (error)
            *error = "Cannot write " + path +
                     ": the surrogate run was stopped before every pair was done";
        return false;
    }
    std::string out = kSttcSignificanceCsvHeader;
    out += '\n';
    for (const FunctionalConnection& pair : connections.pairs) {
        AppendPair(out, pair.codeA, pair.codeB);
        AppendCell(out, pair.sttc);
        // This comma is always written, so every row has four cells.
        out += ',';
        if (pair.sttc) out += pair.significant ? '1' : '0';
        out += '\n';
    }
    return WriteFileAtomically(path, out, error);
}

} // namespace quorvex
