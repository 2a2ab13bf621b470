#include "SpikeFileImport.h"

#include "FileBytes.h"
#include "numtext/DecimalScanner.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace quorvex {

namespace {

constexpr double kPopBinWidth = 0.005;
constexpr std::size_t kDroppedCodesListed = 10;

// Any control character counts as a separator, as in a classic text-file number read.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

constexpr std::size_t kQuotedChars = 40;

ImportError MakeError(const std::string& path, std::int64_t line, std::string_view text,
                      std::string message) {
    ImportError e;
    e.file = path;
    e.line = line;
    // Only the start is kept: the text at fault may be a line of gigabytes.
    e.text = std::string(text.substr(0, 4 * kQuotedChars));
    e.message = std::move(message);
    return e;
}

std::optional<ImportError> ReadWholeFile(const std::string& path, FileBytes& out) {
    if (auto reason = out.load(path)) return MakeError(path, 0, {}, std::move(*reason));
    return std::nullopt;
}

std::string_view StripBom(std::string_view text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    return text;
}

// A number that must fill its text: any decimal with an optional sign and exponent, no
// words ("inf", "nan"), nothing out of a double's range.
bool ParseDecimal(std::string_view text, double& value, numtext::ScanRules rules = {}) {
    const char* last = text.data() + text.size();
    const numtext::ScanResult r = numtext::ScanDecimal(text.data(), last, value, rules);
    return r.status == numtext::ScanStatus::Ok && r.end == last && !text.empty();
}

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
    if (subUnit >= 5.0) return kIgnoredCode;
    return 5 * whole + static_cast<int>(subUnit);
}

constexpr std::size_t kForecastMinBytes = std::size_t(1) << 20;

// Room for each unit's spikes so far scaled by the share of the file still to come.
void ReserveColumns(DataSet& d, double scale) {
    for (std::vector<double>& column : d.SpikeTimes)
        if (!column.empty())
            column.reserve(
                static_cast<std::size_t>(static_cast<double>(column.size()) * scale * 1.1) + 16);
}

int BinCount(double quotient) {
    if (!(quotient > 0.0)) return 0;
    if (quotient >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(quotient);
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

// Counts the records whose electrode code names no unit 1..kMaxUnits, by code as written
// in the file, so the summary points the user at the texts to renumber.
class DropTally {
public:
    void Add(std::string_view code) {
        ++total_;
        auto [it, inserted] = index_.try_emplace(std::string(code), codes_.size());
        if (inserted) codes_.emplace_back(std::string(code), 0);
        ++codes_[it->second].second;
    }

    std::optional<std::string> Summary() const {
        if (total_ == 0) return std::nullopt;
        std::string s = "Dropped " + std::to_string(total_) +
                        (total_ == 1 ? " spike record" : " spike records") +
                        " whose unit index falls outside 1.." + std::to_string(kMaxUnits) +
                        (codes_.size() == 1 ? " (electrode code " : " (electrode codes ");
        const std::size_t listed = std::min(codes_.size(), kDroppedCodesListed);
        for (std::size_t i = 0; i < listed; ++i) {
            if (i > 0) s += ", ";
            s += codes_[i].first + " x" + std::to_string(codes_[i].second);
        }
        if (codes_.size() > listed)
            s += ", and " + std::to_string(codes_.size() - listed) + " more";
        s += "): renumber the electrodes so that 5 x electrode + sub-unit lies in 1.." +
             std::to_string(kMaxUnits);
        return s;
    }

private:
    std::size_t total_ = 0;
    std::vector<std::pair<std::string, std::size_t>> codes_;
    std::unordered_map<std::string, std::size_t> index_;
};

ImportOutcome Failed(ImportError error) {
    ImportOutcome out;
    out.error = std::move(error);
    return out;
}

bool IsWhitespaceOnly(std::string_view s) {
    for (char c : s)
        if (!IsBlank(c)) return false;
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A multicolumn cell: "." or "," as the decimal mark, blanks around the number allowed.
bool ParseCell(std::string_view cell, double& value) {
    return ParseDecimal(TrimBlanks(cell), value, {.commaMark = true});
}

// The lines of a text one at a time, CR LF or LF ended. No table of lines: a file of two
// gigabytes of line feeds must not cost 16 bytes of index per line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        std::size_t nl = text_.find('\n', pos_);
        if (nl == std::string_view::npos) nl = text_.size();
        line = text_.substr(pos_, nl - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = nl + 1;
        ++number_;
        return true;
    }
    std::int64_t number() const { return number_; } // 1-based number of the last line given

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::int64_t number_ = 0;
};

// The last line that counts for the column count (a line of TABs counts, a blank one does
// not), found from the end; its 1-based number, or 0 when there is none.
std::int64_t LastCountingLine(std::string_view text, std::string_view& line) {
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = text.rfind('\n', end - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::string_view candidate = text.substr(start, end - start);
        if (!candidate.empty() && candidate.back() == '\r') candidate.remove_suffix(1);
        if (!IsWhitespaceOnly(candidate) || candidate.find('\t') != std::string_view::npos) {
            line = candidate;
            return static_cast<std::int64_t>(std::count(text.begin(), text.begin() + start, '\n')) +
                   1;
        }
        if (start == 0) break;
        end = start - 1; // the line feed that ended the line before
    }
    return 0;
}

constexpr const char* kNoSpikeRecords = "no spike records";

// Memory runs out on a file far larger than any recording: the import fails like any bad file
// and the open data set stays.
template <typename Reader> ImportOutcome Guarded(const std::string& path, Reader read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return Failed(MakeError(path, 0, {}, "Not enough memory to read the file"));
    } catch (const std::length_error&) {
        return Failed(MakeError(path, 0, {}, "Not enough memory to read the file"));
    }
}

} // namespace

