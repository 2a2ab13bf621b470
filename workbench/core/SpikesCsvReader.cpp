/*
 * Parses a spikes CSV file into FoundUnit lists and hands them to PlaceUnits for numbering. Each
 * row is checked in turn: it must have three fields, a whole unit number, a decimal time, and an
 * electrode label whose kind (code, whole number or empty) matches the first row's. Rows are
 * grouped into units by unit number. After the last row, the label kind decides whether units are
 * placed by column or by electrode. A faulty row ends the read with an error naming its line.
 */
#include "SpikesCsv.h"

#include "ReaderText.h"
#include "UnitNumbering.h"
#include "exchange/FileBytes.h"
#include "exchange/UnitCode.h"

#include <cmath>
#include <unordered_map>

namespace quorvex {

namespace {

using namespace importtext;

// Unknown holds only until the first data row fixes the file's label kind.
enum class Labels { Unknown, Codes, Numbers, None };

const char* LabelsText(Labels l) {
    switch (l) {
    case Labels::Codes:
        return "electrode.sub-unit";
    case Labels::Numbers:
        return "a whole number";
    case Labels::None:
        return "empty";
    case Labels::Unknown:
        break;
    }
    // Unknown never reaches this point from the message below, because labels is set before that
    // message is built.
    return "";
}

// "12.3": electrode and sub-unit, as a pairs data set's labels are written.
bool ParseCode(std::string_view label, std::int64_t& electrode, int& subunit) {
    const std::size_t dot = label.find('.');
    // Exactly one character must follow the dot: "12.3" passes, but "12.34" and "12." are not
    // codes.
    if (dot == std::string_view::npos || dot + 2 != label.size()) return false;
    const char digit = label[dot + 1];
    if (digit < '0' || digit > '9') return false;
    // A single digit from 0 to 9; the caller refuses any value of kSubunitsPerElectrode or more.
    subunit = digit - '0';
    return ParseWhole(label.substr(0, dot), electrode);
}

// A first line of names: letters, and no field that is a number. Any other line is a row,
// and a faulty one is reported as such.
bool IsWords(const std::vector<std::string_view>& fields) {
    bool letters = false;
    for (std::string_view f : fields) {
        double value = 0.0;
        // Any field that parses as a decimal makes the line a row, so "unit,electrode,1.5" is not
        // a header.
        if (ParseDecimal(f, value)) return false;
        for (char c : f)
            letters = letters || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    return letters;
}

ImportOutcome SpikesCsvFile(const std::string& path, const ImportOptions& options) {
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes)) return Failed(std::move(*err));
    LineCursor cursor(StripBom(bytes.view()));
    ImportOutcome out;
    std::vector<FoundUnit> units;
    std::unordered_map<std::int64_t, std::size_t> index;
    std::vector<std::int64_t> unitNumbers;
    Labels labels = Labels::Unknown;
    // Stays true only while each whole-number label equals its row's unit; one mismatch places the
    // file by electrode.
    bool labelIsUnit = true; // every whole-number label equals its row's unit
    bool first = true;
    std::size_t lastSlot = 0;
    std::int64_t lastUnit = 0;
    // The previous row's unit and slot let consecutive rows of one unit skip the hash lookup;
    // haveLast keeps a first row of unit 0 from matching the initial lastUnit.
    bool haveLast = false;
    for (std::string_view line; cursor.next(line);) {
        if (IsWhitespaceOnly(line)) continue;
        const std::int64_t at = cursor.number();
        const std::vector<std::string_view> f = SplitFields(line, ',');
        std::int64_t unit = 0;
        // The header test and the unit-number check below both rest on this one parse.
        const bool numbers = f.size() == 3 && ParseWhole(f[0], unit);
        if (first) {
            first = false;
            // Only the first non-blank line can be a header; a line of words after it fails as a
            // row.
            if (!numbers && IsWords(f)) {
                // The exact header is skipped silently; any other line of words is skipped with a
                // note.
                if (TrimBlanks(line) != kSpikesCsvHeader)
                    out.notes.push_back("Line " + std::to_string(at) + " of " + path +
                                        " is a header (\"" + QuotedPrefix(TrimBlanks(line)) +
                                        "\"): skipped");
                continue;
            }
        }
        if (f.size() != 3)
            return Failed(MakeError(path, at, line,
                                    "Expected 3 fields (unit,electrode,time_s), found " +
                                        std::to_string(f.size())));
        if (!numbers)
            return Failed(MakeError(path, at, f[0], "'" + QuotedPrefix(f[0]) +
                                                        "' is not a unit number"));
        double time = 0.0;
        if (!ParseDecimal(f[2], time))
            return Failed(MakeError(path, at, f[2], "'" + QuotedPrefix(f[2]) +
                                                        "' is not a time in seconds"));
        Labels kind = Labels::None;
        std::int64_t electrode = 0;
        int subunit = 0;
        if (!f[1].empty()) {
            if (ParseCode(f[1], electrode, subunit)) {
                kind = Labels::Codes;
                if (subunit >= kSubunitsPerElectrode)
                    return Failed(MakeError(path, at, f[1],
                                            "Sub-unit " + std::to_string(subunit) + " of " +
                                                std::string(f[1]) + ": sub-units run 0 to 4"));
                // The unit must equal electrode times kSubunitsPerElectrode plus the sub-unit, so
                // the label and the unit cannot disagree.
                if (unit != electrode * kSubunitsPerElectrode + subunit)
                    return Failed(MakeError(
                        path, at, line,
                        "Unit " + std::to_string(unit) + " does not match electrode " +
                            std::string(f[1]) + ", which is unit " +
                            std::to_string(electrode * kSubunitsPerElectrode + subunit)));
            } else if (ParseWhole(f[1], electrode)) {
                kind = Labels::Numbers;
                labelIsUnit = labelIsUnit && electrode == unit;
            } else {
                return Failed(MakeError(path, at, f[1],
                                        "'" + QuotedPrefix(f[1]) +
                                            "' is no electrode (a whole number, or "
                                            "electrode.sub-unit)"));
            }
        }
        // The first data row fixes the label kind, so a file with "4.3" on one row and an empty
        // label on another is refused.
        if (labels == Labels::Unknown) labels = kind;
        if (kind != labels)
            return Failed(MakeError(path, at, line,
                                    std::string("The electrode is ") + LabelsText(kind) +
                                        " here and " + LabelsText(labels) + " on the rows before"));

        std::size_t slot = lastSlot;
        // A unit seen again after other units is found through index, and its times join the same
        // FoundUnit.
        if (!haveLast || unit != lastUnit) {
            // try_emplace stores the next slot only for a new unit; for a known one it returns the
            // slot it already has.
            const auto [it, fresh] = index.try_emplace(unit, units.size());
            if (fresh) {
                FoundUnit u;
                u.name = "unit " + std::to_string(unit);
                // The electrode comes from the unit's first row; for codes the unit check keeps
                // later rows consistent.
                if (kind == Labels::Codes) {
                    u.electrode = electrode;
                    u.subunit = subunit;
                } else if (kind == Labels::Numbers) {
                    u.electrode = electrode;
                }
                units.push_back(std::move(u));
                unitNumbers.push_back(unit);
            }
            slot = it->second;
            lastSlot = slot;
            lastUnit = unit;
            haveLast = true;
        }
        // With whole-number labels, each row of a unit must repeat its first row's electrode.
        if (kind == Labels::Numbers && *units[slot].electrode != electrode)
            return Failed(MakeError(path, at, line,
                                    "Unit " + std::to_string(unit) + " is on electrode " +
                                        std::to_string(*units[slot].electrode) +
                                        " on the rows before"));
        // Times are kept in file order, with no sorting here.
        units[slot].times.push_back(time);
    }

    UnitPlacement placement = UnitPlacement::ByElectrode;
    // Empty labels, or whole-number labels that each equal their unit, are read as an exported
    // multicolumn set and placed by column; codes and other whole numbers are placed by electrode.
    if (labels == Labels::None || (labels == Labels::Numbers && labelIsUnit)) {
        placement = UnitPlacement::ByColumn;
        // Columns as exported: the unit is the column; units without a label take their order.
        if (labels == Labels::Numbers)
            for (std::size_t i = 0; i < units.size(); ++i)
                units[i].column = unitNumbers[i];
    }
    PlaceUnits(units, placement, options, out.data, out.notes);
    if (out.data.TotalSpikes() == 0) out.error = MakeError(path, 0, {}, kNoSpikeRecords);
    return out;
}

} // namespace

ImportOutcome ReadSpikesCsvFile(const std::string& path, const ImportOptions& options) {
    return Guarded(path, [&] { return SpikesCsvFile(path, options); });
}

} // namespace quorvex
