/*
 * Reads a channel map file into entries and finds names among them. ReadChannelMap empties the map
 * and checks that the first non-blank line is one of the two headers. It then turns each further
 * non-blank line into an Entry, working out an electrode number from a row and column. The first
 * fault ends the read with an error. ElectrodeOf tries the whole name, then each alphanumeric word
 * from left to right, against the entries in file order.
 */
#include "ChannelMap.h"

#include "ReaderText.h"
#include "exchange/FileBytes.h"

#include <cctype>
#include <unordered_map>

namespace quorvex {

namespace {

using namespace importtext;

// The cast to unsigned char keeps bytes above 127 within what the <cctype> functions accept.
bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool IsAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Compares byte by byte with letter case aside; strings of different lengths never match.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The key for the duplicate check, so "A1" and "a1" count as the same name.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::optional<std::int64_t> ChannelMap::ElectrodeOf(std::string_view name) const {
    name = TrimBlanks(name);
    // The whole name is tried against every entry before any word is.
    for (const Entry& e : entries)
        if (SameLetters(e.name, name)) return e.electrode;
    std::size_t at = 0;
    while (at < name.size()) {
        // Skips the separators up to the start of the next word.
        while (at < name.size() && !IsAlnum(name[at]))
            ++at;
        std::size_t end = at;
        while (end < name.size() && IsAlnum(name[end]))
            ++end;
        const std::string_view word = name.substr(at, end - at);
        // On each word, an exact match with any entry beats a prefix match with another.
        for (const Entry& e : entries)
            if (!word.empty() && SameLetters(e.name, word)) return e.electrode;
        for (const Entry& e : entries) {
            if (e.name.empty() || word.size() < e.name.size() ||
                !SameLetters(word.substr(0, e.name.size()), e.name))
                continue;
            // An empty remainder counts as letters only, which is the exact-match case.
            bool lettersAfter = true;
            for (char c : word.substr(e.name.size()))
                lettersAfter = lettersAfter && IsAlpha(c);
            // "12A" is electrode 12 with a letter; "123" is no electrode 12.
            if (lettersAfter && (word.size() == e.name.size() || !IsAlpha(e.name.back())))
                return e.electrode;
        }
        // Words are tried left to right, so the first word that matches decides.
        at = end;
    }
    return std::nullopt;
}

std::optional<ImportError> ReadChannelMap(const std::string& path, int gridColumns,
                                          ChannelMap& map) {
    // Emptied first, so a failed read leaves no entries from an earlier map.
    map = ChannelMap{};
    map.path = path;
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes)) return err;
    LineCursor cursor(StripBom(bytes.view()));
    std::string_view line;
    bool rowsAndColumns = false;
    bool header = false;
    while (cursor.next(line)) {
        // Only the first non-blank line is looked at for the header. The break below ends the
        // search whether or not that line matched.
        if (IsWhitespaceOnly(line)) continue;
        const std::vector<std::string_view> f = SplitFields(line, ',');
        if (f.size() == 2 && SameLetters(f[0], "name") && SameLetters(f[1], "electrode")) {
            header = true;
        } else if (f.size() == 3 && SameLetters(f[0], "name") && SameLetters(f[1], "row") &&
                   SameLetters(f[2], "column")) {
            header = rowsAndColumns = true;
        }
        break;
    }
    // This also covers a file with no non-blank line.
    if (!header)
        return MakeError(path, cursor.number(), line,
                         "A channel map begins with the line name,electrode or name,row,column");
    // Only the row and column form needs the grid width.
    if (rowsAndColumns && gridColumns < 1)
        return MakeError(path, cursor.number(), line,
                         "A map of rows and columns needs Electrodes_X, the electrodes of a grid "
                         "row, as a whole number above 0");

    // Maps a lower-case name to the line it first appeared on, for the duplicate message.
    std::unordered_map<std::string, std::int64_t> lines; // lower-case name -> its line
    const std::size_t fields = rowsAndColumns ? 3 : 2;
    while (cursor.next(line)) {
        if (IsWhitespaceOnly(line)) continue;
        // The line number is taken before splitting, and every error below reports it.
        const std::int64_t at = cursor.number();
        const std::vector<std::string_view> f = SplitFields(line, ',');
        if (f.size() != fields)
            return MakeError(path, at, line,
                             "Expected " + std::to_string(fields) + " fields (" +
                                 (rowsAndColumns ? "name,row,column" : "name,electrode") +
                                 "), found " + std::to_string(f.size()));
        if (f[0].empty()) return MakeError(path, at, line, "A name is missing");
        // try_emplace keeps the first line, so a repeat, even in other letter case, is refused
        // with the line of the first.
        const auto [earlier, fresh] = lines.try_emplace(Lower(f[0]), at);
        if (!fresh)
            return MakeError(path, at, line,
                             "The name " + std::string(f[0]) + " is on line " +
                                 std::to_string(earlier->second) + " already");
        ChannelMap::Entry entry;
        entry.name = std::string(f[0]);
        if (!rowsAndColumns) {
            if (!ParseWhole(f[1], entry.electrode) || entry.electrode < 0)
                return MakeError(path, at, f[1],
                                 "An electrode is a whole number from 0, not '" +
                                     QuotedPrefix(f[1]) + "'");
        } else {
            std::int64_t row = 0;
            std::int64_t column = 0;
            if (!ParseWhole(f[1], row) || row < 1)
                return MakeError(path, at, f[1],
                                 "A row is a whole number from 1, not '" + QuotedPrefix(f[1]) +
                                     "'");
            if (!ParseWhole(f[2], column) || column < 1 || column > gridColumns)
                return MakeError(path, at, f[2],
                                 "A column is a whole number from 1 to " +
                                     std::to_string(gridColumns) +
                                     " (Electrodes_X), not '" + QuotedPrefix(f[2]) + "'");
            if (row > (std::int64_t(1) << 40))
                return MakeError(path, at, f[1], "The row is beyond any grid");
            // With Electrodes_X 8, row 2 and column 3 give 8 × 1 + 3 − 1 = 10.
            entry.electrode = gridColumns * (row - 1) + column - 1;
        }
        map.entries.push_back(std::move(entry));
    }
    // A header with no entries after it is refused, with no line to name.
    if (map.entries.empty())
        return MakeError(path, 0, {}, "The channel map names no electrode");
    return std::nullopt;
}

} // namespace quorvex
