#include "PairsFileReader.h"

#include "exchange/FileBytes.h"
#include "ReaderText.h"
#include "PairsStretches.h"
#include "RecordingExtent.h"
#include "exchange/UnitCode.h"
#include "numtext/DecimalScanner.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex {

namespace {

using namespace importtext;

constexpr int kIgnoredCode = -1;

// Unit index of a spike code (below 900): 5 x electrode + the first decimal rounded half to
// even, Frac-style so that the sign carries into it. kIgnoredCode for the sub-units 5 to 9;
// any other index outside 1..kMaxUnits is the caller's to drop.
inline int SpikeUnit(double e) {
    // A negative code only lowers the index further: no unit can be named by it.
    if (e < 0.0) return 0;
    const int whole = static_cast<int>(e); // e lies in [0, 900)
    const double tenths = (e - whole) * 10.0;
    // Adding and removing 1.5 * 2^52 rounds to the nearest integer, halves to even (the
    // default rounding mode), without the library call nearbyint costs per record.
    const double subUnit = (tenths + 0x1.8p52) - 0x1.8p52;
    if (subUnit >= kSubunitsPerElectrode) return kIgnoredCode;
    return UnitCode(whole, static_cast<int>(subUnit));
}

// Decides "GeneralNumberText(e) == identifier" without formatting every electrode code:
// a code can only produce the identifier's text when it lies within 15-digit rounding of
// the identifier's own value, and only a text the conversion itself produces can match.
class IdentifierMatcher {
public:
    IdentifierMatcher(const std::string& identifier, const std::string& decimalPoint)
        : identifier_(identifier), decimalPoint_(decimalPoint) {
        std::string plain = identifier;
        if (!decimalPoint.empty()) {
            for (std::size_t at = plain.find(decimalPoint); at != std::string::npos;
                 at = plain.find(decimalPoint, at + 1))
                plain.replace(at, decimalPoint.size(), ".");
        }
        double v = 0.0;
        if (!ParseDecimal(plain, v)) return;
        if (GeneralNumberText(v, decimalPoint) != identifier) return;
        possible_ = true;
        value_ = v;
        tolerance_ = std::fabs(v) * 1e-13;
    }