std::string ImportError::describe() const {
    std::string s = file;
    if (line > 0) s += ", line " + std::to_string(line);
    s += ": " + message;
    // Cell messages already quote their text; headers can be long, so show their start only.
    if (!text.empty() && message.find(QuotedPrefix(text)) == std::string::npos)
        s += ": \"" + QuotedPrefix(text) + "\"";
    return s;
}

std::string QuotedPrefix(std::string_view text) {
    if (text.size() <= kQuotedChars) return std::string(text);
    // Cut on a character boundary, so a UTF-8 text is not left with half a character.
    std::size_t cut = kQuotedChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string GeneralNumberText(double value, std::string_view decimalPoint) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    if (const std::size_t dot = s.find('.'); dot != std::string::npos)
        s.replace(dot, 1, decimalPoint);
    return s;
}

std::string SplitField(std::string_view line, int n, int* fieldCount) {
    std::string result;
    int field = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\t') continue;
        if (field == n) {
            result.assign(line.substr(start, i - start));
            for (char& c : result)
                if (c == '.') c = ',';
        }
        ++field;
        start = i + 1;
    }
    if (fieldCount) *fieldCount = field - 1;
    return result;
}

namespace {

ImportOutcome PairsFile(const std::string& path, const ImportOptions& options) {
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes)) return Failed(std::move(*err));
    const std::string_view text = StripBom(bytes.view());

    ImportOutcome out;
    DataSet& d = out.data;
    d.MulticolumnMode = false;
    d.TimeFirst = options.timeFirst;
    d.UnitCount = 0;

    const IdentifierMatcher id1(options.identifier1, options.decimalPoint);
    const IdentifierMatcher id2(options.identifier2, options.decimalPoint);
    DropTally drops;

    // A spike takes the latest non-zero time read, so a record with time 0 still lands
    // somewhere sensible; the same value ends up as the recording time.
    double lastTime = 0.0001;
    bool pending = false;
    double firstValue = 0.0;
    std::string_view firstText;
    std::int64_t firstLine = 0;
    // The last non-zero time, for the order check; zero times stand for "the time before".
    double previousTime = 0.0;

    const char* p = text.data();
    const char* const end = p + text.size();
    // Records come in time order, so the units' shares of the first part of a large file
    // forecast their totals: each column is then sized once instead of growing through a
    // dozen copies into fresh memory. A wrong forecast only costs the usual growth.
    const char* forecastAt = text.size() >= kForecastMinBytes ? p + text.size() / 16 : end;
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
            return Failed(
                MakeError(path, line, std::string_view(start, p - start), "Invalid numeric input"));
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
        if (p >= forecastAt) {
            ReserveColumns(d,
                           static_cast<double>(text.size()) / static_cast<double>(p - text.data()));
            forecastAt = end;
        }
        const double t = options.timeFirst ? firstValue : value;
        const double e = options.timeFirst ? value : firstValue;

        if (t != 0.0) {
            if (previousTime != 0.0 && t < previousTime && !out.timeOrderBreak)
                out.timeOrderBreak =
                    TimeOrderBreak{options.timeFirst ? firstLine : line, previousTime, t};
            previousTime = t;
            lastTime = t;
        }
        // e > 900 is e / 900 > 1: just above 900 the quotient still rounds above 1.
        if (e > 900.0 || id1.Matches(e) || id2.Matches(e)) {
            d.StimTable.push_back({t, std::trunc(e / 10.0)});
            continue;
        }
        if (e >= 900.0) continue;
        const int u = SpikeUnit(e);
        if (u == kIgnoredCode) continue;
        if (u < 1 || u > kMaxUnits) {
            drops.Add(options.timeFirst ? token : firstText);
            continue;
        }
        std::vector<double>& column = d.SpikeTimes[u];
        column.push_back(lastTime);
        // Hundreds of columns fill side by side, too many streams for the hardware to
        // foresee: ask for the next cache line of this one while the records of the others
        // are read.
        __builtin_prefetch(column.data() + column.size() + 8, 1);
        if (u > d.UnitCount) d.UnitCount = u;
    }
    if (pending) {
        return Failed(MakeError(path, firstLine, firstText,
                                options.timeFirst
                                    ? "Incomplete record: a time without an electrode code"
                                    : "Incomplete record: an electrode code without a time"));
    }

    d.RecordingTime = lastTime;
    d.PopBinCount = BinCount(std::trunc(d.RecordingTime / kPopBinWidth));
    // A file without a single spike (empty, all NUL bytes, stimulus marks only) would open
    // as a data set of no cells; the one open stays instead. What was read is kept in the
    // outcome for a caller who wants to see why.
    if (d.TotalSpikes() == 0) {
        const auto dropped = drops.Summary();
        out.error = MakeError(path, 0, {},
                              dropped ? std::string(kNoSpikeRecords) + ": " + *dropped
                                      : std::string(kNoSpikeRecords));
        return out;
    }
    if (auto note = drops.Summary()) out.notes.push_back(std::move(*note));
    return out;
}

