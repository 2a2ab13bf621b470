#include "SpikeFileImport.h"

#include "exchange/FileBytes.h"
#include "numtext/DecimalScanner.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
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
void ReserveColumns(std::vector<std::vector<double>>& columns, double scale) {
    for (std::vector<double>& column : columns)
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

    // Adds another stretch's tally, as if its records had come after these.
    void Merge(const DropTally& later) {
        total_ += later.total_;
        for (const auto& [code, count] : later.codes_) {
            auto [it, inserted] = index_.try_emplace(code, codes_.size());
            if (inserted) codes_.emplace_back(code, 0);
            codes_[it->second].second += count;
        }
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

// Runs work; true when memory ran out on the way (an allocation failed, or a size went beyond
// what a container can hold).
template <typename Work> bool RanOutOfMemory(Work&& work) {
    try {
        work();
        return false;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::length_error&) {
        return true;
    }
}

// Memory runs out on a file far larger than any recording: the import fails like any bad file
// and the open data set stays.
template <typename Reader> ImportOutcome Guarded(const std::string& path, Reader read) {
    ImportOutcome out;
    if (RanOutOfMemory([&] { out = read(); }))
        return Failed(MakeError(path, 0, {}, "Not enough memory to read the file"));
    return out;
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

// What one stretch of a pairs file holds, read on its own. A large file is read in several
// stretches at once, cut after line feeds; the stretches then join into the one data set that
// reading the file from start to end gives.
struct PairsPart {
    std::vector<std::vector<double>> columns;
    std::vector<StimRecord> stim;
    DropTally drops;
    int unitCount = 0;
    std::int64_t lineFeeds = 0;
    double firstTime = 0.0; // the first and the last non-zero time; 0 when there is none
    std::int64_t firstTimeLine = 0;
    double lastTime = 0.0;
    std::optional<TimeOrderBreak> orderBreak; // the first within the stretch, its own line numbers
    std::optional<ImportError> error;         // also when the stretch ends within a record
    bool outOfMemory = false;
};

// Reads the records of [p, end). Spikes before the stretch's first non-zero time take
// startTime, which is NaN for a stretch whose time before is not known yet (no time read from a
// file is NaN: the scanner takes no words). columnBytes is the part of the file whose spikes the
// columns will finally hold, for the forecast of their size.
void ReadPairsPart(const std::string& path, const char* p, const char* const end, double startTime,
                   std::size_t columnBytes, const ImportOptions& options,
                   const IdentifierMatcher& id1, const IdentifierMatcher& id2, PairsPart& part) {
    part.columns.assign(kMaxUnits + 1, {});
    const char* const begin = p;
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
        const int u = SpikeUnit(e);
        if (u == kIgnoredCode) continue;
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

// Below this a stretch costs more to start and join than it saves.
constexpr std::size_t kMinPartBytes = std::size_t(4) << 20;
constexpr unsigned kMaxParts = 8;

unsigned PartsFor(std::size_t bytes, unsigned requested) {
    if (requested > 0) return std::min<std::size_t>(requested, std::max<std::size_t>(bytes, 1));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t bySize = bytes / kMinPartBytes;
    return static_cast<unsigned>(std::clamp<std::size_t>(bySize, 1, std::min(cores, kMaxParts)));
}

// Where the stretches start: right after a line feed near each equal share of the text, so
// that (in any file the reader accepts) a stretch starts with a record. Whether it really
// does is checked afterwards: a stretch that ends within a record sends the file to the
// reading from start to end.
std::vector<std::size_t> PartStarts(std::string_view text, unsigned parts) {
    std::vector<std::size_t> starts{0};
    for (unsigned k = 1; k < parts; ++k) {
        const std::size_t from = std::max(starts.back(), text.size() / parts * k);
        const std::size_t feed = text.find('\n', from);
        if (feed == std::string_view::npos) break;
        if (feed + 1 >= text.size()) break;
        if (feed + 1 > starts.back()) starts.push_back(feed + 1);
    }
    return starts;
}

// The data set of a pairs file's text, read in the given number of stretches (0: by size and
// cores). A text that must be read from start to end after all is read again from memory.
ImportOutcome PairsText(const std::string& path, std::string_view text,
                        const ImportOptions& options, const IdentifierMatcher& id1,
                        const IdentifierMatcher& id2, unsigned parts) {
    const std::vector<std::size_t> starts = PartStarts(text, PartsFor(text.size(), parts));
    std::vector<PairsPart> read(starts.size());
    const auto stretch = [&](std::size_t k) {
        const char* first = text.data() + starts[k];
        const char* last = text.data() + (k + 1 < starts.size() ? starts[k + 1] : text.size());
        // The first stretch's columns receive all the others: they are sized for the whole file.
        read[k].outOfMemory = RanOutOfMemory([&] {
            ReadPairsPart(path, first, last,
                          k == 0 ? 0.0001 : std::numeric_limits<double>::quiet_NaN(),
                          k == 0 ? text.size() : static_cast<std::size_t>(last - first), options,
                          id1, id2, read[k]);
        });
    };
    {
        std::vector<std::thread> threads;
        for (std::size_t k = 1; k < starts.size(); ++k) {
            try {
                threads.emplace_back(stretch, k);
            } catch (const std::system_error&) {
                stretch(k); // no thread to be had: read it here
            }
        }
        stretch(0);
        for (std::thread& t : threads)
            t.join();
    }
    for (const PairsPart& part : read)
        if (part.outOfMemory) throw std::bad_alloc();
    // An error, or a stretch cut within a record: the reading from start to end decides, and
    // its message names the line in the whole file.
    if (read.size() > 1 &&
        std::any_of(read.begin(), read.end(), [](const PairsPart& part) { return part.error; }))
        return PairsText(path, text, options, id1, id2, 1);
    if (read[0].error) return Failed(std::move(*read[0].error));

    ImportOutcome out;
    DataSet& d = out.data;
    d.MulticolumnMode = false;
    d.TimeFirst = options.timeFirst;
    PairsPart& whole = read[0];
    double lastTime = whole.lastTime != 0.0 ? whole.lastTime : 0.0001;
    std::int64_t lineOffset = whole.lineFeeds;
    out.timeOrderBreak = whole.orderBreak;
    for (std::size_t k = 1; k < read.size(); ++k) {
        PairsPart& part = read[k];
        // Spikes before the stretch's first time take the time the stretches before ended on.
        for (std::vector<double>& column : part.columns)
            for (std::size_t i = 0; i < column.size() && std::isnan(column[i]); ++i)
                column[i] = lastTime;
        if (!out.timeOrderBreak) {
            if (whole.lastTime != 0.0 && part.firstTime != 0.0 && part.firstTime < whole.lastTime)
                out.timeOrderBreak =
                    TimeOrderBreak{part.firstTimeLine + lineOffset, whole.lastTime, part.firstTime};
            else if (part.orderBreak)
                out.timeOrderBreak = TimeOrderBreak{part.orderBreak->line + lineOffset,
                                                    part.orderBreak->before, part.orderBreak->time};
        }
        if (part.lastTime != 0.0) {
            whole.lastTime = part.lastTime;
            lastTime = part.lastTime;
        }
        lineOffset += part.lineFeeds;
        whole.stim.insert(whole.stim.end(), part.stim.begin(), part.stim.end());
        whole.drops.Merge(part.drops);
        whole.unitCount = std::max(whole.unitCount, part.unitCount);
    }
    for (std::size_t u = 0; u < whole.columns.size(); ++u) {
        std::size_t total = whole.columns[u].size();
        for (std::size_t k = 1; k < read.size(); ++k)
            total += read[k].columns[u].size();
        whole.columns[u].reserve(total);
        for (std::size_t k = 1; k < read.size(); ++k) {
            const std::vector<double>& more = read[k].columns[u];
            whole.columns[u].insert(whole.columns[u].end(), more.begin(), more.end());
        }
    }
    d.SpikeTimes = std::move(whole.columns);
    d.StimTable = std::move(whole.stim);
    d.UnitCount = whole.unitCount;

    d.RecordingTime = lastTime;
    d.PopBinCount = BinCount(std::trunc(d.RecordingTime / kPopBinWidth));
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

ImportOutcome PairsFile(const std::string& path, const ImportOptions& options, unsigned parts) {
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes)) return Failed(std::move(*err));
    const IdentifierMatcher id1(options.identifier1, options.decimalPoint);
    const IdentifierMatcher id2(options.identifier2, options.decimalPoint);
    return PairsText(path, StripBom(bytes.view()), options, id1, id2, parts);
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

ImportOutcome ReadPairsFile(const std::string& path, const ImportOptions& options, unsigned parts) {
    return Guarded(path, [&] { return PairsFile(path, options, parts); });
}

ImportOutcome ReadMulticolumnFile(const std::string& path, const ImportOptions& options) {
    return Guarded(path, [&] { return MulticolumnFile(path, options); });
}

} // namespace quorvex
