#include "MulticolumnFileReader.h"

#include "ChannelMap.h"
#include "UnitNumbering.h"
#include "exchange/FileBytes.h"
#include "ReaderText.h"
#include "RecordingExtent.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex {

namespace {

using namespace importtext;

// The last line that counts for the column count (a line of TABs counts, a blank one does
// not), found from the end: a piece of text, or nothing when there is none. Only the end of
// the file is read, so that its pages come in once, as the rows are read.
std::optional<std::string_view> LastCountingLine(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = text.rfind('\n', end - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::string_view candidate = text.substr(start, end - start);
        if (!candidate.empty() && candidate.back() == '\r') candidate.remove_suffix(1);
        if (!IsWhitespaceOnly(candidate) || candidate.find('\t') != std::string_view::npos)
            return candidate;
        if (start == 0) break;
        end = start - 1; // the line feed that ended the line before
    }
    return std::nullopt;
}

// The 1-based number of the line that starts at line, a piece of text.
std::int64_t LineNumberOf(std::string_view text, std::string_view line) {
    return static_cast<std::int64_t>(std::count(text.data(), line.data(), '\n')) + 1;
}

// The header is the layout's first line, skipped whatever it holds; the note says so, and
// says when it holds only numbers, which may be a first row of spikes in a file without one.
std::string HeaderNote(const std::string& path, std::string_view header) {
    std::string names;
    bool numbersOnly = true;
    bool any = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= header.size(); ++i) {
        if (i < header.size() && header[i] != '\t') continue;
        const std::string_view cell = TrimBlanks(header.substr(start, i - start));
        start = i + 1;
        if (cell.empty()) continue;
        double value = 0.0;
        numbersOnly = numbersOnly && ParseCell(cell, value);
        any = true;
        if (!names.empty()) names += ", ";
        names += cell;
    }
    std::string quoted = "\"";
    quoted += QuotedPrefix(names);
    quoted += '"';
    if (any && numbersOnly)
        return "Line 1 of " + path + " holds only numbers (" + quoted +
               "); it was skipped as the header of the columns a multicolumn file begins with";
    return "Line 1 of " + path + " is the header of the columns (" + quoted + "): skipped";
}

