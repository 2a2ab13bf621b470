#include "exchange/ResultFiles.h"

#include "exchange/AtomicFileWrite.h"

#include "numtext/FixedFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

namespace quorvex {

namespace {

void AppendFixed(std::string& out, double value, int width, int precision) {
    char buffer[400];
    const char* text = buffer;
    std::size_t length = 0;
    if (std::isnan(value)) {
        text = "NaN";
        length = 3;
    } else if (std::isinf(value)) {
        text = value < 0 ? "-Inf" : "Inf";
        length = value < 0 ? 4 : 3;
    } else {
        length = static_cast<std::size_t>(numtext::PutFixed(buffer, value, precision) - buffer);
    }
    if (static_cast<int>(length) < width) out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(text, length);
}

bool WriteWhole(const std::string& path, const std::string& text, std::string* error) {
    return WriteFileAtomically(path, text, error);
}

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Result files are written by the programs with blanks, tabs and line ends between numbers;
// any other byte below the blank (a NUL of a file overwritten or preallocated, a control byte
// of a binary file) means the file is not a result file.
bool IsSeparator(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsControl(int c) {
    return (c < ' ' && c != '\t' && c != '\r' && c != '\n') || c == 0x7f;
}

// Enough to see what stands in a file, short enough that a gigabyte of NULs or a line of
// garbage does not fill the message box.
constexpr std::size_t kQuotedBytes = 24;

// Longer than any number the writers put ("%7.4f" of the largest double is 316 bytes): a token
// that runs on is not a number, and is not kept whole to find that out.
constexpr std::size_t kMaxTokenBytes = 1024;

std::string Quote(std::string_view bytes, bool more) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "'";
    const std::size_t shown = std::min(bytes.size(), kQuotedBytes);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < ' ' || c >= 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (more || bytes.size() > shown) out += "...";
    return out + "'";
}

// Reads a result file the way the browser's text-file input does: tokens separated by blanks
// and line ends, line skipping up to and including the next LF, and a number at the end of the
// file reading as 0. The file is read a piece at a time.
class TokenReader {
public:
    TokenReader(std::string path, std::ifstream in, std::uintmax_t length)
        : path_(std::move(path)), in_(std::move(in)), length_(length),
          buffer_(std::make_unique<char[]>(kBufferBytes)) {}

    std::uintmax_t length() const { return length_; }
    bool atEnd() { return peek() < 0; }
    int line() const { return line_; }

    std::optional<ResultFileError> skipLine() {
        for (int c = peek(); c >= 0; c = peek()) {
            if (IsControl(c)) return error("Invalid byte in the text: " + Quote(rest(), false));
            ++pos_;
            if (c == '\n') {
                ++line_;
                break;
            }
        }
        return readError();
    }

    std::optional<ResultFileError> readInt(int& value) {
        bool cut = false;
        const std::string_view token = next(cut);
        if (auto failed = readError()) return failed;
        if (token.empty()) {
            value = 0;
            return std::nullopt;
        }
        std::string_view digits = token;
        if (digits.front() == '+') digits.remove_prefix(1);
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (cut || digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
            return invalid(token, cut);
        return std::nullopt;
    }

    std::optional<ResultFileError> readReal(double& value) {
        bool cut = false;
        const std::string_view token = next(cut);
        if (auto failed = readError()) return failed;
        if (token.empty()) {
            value = 0.0;
            return std::nullopt;
        }
        if (cut) return invalid(token, cut);
        std::string_view body = token;
        if (body.front() == '+') body.remove_prefix(1);
        // Only plain decimal notation: no inf or nan spellings.
        const std::string_view mantissa =
            !body.empty() && body.front() == '-' ? body.substr(1) : body;
        if (mantissa.empty() || !(std::isdigit(static_cast<unsigned char>(mantissa.front())) ||
                                  mantissa.front() == '.'))
            return invalid(token, false);
        const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
        if (ec != std::errc() || ptr != body.data() + body.size()) return invalid(token, false);
        return std::nullopt;
    }

    ResultFileError error(std::string message) const {
        return ResultFileError{path_, line_, std::move(message)};
    }

private:
    static constexpr std::size_t kBufferBytes = 1 << 16;

    int peek() {
        if (pos_ == size_ && !fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_]);
    }

    bool fill() {
        if (failed_ || !in_) return false;
        in_.read(buffer_.get(), static_cast<std::streamsize>(kBufferBytes));
        size_ = static_cast<std::size_t>(in_.gcount());
        pos_ = 0;
        if (in_.bad()) failed_ = true;
        return size_ > 0;
    }

    std::optional<ResultFileError> readError() const {
        if (failed_) return ResultFileError{path_, line_, "Read error"};
        return std::nullopt;
    }