ImportOutcome MulticolumnFile(const std::string& path, const ImportOptions& options) {
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes)) return Failed(std::move(*err));
    const std::string_view text = StripBom(bytes.view());
    if (IsWhitespaceOnly(text)) return Failed(MakeError(path, 0, {}, kNoSpikeRecords));
    LineCursor cursor(text);
    std::string_view header;
    cursor.next(header);

    // The column count is the TAB count of the last line; trailing blank lines would make
    // it 0, so they do not count as the last line.
    std::string_view lastLine;
    const std::int64_t last = LastCountingLine(text, lastLine);
    if (last == 0)
        return Failed(MakeError(path, 1, header, "The file holds no TAB-terminated cell"));
    int columns = 0;
    SplitField(lastLine, 0, &columns);
    if (columns == 0) {
        return Failed(MakeError(path, last, lastLine,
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

    std::vector<char> isStimulus(static_cast<std::size_t>(columns) + 1, 0);
    {
        int f = 1;
        std::size_t start = 0;
        std::string field;
        for (std::size_t i = 0; i < header.size() && f <= columns; ++i) {
            if (header[i] != '\t') continue;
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

    std::vector<std::vector<double>> stimValues(static_cast<std::size_t>(columns) + 1);
    for (std::string_view row; cursor.next(row);) {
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

    double largestLast = 0.0;
    for (int f = 1; f <= columns; ++f) {
        if (d.SpikeTimes[f].empty()) continue;
        const double lastSpike = d.SpikeTimes[f].back();
        if (lastSpike > d.RecordingTime) d.RecordingTime = lastSpike;
        if (lastSpike > largestLast) largestLast = lastSpike;
    }
    d.PopBinCount = BinCount(std::ceil(largestLast / kPopBinWidth));
    d.UnitCount = columns;
    if (d.TotalSpikes() == 0) out.error = MakeError(path, 0, {}, kNoSpikeRecords);
    return out;
}

} // namespace

ImportOutcome ReadPairsFile(const std::string& path, const ImportOptions& options) {
    return Guarded(path, [&] { return PairsFile(path, options); });
}

ImportOutcome ReadMulticolumnFile(const std::string& path, const ImportOptions& options) {
    return Guarded(path, [&] { return MulticolumnFile(path, options); });
}

} // namespace quorvex