ImportOutcome MulticolumnFile(const std::string& path, const ImportOptions& options) {
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes, FileBytes::Use::Streamed))
        return Failed(std::move(*err));
    const std::string_view text = StripBom(bytes.view());
    if (IsWhitespaceOnly(text)) return Failed(MakeError(path, 0, {}, kNoSpikeRecords));
    LineCursor cursor(text);
    std::string_view header;
    cursor.next(header);

    // The column count is the TAB count of the last line; trailing blank lines would make
    // it 0, so they do not count as the last line.
    const std::optional<std::string_view> last = LastCountingLine(text);
    if (!last)
        return Failed(MakeError(path, 1, header, "The file holds no TAB-terminated cell"));
    int columns = 0;
    SplitField(*last, 0, &columns);
    if (columns == 0) {
        return Failed(MakeError(path, LineNumberOf(text, *last), *last,
                                "No TAB-terminated cell on the last line: the file has no "
                                "columns"));
    }
    if (columns > kMaxUnits) {
        return Failed(MakeError(path, 1, header,
                                "The file has " + std::to_string(columns) + " columns; at most " +
                                    std::to_string(kMaxUnits) + " are supported"));
    }

    ImportOutcome out;
    DataSet& d = out.data;
    d.MulticolumnMode = true;

    ChannelMap map;
    const bool mapped = !options.channelMap.empty();
    if (mapped) {
        if (auto err = ReadChannelMap(options.channelMap, options.gridColumns, map))
            return Failed(std::move(*err));
    }

    std::vector<char> isStimulus(static_cast<std::size_t>(columns) + 1, 0);
    std::vector<std::string_view> names(static_cast<std::size_t>(columns) + 1);
    {
        int f = 1;
        std::size_t start = 0;
        std::string field;
        for (std::size_t i = 0; i < header.size() && f <= columns; ++i) {
            if (header[i] != '\t') continue;
            names[f] = TrimBlanks(header.substr(start, i - start));
            // Header names are compared the way the cells are read: "." already turned
            // into ",".
            field.assign(header.substr(start, i - start));
            for (char& c : field)
                if (c == '.') c = ',';
            isStimulus[f] = field == options.identifier1;
            ++f;
            start = i + 1;
        }
    }
    out.notes.push_back(HeaderNote(path, header));

    std::vector<std::vector<double>> stimValues(static_cast<std::size_t>(columns) + 1);
    PagesBehind read(bytes, text.data());
    // Rows hold the next spike of every column, so the first rows forecast each column's
    // length.
    const char* forecastAt =
        text.size() >= kForecastMinBytes ? text.data() + text.size() / 16 : nullptr;
    for (std::string_view row; cursor.next(row);) {
        read.passed(row.data());
        if (forecastAt && row.data() >= forecastAt) {
            const double scale = static_cast<double>(text.size()) /
                                 static_cast<double>(row.data() - text.data());
            ReserveColumns(d.SpikeTimes, scale);
            ReserveColumns(stimValues, scale);
            forecastAt = nullptr;
        }
        std::size_t start = 0;
        for (int f = 1; f <= columns; ++f) {
            const std::size_t tab = row.find('\t', start);
            if (tab == std::string_view::npos) break; // missing cells of a short line are empty
            const std::string_view cell = row.substr(start, tab - start);
            start = tab + 1;
            if (IsWhitespaceOnly(cell)) continue;
            double value = 0.0;
            if (!ParseCell(cell, value)) {
                return Failed(
                    MakeError(path, cursor.number(), cell,
                              "'" + QuotedPrefix(cell) + "' is not a valid floating point value"));
            }
            (isStimulus[f] ? stimValues[f] : d.SpikeTimes[f]).push_back(value);
        }
    }

    // Stimulus records go column by column: a first-column stimulus is one record per
    // cell, any later stimulus column yields the pair 100/200 that pairs files produce.
    for (int f = 1; f <= columns; ++f) {
        for (double v : stimValues[f]) {
            if (f == 1) {
                d.StimTable.push_back({v, 1000.0});
            } else {
                d.StimTable.push_back({v, 100.0});
                d.StimTable.push_back({v, 200.0});
            }
        }
    }

    if (mapped) {
        // Columns become units on the electrodes their names lie on, as in a pairs file.
        std::vector<FoundUnit> units;
        for (int f = 1; f <= columns; ++f) {
            if (isStimulus[f]) continue;
            FoundUnit unit;
            unit.name = "column " + std::to_string(f) + " (\"" + QuotedPrefix(names[f]) + "\")";
            if (const auto e = map.ElectrodeOf(names[f])) {
                unit.electrode = *e;
                unit.electrodeFromMap = true;
            } else {
                unit.notInMap = true;
            }
            unit.times = std::move(d.SpikeTimes[f]);
            d.SpikeTimes[f] = {};
            units.push_back(std::move(unit));
        }
        PlaceUnits(units, UnitPlacement::ByElectrode, options, d, out.notes);
        if (d.TotalSpikes() == 0) out.error = MakeError(path, 0, {}, kNoSpikeRecords);
        return out;
    }

    // The recording ends on the latest of the columns' last spikes (a column's last, not its
    // largest: the file's order stands), and lasts the placeholder time at least.
    double end = 0.0;
    for (int f = 1; f <= columns; ++f)
        if (!d.SpikeTimes[f].empty() && d.SpikeTimes[f].back() > end) end = d.SpikeTimes[f].back();
    FinishRecording(d, end > 0.0 ? std::max(end, kPlaceholderRecordingTime) : 0.0,
                    PopBinRounding::CoverEnd);
    d.UnitCount = columns;
    if (d.TotalSpikes() == 0) out.error = MakeError(path, 0, {}, kNoSpikeRecords);
    return out;
}

} // namespace

ImportOutcome ReadMulticolumnFile(const std::string& path, const ImportOptions& options) {
    return Guarded(path, [&] { return MulticolumnFile(path, options); });
}

} // namespace quorvex