    bool Matches(double e) const {
        if (!possible_ || std::fabs(e - value_) > tolerance_) return false;
        return GeneralNumberText(e, decimalPoint_) == identifier_;
    }

private:
    std::string identifier_;
    std::string decimalPoint_;
    bool possible_ = false;
    double value_ = 0.0;
    double tolerance_ = 0.0;
};

// Reads the records of [p, end). Spikes before the stretch's first non-zero time take
// startTime, which is NaN for a stretch whose time before is not known yet (no time read from a
// file is NaN: the scanner takes no words). columnBytes is the part of the file whose spikes the
// columns will finally hold, for the forecast of their size.
void ReadPairsPart(const std::string& path, const FileBytes& bytes, const char* p,
                   const char* const end, double startTime, std::size_t columnBytes,
                   const ImportOptions& options,
                   const IdentifierMatcher& id1, const IdentifierMatcher& id2, PairsPart& part) {
    part.columns.assign(kMaxUnits + 1, {});
    const char* const begin = p;
    PagesBehind read(bytes, p);
    // A spike takes the latest non-zero time read, so a record with time 0 still lands
    // somewhere sensible; the same value ends up as the recording time.
    double lastTime = startTime;
    bool pending = false;
    double firstValue = 0.0;
    std::string_view firstText;
    std::int64_t firstLine = 0;
    // The last non-zero time, for the order check; zero times stand for "the time before".
    double previousTime = 0.0;
    // Records come in time order, so the units' shares of the first part of a large file
    // forecast their totals: each column is then sized once instead of growing through a
    // dozen copies into fresh memory. A wrong forecast only costs the usual growth.
    const std::size_t length = static_cast<std::size_t>(end - p);
    const char* forecastAt = length >= kForecastMinBytes ? p + length / 16 : end;
    // Electrodes numbered from 0: every electrode one up, so a unit index five up.
    const int shift = options.electrodesFromZero ? kSubunitsPerElectrode : 0;
    std::int64_t line = 1;
    for (;;) {
        while (p < end && IsBlank(*p)) {
            if (*p == '\n') ++line;
            ++p;
        }
        if (p == end) break;
        const char* start = p;
        double value = 0.0;
        const numtext::ScanResult scanned = numtext::ScanDecimal(p, end, value);
        p = scanned.end;
        if (scanned.status != numtext::ScanStatus::Ok || (p < end && !IsBlank(*p))) {
            while (p < end && !IsBlank(*p))
                ++p;
            part.error =
                MakeError(path, line, std::string_view(start, p - start), "Invalid numeric input");
            return;
        }
        const std::string_view token(start, static_cast<std::size_t>(p - start));
        if (!pending) {
            pending = true;
            firstValue = value;
            firstText = token;
            firstLine = line;
            continue;
        }
        pending = false;
        read.passed(p);
        if (p >= forecastAt) {
            ReserveColumns(part.columns,
                           static_cast<double>(columnBytes) / static_cast<double>(p - begin));
            forecastAt = end;
        }
        const double t = options.timeFirst ? firstValue : value;
        const double e = options.timeFirst ? value : firstValue;

        if (t != 0.0) {
            const std::int64_t recordLine = options.timeFirst ? firstLine : line;
            if (previousTime != 0.0 && t < previousTime && !part.orderBreak)
                part.orderBreak = TimeOrderBreak{recordLine, previousTime, t};
            if (part.firstTime == 0.0) {
                part.firstTime = t;
                part.firstTimeLine = recordLine;
            }
            previousTime = t;
            lastTime = t;
        }
        // e > 900 is e / 900 > 1: just above 900 the quotient still rounds above 1.
        if (e > 900.0 || id1.Matches(e) || id2.Matches(e)) {
            part.stim.push_back({t, std::trunc(e / 10.0)});
            continue;
        }
        if (e >= 900.0) continue;
        int u = SpikeUnit(e);
        if (u == kIgnoredCode) continue;
        if (e >= 0.0) u += shift;
        if (u < 1 || u > kMaxUnits) {
            part.drops.Add(options.timeFirst ? token : firstText);
            continue;
        }
        std::vector<double>& column = part.columns[static_cast<std::size_t>(u)];
        column.push_back(lastTime);
        // Hundreds of columns fill side by side, too many streams for the hardware to
        // foresee: ask for the next cache line of this one while the records of the others
        // are read.
        __builtin_prefetch(column.data() + column.size() + 8, 1);
        if (u > part.unitCount) part.unitCount = u;
    }
    part.lineFeeds = line - 1;
    part.lastTime = previousTime;
    if (pending) {
        part.error =
            MakeError(path, firstLine, firstText,
                      options.timeFirst ? "Incomplete record: a time without an electrode code"
                                        : "Incomplete record: an electrode code without a time");
    }
}

// The data set of a pairs file's text, read in the given number of stretches (0: by size and
// cores). A text that must be read from start to end after all is read again from memory.
ImportOutcome PairsText(const std::string& path, const FileBytes& bytes, std::string_view text,
                        const ImportOptions& options, const IdentifierMatcher& id1,
                        const IdentifierMatcher& id2, unsigned parts) {
    const std::vector<std::size_t> starts = StretchStarts(text, parts);
    std::vector<PairsPart> read(starts.size());
    ReadStretchesAtOnce(starts.size(), [&](std::size_t k) {
        const char* first = text.data() + starts[k];
        const char* last = text.data() + (k + 1 < starts.size() ? starts[k + 1] : text.size());
        // The first stretch's columns receive all the others: they are sized for the whole file.
        ReadPairsPart(path, bytes, first, last,
                      k == 0 ? kPlaceholderRecordingTime : std::numeric_limits<double>::quiet_NaN(),
                      k == 0 ? text.size() : static_cast<std::size_t>(last - first), options, id1,
                      id2, read[k]);
    });
    // An error, or a stretch cut within a record: the reading from start to end decides, and
    // its message names the line in the whole file.
    if (read.size() > 1 &&
        std::any_of(read.begin(), read.end(), [](const PairsPart& part) { return part.error; }))
        return PairsText(path, bytes, text, options, id1, id2, 1);
    if (read[0].error) return Failed(std::move(*read[0].error));

    JoinStretches(read, kPlaceholderRecordingTime);
    PairsPart& whole = read[0];
    ImportOutcome out;
    DataSet& d = out.data;
    d.MulticolumnMode = false;
    d.TimeFirst = options.timeFirst;
    out.timeOrderBreak = whole.orderBreak;
    d.SpikeTimes = std::move(whole.columns);
    d.StimTable = std::move(whole.stim);
    d.UnitCount = whole.unitCount;
    // The recording ends on the last non-zero time of any record, spike or not.
    FinishRecording(d, whole.lastTime, PopBinRounding::WholeBins);
    // A file without a single spike (empty, all NUL bytes, stimulus marks only) would open
    // as a data set of no cells; the one open stays instead. What was read is kept in the
    // outcome for a caller who wants to see why.
    if (d.TotalSpikes() == 0) {
        const auto dropped = whole.drops.Summary();
        out.error = MakeError(path, 0, {},
                              dropped ? std::string(kNoSpikeRecords) + ": " + *dropped
                                      : std::string(kNoSpikeRecords));
        return out;
    }
    if (auto note = whole.drops.Summary()) out.notes.push_back(std::move(*note));
    return out;
}

// A first line of words without a single number ("time electrode", "Time,Electrode"): the
// names of the columns, not a record. A line with a number in it is a record, and a faulty
// one is reported as such.
bool IsHeaderLine(std::string_view line) {
    bool letters = false;
    for (char c : line)
        letters = letters || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letters) return false;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        std::size_t end = at;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        double value = 0.0;
        if (end > at && ParseDecimal(line.substr(at, end - at), value)) return false;
        at = end;
    }
    return true;
}

ImportOutcome PairsFile(const std::string& path, const ImportOptions& options, unsigned parts) {
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes, FileBytes::Use::Streamed))
        return Failed(std::move(*err));
    const IdentifierMatcher id1(options.identifier1, options.decimalPoint);
    const IdentifierMatcher id2(options.identifier2, options.decimalPoint);
    std::string_view text = StripBom(bytes.view());
    const std::size_t feed = text.find('\n');
    std::string_view first = text.substr(0, feed);
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    if (!IsHeaderLine(first)) return PairsText(path, bytes, text, options, id1, id2, parts);

    // The records from line 2 on; their line numbers are the file's.
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    ImportOutcome out = PairsText(path, bytes, text, options, id1, id2, parts);
    if (out.error && out.error->line > 0) ++out.error->line;
    if (out.timeOrderBreak) ++out.timeOrderBreak->line;
    out.notes.insert(out.notes.begin(), "Line 1 of " + path + " is a header (\"" +
                                            QuotedPrefix(TrimBlanks(first)) + "\"): skipped");
    return out;
}

} // namespace

ImportOutcome ReadPairsFile(const std::string& path, const ImportOptions& options, unsigned parts) {
    return Guarded(path, [&] { return PairsFile(path, options, parts); });
}

} // namespace quorvex
