#pragma once

// The pieces the spike file readers share and nothing else includes.
#include "ImportOutcome.h"
#include "ImportText.h"
#include "exchange/FileBytes.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {


// What the spike file readers share. A namespace of its own, so that these short names do not
// meet the helpers of the files that include the readers' headers.
namespace importtext {

inline constexpr std::size_t kQuotedChars = 40;
inline constexpr const char* kNoSpikeRecords = "no spike records";

// Any control character counts as a separator, as in a classic text-file number read.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

inline bool IsWhitespaceOnly(std::string_view s) {
    for (char c : s)
        if (!IsBlank(c)) return false;
    return true;
}

inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

inline std::string_view StripBom(std::string_view text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    return text;
}

ImportError MakeError(const std::string& path, std::int64_t line, std::string_view text,
                      std::string message);

ImportOutcome Failed(ImportError error);

// The whole file in out; the error to report when it cannot be had. A reader that goes
// through it once from start to end asks for it Streamed and lets go behind it (PagesBehind).
std::optional<ImportError> ReadWholeFile(const std::string& path, FileBytes& out,
                                         FileBytes::Use use = FileBytes::Use::Whole);

// Gives the memory freed so far back to the system. Large temporaries of a reader live in
// malloc's arenas among small blocks that stay, and would otherwise stay resident after they
// are freed, under whatever the program allocates next.
void ReturnFreedMemory();

// Below this a file is read without a forecast of its columns' sizes.
inline constexpr std::size_t kForecastMinBytes = std::size_t(1) << 20;

// Room for each column's values so far scaled by the share of the file still to come: each
// column is sized once instead of growing through a dozen copies into fresh memory. A wrong
// forecast only costs the usual growth; the room is generous because room never written
// takes no memory, while a column that outgrows it leaves its old block behind. The small
// blocks the columns grew through until now are given back: a few MB that would otherwise
// stay in the heap.
inline void ReserveColumns(std::vector<std::vector<double>>& columns, double scale) {
    for (std::vector<double>& column : columns)
        if (!column.empty())
            column.reserve(
                static_cast<std::size_t>(static_cast<double>(column.size()) * scale * 1.25) + 16);
    ReturnFreedMemory();
}

// Lets a streamed file's pages go as a reader moves past them, a few MB at a time: what was
// read stays readable (an error message may quote it), it is read back from the file.
class PagesBehind {
public:
    PagesBehind(const FileBytes& bytes, const char* start) : bytes_(bytes), from_(start) {}
    void passed(const char* p) {
        if (static_cast<std::size_t>(p - from_) >= kStep) forget(p);
    }

private:
    static constexpr std::size_t kStep = std::size_t(256) << 10;
    void forget(const char* p) {
        bytes_.forget({from_, static_cast<std::size_t>(p - from_)});
        from_ = p;
    }

    const FileBytes& bytes_;
    const char* from_;
};

// A number that must fill its text: any decimal with an optional sign and exponent, "." as
// the mark, no words ("inf", "nan"), nothing out of a double's range.
bool ParseDecimal(std::string_view text, double& value);

// A multicolumn cell: "." or "," as the decimal mark, blanks around the number allowed.
bool ParseCell(std::string_view cell, double& value);

// A whole number that fills its text: an optional sign and digits, within 64 bits.
bool ParseWhole(std::string_view text, std::int64_t& value);

// The fields of a line of separated values (a comma, a TAB), blanks around each trimmed. No
// quoting: none of the tables read this way puts a separator inside a field.
std::vector<std::string_view> SplitFields(std::string_view line, char separator);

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

} // namespace importtext

} // namespace quorvex
