#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// The one reading of each exchange file. The programs, the results browser and the fuzz
// targets all go through these, so a file one of them accepts the others accept too.
// Failures throw ExchangeFileError with the file named.
class ExchangeFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a value is quoted in the messages about input files, the programs' own included: a
// whole number without decimals, NaN, Inf and -Inf, else the shortest text that reads back
// as the same double.
std::string ValueText(double value);

// --- param.tvn: twelve lines of one number each (six whole numbers, three reals, the lag,
// the layout flag, the completion mark). The names are the ones the programs echo.
inline constexpr std::array<const char*, 12> kParamNames{
    "grafx", "grafy", "elecx", "elecy", "clases", "spikad",
    "bin",   "ton",   "toff",  "lag_max", "cols", "mark"};

struct ParamLine {
    std::string text; // the line without its blanks and line end
    double value = 0.0;
    bool number = false; // the whole text is one number ("inf" and "nan" included)
};

struct ParamFile {
    std::filesystem::path path;
    std::vector<ParamLine> lines; // up to 12, in file order; fewer when the file is shorter

    // The values of lines 1..count, in order. A line that is missing, or holds no number,
    // throws: "<file>" ends before <name>. / "<file>", line n: <name> is not a number: 'x'.
    std::vector<double> values(std::size_t count) const;
    // The value of line i + 1, checked as values() checks it.
    double value(std::size_t i) const;
};

// Reads the first twelve lines; a file that cannot be opened throws.
ParamFile ReadParamFile(const std::filesystem::path& path);

// --- spikes.tvn: the number of units, then per unit its code, its spike count and that
// many times, all separated by white space. Every count is checked against what the rest
// of the file can hold before it sizes anything, and every time must be finite.
struct SpikeTrain {
    double code = 0.0;
    std::vector<double> times; // as in the file
};

// A file listing no unit is read as such; whether that is usable is the reader's caller's
// to say. Text where a number belongs, and anything after the units the file declares, are
// errors naming the line and the text.
//
// A file of readAheadFrom bytes or more has its later part converted in stretches on a
// second thread while the first part is read; what comes back, and every error, is the same
// either way.
inline constexpr std::uintmax_t kSpikesReadAheadFrom = std::uintmax_t(8) << 20;
std::vector<SpikeTrain> ReadSpikesTvn(const std::filesystem::path& path,
                                      std::uintmax_t readAheadFrom = kSpikesReadAheadFrom);

// --- stim.tvn: time, code pairs, every token a number and every record whole; text anywhere
// is an error naming its line.
std::vector<double> ReadStimTvn(const std::filesystem::path& path);

// The white-space separated numbers of a file. Every token must be a number as a whole
// ("inf" and "nan" included): a token that is not, or only starts like one ("0.5x"), is
// text, and the reader says where it stands. The file is read a block at a time into one buffer
// that is used again and again: a spike file of 60 MB mapped or read whole would cost a page
// fault every 4 KB, more than the scan itself.
class NumberStream {
public:
    // Opens the file; ExchangeFileError naming it when it cannot be read.
    explicit NumberStream(const std::filesystem::path& path);
    // Only the bytes [from, to) of the file, as if the file ended at to, the first of them on
    // line firstLine. A token must not run across either end.
    NumberStream(const std::filesystem::path& path, std::uintmax_t from, std::uintmax_t to,
                 std::int64_t firstLine);
    ~NumberStream();
    NumberStream(const NumberStream&) = delete;
    NumberStream& operator=(const NumberStream&) = delete;

    enum class Token { Number, End, Text };
    // The next token: a number (into value), the end of the file, or text that is no number
    // (consumed no further than the white space before it, so it can be quoted).
    Token read(double& value);
    // read() == Number.
    bool next(double& value) { return read(value) == Token::Number; }
    // Skips white space; true when a token follows, which tokenText() then quotes.
    bool skipToToken();
    // The text at the current position, up to the next white space, cut to 40 characters.
    std::string tokenText() const;
    // 1-based line of the current position.
    std::int64_t line() const { return line_; }
    // Offset in the file of the current position.
    std::uintmax_t offset() const { return base_ + pos_; }
    // At most this many more numbers fit in the rest of the file: one character and one
    // separator each.
    std::size_t numbersLeft() const;

private:
    // Keeps what is not yet scanned and reads on, until the buffer holds at least one whole
    // token (or the rest of the file); false at the end of the file.
    bool refill();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::uintmax_t size_ = 0; // of the whole file
    std::uintmax_t end_ = 0;  // where this stream ends
    std::uintmax_t base_ = 0; // file offset of buffer_[0]
    std::vector<char> buffer_;
    std::size_t pos_ = 0;    // next byte to scan
    std::size_t limit_ = 0;  // the bytes before it end in white space (or the file's end)
    std::size_t filled_ = 0; // bytes read into the buffer
    bool atEnd_ = false;
    std::int64_t line_ = 1;
};

} // namespace quorvex
