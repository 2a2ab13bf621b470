/*
 * Assigns data-set codes to the units read from recordings, and turns the stimulus identifiers of
 * other formats into pairs-file stimulus codes. PlaceUnits walks the units once, deriving a code
 * either from column order or from electrode and sub-unit. It files each refused unit under one
 * reason, and afterwards emits one note per reason. It then rewrites spike times of 0 and finishes
 * the recording with an end time chosen by placement. NoCode, Reason and Note serve only to word
 * those notes.
 */
#include "UnitNumbering.h"

#include "ReaderText.h"
#include "RecordingExtent.h"
#include "exchange/UnitCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace quorvex {

namespace {

// Each reason indexes one Unplaced slot in PlaceUnits. Count only sizes that array.
enum class NoCode {
    SixthUnit,
    BeyondCodes,
    NegativeElectrode,
    CodeZero,
    NoElectrode,
    NotInMap,
    BeyondColumns,
    SameCode,
    Count
};

const char* Reason(NoCode why) {
    switch (why) {
    case NoCode::SixthUnit:
        return "an electrode holds at most five units (sub-units 0 to 4)";
    case NoCode::BeyondCodes:
        return "unit codes end at 500, which is electrode 100, sub-unit 0";
    case NoCode::NegativeElectrode:
        return "a negative electrode number names no unit";
    case NoCode::CodeZero:
        return "electrode 0, sub-unit 0 is code 0, which names no unit";
    case NoCode::NoElectrode:
        return "the recording gives them no electrode";
    case NoCode::NotInMap:
        return "the channel map does not name them";
    case NoCode::BeyondColumns:
        return "a data set holds at most 500 columns";
    case NoCode::SameCode:
        return "another unit has the same code";
    case NoCode::Count:
        break;
    }
    return "";
}

// How many names a note shows before the rest are counted as "and N more".
constexpr std::size_t kUnitsListed = 10;

struct Unplaced {
    std::vector<std::string> names;
    std::size_t spikes = 0;
};

// For example, 12 units holding 340 spikes list ten names and end with ", and 2 more".
std::string Note(NoCode why, const Unplaced& left) {
    const std::size_t n = left.names.size();
    std::string s = std::to_string(n) + (n == 1 ? " unit got no code and is left out with its "
                                                : " units got no code and are left out with their ");
    s += std::to_string(left.spikes) + (left.spikes == 1 ? " spike" : " spikes");
    s += " (";
    s += Reason(why);
    s += "): ";
    const std::size_t listed = std::min(n, kUnitsListed);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) s += ", ";
        s += left.names[i];
    }
    if (n > listed) s += ", and " + std::to_string(n - listed) + " more";
    return s;
}

// What the recording ends on when its units are named by electrode: the last time of any
// record, spike or stimulus.
double LatestTime(const DataSet& d) {
    // Starting at 0 means a recording with no spikes or stimuli ends at 0.
    double end = 0.0;
    for (const std::vector<double>& column : d.SpikeTimes)
        for (double t : column)
            end = std::max(end, t);
    for (const StimRecord& r : d.StimTable)
        end = std::max(end, r.Time);
    return end;
}

} // namespace