    // The next token, at most kMaxTokenBytes of it; cut tells that it ran on.
    std::string_view next(bool& cut) {
        int c = peek();
        while (c >= 0 && IsSeparator(c)) {
            if (c == '\n') ++line_;
            ++pos_;
            c = peek();
        }
        token_.clear();
        while (c >= 0 && !IsSeparator(c)) {
            if (token_.size() == kMaxTokenBytes) {
                cut = true;
                break;
            }
            token_ += static_cast<char>(c);
            ++pos_;
            c = peek();
        }
        return token_;
    }

    // What follows in the line, for a quote: one byte more than is shown tells it runs on.
    std::string rest() {
        std::string out;
        for (int c = peek(); c >= 0 && c != '\n' && out.size() <= kQuotedBytes; c = peek()) {
            out += static_cast<char>(c);
            ++pos_;
        }
        return out;
    }

    ResultFileError invalid(std::string_view token, bool cut) const {
        return error("Invalid numeric input: " + Quote(token, cut));
    }

    std::string path_;
    std::ifstream in_;
    std::uintmax_t length_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    bool failed_ = false;
    std::string token_;
    int line_ = 1;
};

std::optional<TokenReader> Open(const std::string& path, std::optional<ResultFileError>& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = ResultFileError{path, 0, "File not found"};
        return std::nullopt;
    }
    // The length bounds what the file can hold before any size it announces is believed.
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    if (end < 0 || !in) {
        error = ResultFileError{path, 0, "Read error"};
        return std::nullopt;
    }
    return TokenReader(path, std::move(in), static_cast<std::uintmax_t>(end));
}

// The fewest bytes that hold `values` numbers: a digit and a separator each, the last one
// perhaps without its separator.
std::uintmax_t LeastBytes(long long values) {
    return values > 0 ? 2 * static_cast<std::uintmax_t>(values) - 1 : 0;
}

std::string Bytes(std::uintmax_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

} // namespace

std::string ResultFileError::describe() const {
    std::string out = file;
    if (line > 0) out += ", line " + std::to_string(line);
    return out + ": " + message;
}

bool CheckResultMatrix(const std::string& path, std::span<const double> values, int rows,
                       int columns, std::string* error) {
    if (rows < 0 || columns < 0 ||
        values.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns))
        return Fail(error, path + ": matrix size does not match its values");
    if ((static_cast<long long>(rows) + 1) * columns > kMaxResultValues)
        return Fail(error, path + ": " + std::to_string(rows + 1) + " x " +
                               std::to_string(columns) + " values, more than the " +
                               std::to_string(kMaxResultValues) +
                               " the results browser reads");
    return true;
}

void AppendResultMatrixRows(std::string& text, std::span<const double> values, int rows,
                            int columns, int firstRow, int endRow) {
    text.reserve(text.size() + static_cast<std::size_t>(std::max(endRow - firstRow, 0)) *
                                   static_cast<std::size_t>(columns) * 8);
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = 0; c < columns; ++c) {
            AppendFixed(text, values[static_cast<std::size_t>(c) * rows + r], 7, 4);
            text += c + 1 < columns ? ' ' : '\n';
        }
    }
}

bool WriteResultMatrixFile(const std::string& path, std::span<const double> values, int rows,
                           int columns, std::string* error) {
    if (!CheckResultMatrix(path, values, rows, columns, error)) return false;
    std::string text;
    AppendResultMatrixRows(text, values, rows, columns, 0, rows);
    return WriteWhole(path, text, error);
}

bool WriteDimensionFile(const std::string& path, int rows, std::span<const int> codes,
                        std::string* error) {
    std::string text = std::to_string(rows + 1) + ' ' + std::to_string(codes.size()) + '\n';
    for (const int code : codes)
        text += std::to_string(code) + '\n';
    return WriteWhole(path, text, error);
}

bool WriteClassFile(const std::string& path, const std::string& title, int classes,
                    std::span<const int> clusters, std::span<const double> labels,
                    std::string* error) {
    if (classes < 1) return Fail(error, path + ": at least one class is needed");
    if (clusters.size() != labels.size())
        return Fail(error, path + ": one label per unit is needed");
    std::vector<std::vector<double>> members(static_cast<std::size_t>(classes));
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        if (clusters[i] < 1 || clusters[i] > classes)
            return Fail(error, path + ": unit " + std::to_string(i + 1) + " has class " +
                                   std::to_string(clusters[i]) + ", outside 1.." +
                                   std::to_string(classes));
        members[static_cast<std::size_t>(clusters[i] - 1)].push_back(labels[i]);
    }
    std::size_t depth = 0;
    for (const auto& m : members)
        depth = std::max(depth, m.size());

    std::string text = title + '\n';
    // With one class the header line stays empty.
    if (classes > 1) {
        for (int c = 1; c < classes; ++c)
            text += std::to_string(c) + '\t';
        text += std::to_string(classes);
    }
    text += "\n\n";
    for (std::size_t m = 0; m < depth; ++m) {
        for (int c = 0; c < classes; ++c) {
            const auto& column = members[static_cast<std::size_t>(c)];
            AppendFixed(text, m < column.size() ? column[m] : 0.0, 4, 1);
            text += c + 1 < classes ? '\t' : '\n';
        }
    }
    return WriteWhole(path, text, error);
}

