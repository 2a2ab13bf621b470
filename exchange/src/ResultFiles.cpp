#include "exchange/ResultFiles.h"

#include "exchange/AtomicFileWrite.h"

#include "numtext/FixedFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>

namespace quorvex {

namespace {

// Large enough for any real result file, small enough that a corrupt header cannot make the
// reader ask for gigabytes.
constexpr long long kMaxMatrixValues = 50'000'000;

// "%<width>.<precision>f" without the C locale: the workbench may run with a decimal-comma
// locale and the files must keep the point. Not-a-number and infinities are spelled NaN, Inf.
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

// Reads a text file the way the browser's text-file input does: tokens separated by any
// character up to the blank, line skipping up to and including the next LF, and a number at
// the end of the file reading as 0.
class TokenReader {
public:
    TokenReader(std::string path, std::string text)
        : path_(std::move(path)), text_(std::move(text)) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    int line() const { return line_; }

    void skipLine() {
        while (pos_ < text_.size()) {
            if (text_[pos_++] == '\n') {
                ++line_;
                return;
            }
        }
    }

    std::optional<ResultFileError> readInt(int& value) {
        const std::string_view token = next();
        if (token.empty()) {
            value = 0;
            return std::nullopt;
        }
        std::string_view digits = token;
        if (digits.front() == '+') digits.remove_prefix(1);
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
            return invalid(token);
        return std::nullopt;
    }

    std::optional<ResultFileError> readReal(double& value) {
        const std::string_view token = next();
        if (token.empty()) {
            value = 0.0;
            return std::nullopt;
        }
        std::string_view body = token;
        if (body.front() == '+') body.remove_prefix(1);
        // Only plain decimal notation: no inf or nan spellings.
        const std::string_view mantissa =
            !body.empty() && body.front() == '-' ? body.substr(1) : body;
        if (mantissa.empty() || !(std::isdigit(static_cast<unsigned char>(mantissa.front())) ||
                                  mantissa.front() == '.'))
            return invalid(token);
        const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
        if (ec != std::errc() || ptr != body.data() + body.size()) return invalid(token);
        return std::nullopt;
    }

    ResultFileError error(std::string message) const {
        return ResultFileError{path_, line_, std::move(message)};
    }

private:
    std::string_view next() {
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ')
            ++pos_;
        return std::string_view(text_).substr(start, pos_ - start);
    }

    ResultFileError invalid(std::string_view token) const {
        return error("Invalid numeric input: '" + std::string(token) + "'");
    }

    std::string path_;
    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

std::optional<TokenReader> Open(const std::string& path, std::optional<ResultFileError>& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = ResultFileError{path, 0, "File not found"};
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = ResultFileError{path, 0, "Read error"};
        return std::nullopt;
    }
    return TokenReader(path, std::move(text));
}

} // namespace

std::string ResultFileError::describe() const {
    std::string out = file;
    if (line > 0) out += ", line " + std::to_string(line);
    return out + ": " + message;
}

bool WriteResultMatrixFile(const std::string& path, std::span<const double> values, int rows,
                           int columns, std::string* error) {
    if (rows < 0 || columns < 0 ||
        values.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns))
        return Fail(error, path + ": matrix size does not match its values");
    std::string text;
    text.reserve(static_cast<std::size_t>(rows) * columns * 8);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            AppendFixed(text, values[static_cast<std::size_t>(c) * rows + r], 7, 4);
            text += c + 1 < columns ? ' ' : '\n';
        }
    }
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
    if (static_cast<long long>(d.rows1) * d.columns > kMaxMatrixValues ||
        d.columns > kMaxMatrixValues) {
        out.error = reader->error("Unusable matrix size " + std::to_string(d.rows1) + " x " +
                                  std::to_string(d.columns));
        return out;
    }
    d.codes.assign(static_cast<std::size_t>(d.columns), 0);
    reader->skipLine();
    while (!reader->atEnd()) {
        int code = 0;
        if ((out.error = reader->readInt(code))) return out;
        if (d.codesRead >= d.columns) {
            out.error = reader->error("More unit codes than the " + std::to_string(d.columns) +
                                      " columns announced in line 1");
            return out;
        }
        d.codes[static_cast<std::size_t>(d.codesRead++)] = code;
        reader->skipLine();
    }
    return out;
}

ResultMatrixRead ReadResultMatrixFile(const std::string& path, int rows1, int columns) {
    ResultMatrixRead out;
    ResultMatrix& m = out.data;
    if (rows1 < 0 || columns < 0 ||
        static_cast<long long>(rows1) * static_cast<long long>(columns) > kMaxMatrixValues) {
        out.error = ResultFileError{path, 0,
                                    "Unusable matrix size " + std::to_string(rows1) + " x " +
                                        std::to_string(columns)};
        return out;
    }
    m.rows = rows1;
    m.columns = columns;
    m.values.assign(static_cast<std::size_t>(rows1) * static_cast<std::size_t>(columns), 0.0);
    auto reader = Open(path, out.error);
    if (!reader) return out;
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
    reader->skipLine();
    reader->skipLine();
    while (!reader->atEnd()) {
        std::vector<double>& line =
            out.data.lines.emplace_back(static_cast<std::size_t>(classes), 0.0);
        for (double& value : line)
            if ((out.error = reader->readReal(value))) return out;
        reader->skipLine();
    }
    return out;
}

} // namespace quorvex