void PlaceUnits(std::vector<FoundUnit>& units, UnitPlacement placement,
                const ImportOptions& options, DataSet& d, std::vector<std::string>& notes) {
    std::array<Unplaced, static_cast<std::size_t>(NoCode::Count)> unplaced;
    // Indexed by code, 0 to kMaxUnits. It marks the codes already given, so a later unit with the
    // same code is refused.
    std::vector<char> taken(kMaxUnits + 1, 0);
    // For each electrode, the next sub-unit to hand to a unit whose recording gives none.
    std::map<std::int64_t, int> nextSubunit;
    // Advances for every unit, placed or not, so a unit's default column is its position in the
    // list plus one.
    std::int64_t nextColumn = 1;
    int highest = 0;

    for (FoundUnit& unit : units) {
        std::optional<NoCode> why;
        std::int64_t code = 0;
        std::string detail;
        if (placement == UnitPlacement::ByColumn) {
            // A given column wins, but the counter still advances. With columns given as 4 and
            // then none, the second unit takes 2.
            code = unit.column ? *unit.column : nextColumn;
            ++nextColumn;
            if (code < 1 || code > kMaxUnits) {
                why = NoCode::BeyondColumns;
                detail = "column " + std::to_string(code);
            }
        } else if (unit.notInMap) {
            why = NoCode::NotInMap;
        } else if (!unit.electrode) {
            why = NoCode::NoElectrode;
        } else {
            const std::int64_t e =
                *unit.electrode + (options.electrodesFromZero && !unit.electrodeFromMap ? 1 : 0);
            int s = 0;
            if (unit.subunit) {
                s = *unit.subunit;
            } else {
                // Sub-unit 0 of electrode 0 would be code 0: that electrode's units start at 1.
                auto [at, fresh] = nextSubunit.try_emplace(e, e == 0 ? 1 : 0);
                // The counter moves on even when this unit is then refused. Once it reaches the
                // limit, every later unit on that electrode is refused too.
                s = at->second++;
            }
            detail = "electrode " + std::to_string(e);
            if (e < 0) {
                why = NoCode::NegativeElectrode;
            } else if (s >= kSubunitsPerElectrode) {
                why = NoCode::SixthUnit;
                // Reports the unit's place on its electrode. Sub-unit 5 is unit 6 on electrode 3,
                // but unit 5 on electrode 0, whose count starts at 1.
                detail += ", its unit " + std::to_string(s + 1 - (e == 0 ? 1 : 0));
            } else if (e == 0 && s == 0) {
                why = NoCode::CodeZero;
            } else if (e > (kMaxUnits - s) / kSubunitsPerElectrode) {
                why = NoCode::BeyondCodes;
                detail += '.';
                detail += std::to_string(s);
            } else {
                code = UnitCode(static_cast<int>(e), s);
            }
        }
        // Checked only when no other reason applies. A duplicate is thus reported only for a unit
        // that would otherwise be placed, and an out-of-range column never indexes taken.
        if (!why && taken[static_cast<std::size_t>(code)]) why = NoCode::SameCode;
        if (why) {
            Unplaced& left = unplaced[static_cast<std::size_t>(*why)];
            left.names.push_back(detail.empty() ? unit.name : unit.name + " (" + detail + ")");
            left.spikes += unit.times.size();
            // The refused unit's spike storage is released now rather than held until units goes
            // away.
            std::vector<double>().swap(unit.times);
            continue;
        }
        const int u = static_cast<int>(code);
        taken[static_cast<std::size_t>(u)] = 1;
        // By column an empty unit still raises the highest code, while by electrode only units
        // with spikes do.
        if (placement == UnitPlacement::ByColumn || !unit.times.empty())
            highest = std::max(highest, u);
        d.SpikeTimes[static_cast<std::size_t>(u)] = std::move(unit.times);
    }
    // Notes follow NoCode order, one for each reason that refused any unit.
    for (std::size_t k = 0; k < unplaced.size(); ++k)
        if (!unplaced[k].names.empty()) notes.push_back(Note(static_cast<NoCode>(k), unplaced[k]));

    // In the data set a time of 0 is an empty cell: spikes.tvn leaves it out and a unit that
    // starts with it is not active. A spike the recording puts at 0 gets the time a pairs
    // file's first record at 0 gets.
    std::size_t zeros = 0;
    // Counts over all of d's spike times, and a single note reports the total.
    for (std::vector<double>& column : d.SpikeTimes)
        for (double& t : column)
            if (t == 0.0) {
                t = kPlaceholderRecordingTime;
                ++zeros;
            }
    if (zeros > 0)
        notes.push_back(std::to_string(zeros) + (zeros == 1 ? " spike" : " spikes") +
                        " at time 0 read as 0.0001 s, as a pairs file's first records at 0 are "
                        "(0 marks an empty cell)");

    d.UnitCount = highest;
    if (placement == UnitPlacement::ByElectrode) {
        d.MulticolumnMode = false;
        // By electrode the recording ends on the latest spike or stimulus time, with whole
        // population bins.
        FinishRecording(d, LatestTime(d), PopBinRounding::WholeBins);
    } else {
        d.MulticolumnMode = true;
        double end = 0.0;
        for (const std::vector<double>& column : d.SpikeTimes)
            if (!column.empty()) end = std::max(end, column.back());
        // Takes each column's last entry, not its maximum, and raises a positive end to at least
        // the placeholder time. No spikes at all gives 0.
        FinishRecording(d, end > 0.0 ? std::max(end, kPlaceholderRecordingTime) : 0.0,
                        PopBinRounding::CoverEnd);
    }
}

double IdentifierStimulusCode(const std::string& identifier, const std::string& decimalPoint,
                              double fallback) {
    // The identifier as the locale writes it, its mark turned into the point numbers are
    // read with.
    std::string plain;
    // Replaces every occurrence of the decimal mark, which may be longer than one character, with
    // '.'. An empty mark copies the text as it is.
    for (std::size_t at = 0; at < identifier.size();) {
        if (!decimalPoint.empty() && identifier.compare(at, decimalPoint.size(), decimalPoint) == 0) {
            plain += '.';
            at += decimalPoint.size();
        } else {
            plain += identifier[at++];
        }
    }
    double value = 0.0;
    // Blanks are trimmed first, and text that does not parse gives fallback.
    if (!importtext::ParseDecimal(importtext::TrimBlanks(plain), value)) return fallback;
    // Truncates toward zero after dividing by ten: 1005 gives 100 and -15 gives -1.
    return std::trunc(value / 10.0);
}

} // namespace quorvex