DimensionFileRead ReadDimensionFile(const std::string& path) {
    DimensionFileRead out;
    auto reader = Open(path, out.error);
    if (!reader) return out;
    DimensionFile& d = out.data;
    if ((out.error = reader->readInt(d.rows1)) || (out.error = reader->readInt(d.columns)))
        return out;
    if (d.rows1 < 0 || d.columns < 0) {
        out.error = reader->error("Negative matrix size " + std::to_string(d.rows1) + " x " +
                                  std::to_string(d.columns));
        return out;
    }
    // The codes are allocated before they are read: a column count of two thousand million
    // must not ask for gigabytes. The matrix it announces could not be read anyway.
    if (static_cast<long long>(d.rows1) * d.columns > kMaxResultValues ||
        d.columns > kMaxResultValues) {
        out.error = reader->error("Unusable matrix size " + std::to_string(d.rows1) + " x " +
                                  std::to_string(d.columns));
        return out;
    }
    if (2 * static_cast<std::uintmax_t>(d.columns) > reader->length()) {
        out.error = reader->error(std::to_string(d.columns) + " unit codes announced, more than " +
                                  "a file of " + Bytes(reader->length()) +
                                  " can hold at 2 bytes a code");
        return out;
    }
    d.codes.assign(static_cast<std::size_t>(d.columns), 0);
    if ((out.error = reader->skipLine())) return out;
    while (!reader->atEnd()) {
        int code = 0;
        if ((out.error = reader->readInt(code))) return out;
        if (d.codesRead >= d.columns) {
            out.error = reader->error("More unit codes than the " + std::to_string(d.columns) +
                                      " columns announced in line 1");
            return out;
        }
        d.codes[static_cast<std::size_t>(d.codesRead++)] = code;
        if ((out.error = reader->skipLine())) return out;
    }
    return out;
}

ResultMatrixRead ReadResultMatrixFile(const std::string& path, int rows1, int columns) {
    ResultMatrixRead out;
    ResultMatrix& m = out.data;
    if (rows1 < 0 || columns < 0 ||
        static_cast<long long>(rows1) * static_cast<long long>(columns) > kMaxResultValues) {
        out.error = ResultFileError{path, 0,
                                    "Unusable matrix size " + std::to_string(rows1) + " x " +
                                        std::to_string(columns)};
        return out;
    }
    auto reader = Open(path, out.error);
    if (!reader) return out;
    // The last row is the all-zero one the final line end adds: it takes no byte.
    const long long stored = rows1 > 0 ? static_cast<long long>(rows1 - 1) * columns : 0;
    if (LeastBytes(stored) > reader->length()) {
        out.error = ResultFileError{
            path, 0,
            "The matrix size " + std::to_string(rows1) + " x " + std::to_string(columns) +
                " of the dimension file needs at least " + Bytes(LeastBytes(stored)) +
                ", the file holds " + Bytes(reader->length())};
        return out;
    }
    m.rows = rows1;
    m.columns = columns;
    m.values.assign(static_cast<std::size_t>(rows1) * static_cast<std::size_t>(columns), 0.0);
    while (!reader->atEnd()) {
        if (m.rowsRead >= rows1) {
            out.error = reader->error("More rows than the " + std::to_string(rows1) +
                                      " allowed by the dimension file");
            return out;
        }
        double* row = m.values.data() + static_cast<std::size_t>(m.rowsRead) * columns;
        ++m.rowsRead;
        for (int k = 0; k < columns; ++k)
            if ((out.error = reader->readReal(row[k]))) return out;
    }
    return out;
}

ClassTableRead ReadClassFile(const std::string& path, int classes) {
    ClassTableRead out;
    out.data.classes = classes;
    if (classes < 1) {
        out.error = ResultFileError{path, 0, "Number of classes must be at least 1"};
        return out;
    }
    auto reader = Open(path, out.error);
    if (!reader) return out;
    // Line 2 numbers the classes 1..classes: a file shorter than that was written for fewer
    // classes, or cut short, and each table line would still take `classes` values.
    if (LeastBytes(classes) > reader->length()) {
        out.error = ResultFileError{path, 0,
                                    std::to_string(classes) + " classes need at least " +
                                        Bytes(LeastBytes(classes)) + ", the file holds " +
                                        Bytes(reader->length())};
        return out;
    }
    if ((out.error = reader->skipLine()) || (out.error = reader->skipLine())) return out;
    while (!reader->atEnd()) {
        std::vector<double>& line =
            out.data.lines.emplace_back(static_cast<std::size_t>(classes), 0.0);
        for (double& value : line)
            if ((out.error = reader->readReal(value))) return out;
        if ((out.error = reader->skipLine())) return out;
    }
    return out;
}

} // namespace quorvex
