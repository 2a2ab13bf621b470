#include "exchange/ExchangeReaders.h"

#include "numtext/DecimalScanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

namespace quorvex {

namespace {

namespace numtext = quorvex::numtext;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& text) {
    throw ExchangeFileError(Quoted(path) + ": " + text);
}

std::size_t CheckedWhole(const std::filesystem::path& path, double value, double lowest,
                         double highest, const std::string& what) {
    if (!(value >= lowest && value <= highest) || value != std::floor(value))
        Fail(path, what + " is " + ValueText(value) + "; it must be a whole number from " +
                       ValueText(lowest) + " to " + ValueText(highest) + ".");
    return static_cast<std::size_t>(value);
}

constexpr std::size_t kBlock = std::size_t(1) << 18;

bool SeekTo(std::FILE* file, std::uintmax_t offset) {
#if defined(_WIN32)
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

} // namespace

std::string ValueText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

NumberStream::NumberStream(const std::filesystem::path& path) : path_(path) {
    file_ = std::fopen(path.string().c_str(), "rb");
    std::error_code ec;
    if (file_) size_ = std::filesystem::file_size(path, ec);
    if (!file_ || ec) {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        throw ExchangeFileError("Cannot open " + Quoted(path) + " for reading.");
    }
    buffer_.resize(kBlock);
}

NumberStream::NumberStream(const std::filesystem::path& path, std::uintmax_t begin,
                           std::uintmax_t end)
    : NumberStream(path) {
    end_ = end;
    if (begin == 0) return;
    begin = std::min(begin, size_);
    // Whether the byte before the range ends a token, or the range starts inside one.
    if (!SeekTo(file_, begin - 1)) throw ExchangeFileError("Cannot read " + Quoted(path) + ".");
    const int before = std::fgetc(file_);
    if (before == EOF) throw ExchangeFileError("Cannot read " + Quoted(path) + ".");
    base_ = begin;
    if (!IsSpace(static_cast<char>(before)) && refill())
        while (pos_ < filled_ && !IsSpace(buffer_[pos_]))
            ++pos_;
}

NumberStream::~NumberStream() {
    if (file_) std::fclose(file_);
}

std::size_t NumberStream::numbersLeft() const {
    const std::uintmax_t here = base_ + pos_;
    return here >= size_ ? 0 : static_cast<std::size_t>((size_ - here + 1) / 2);
}

bool NumberStream::refill() {
    if (atEnd_) return false;
    // Keep the unscanned tail, then append what follows it.
    std::memmove(buffer_.data(), buffer_.data() + pos_, filled_ - pos_);
    base_ += pos_;
    filled_ -= pos_;
    pos_ = 0;
    while (true) {
        if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2); // a token past a block
        const std::size_t got =
            std::fread(buffer_.data() + filled_, 1, buffer_.size() - filled_, file_);
        if (got == 0) {
            if (std::ferror(file_))
                throw ExchangeFileError("Cannot read " + Quoted(path_) + ".");
            atEnd_ = true;
            limit_ = filled_;
            return true;
        }
        const std::size_t from = filled_;
        filled_ += got;
        // Only whole tokens are scanned: up to the last white space read so far.
        for (std::size_t i = filled_; i > from; --i)
            if (IsSpace(buffer_[i - 1])) {
                limit_ = i;
                return true;
            }
        if (from > 0 && IsSpace(buffer_[from - 1])) {
            limit_ = from;
            return true;
        }
    }
}

bool NumberStream::skipToToken() {
    while (true) {
        while (pos_ < limit_ && IsSpace(buffer_[pos_])) {
            line_ += buffer_[pos_] == '\n';
            ++pos_;
        }
        if (pos_ < limit_) return base_ + pos_ < end_;
        if (!refill()) return false;
    }
}

NumberStream::Token NumberStream::read(double& value) {
    if (!skipToToken()) return Token::End;
    const char* first = buffer_.data() + pos_;
    const char* last = buffer_.data() + limit_;
    const numtext::ScanResult scanned =
        numtext::ScanDecimal(first, last, value, {.acceptWords = true});
    // The number must be the whole token: "0.5x" is text, not 0.5 and then text.
    if (scanned.status == numtext::ScanStatus::NoNumber ||
        (scanned.end != last && !IsSpace(*scanned.end)))
        return Token::Text;
    pos_ += static_cast<std::size_t>(scanned.end - first);
    return Token::Number;
}

std::string NumberStream::tokenText() const {
    std::size_t end = pos_;
    while (end < filled_ && end - pos_ < 40 && !IsSpace(buffer_[end]))
        ++end;
    std::string text(buffer_.data() + pos_, end - pos_);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = '?';
    return text;
}

double ParamFile::value(std::size_t i) const {
    if (i >= kParamNames.size()) throw std::out_of_range("param.tvn has twelve lines");
    if (i >= lines.size() || lines[i].text.empty())
        throw ExchangeFileError(Quoted(path) + " ends before " + kParamNames[i] + ".");
    if (!lines[i].number)
        throw ExchangeFileError(Quoted(path) + ", line " + std::to_string(i + 1) + ": " +
                                kParamNames[i] + " is not a number: '" + lines[i].text + "'.");
    return lines[i].value;
}

std::vector<double> ParamFile::values(std::size_t count) const {
    std::vector<double> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(value(i));
    return out;
}

ParamFile ReadParamFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ExchangeFileError("Cannot open " + Quoted(path) + " for reading.");
    ParamFile file{path, {}};
    for (std::string line; file.lines.size() < kParamNames.size() && std::getline(in, line);) {
        std::string_view t(line);
        while (!t.empty() && IsSpace(t.front()))
            t.remove_prefix(1);
        while (!t.empty() && (IsSpace(t.back()) || t.back() == '\0'))
            t.remove_suffix(1);
        ParamLine parsed;
        parsed.text = std::string(t.substr(0, 64));
        if (!t.empty()) {
            const numtext::ScanResult scanned = numtext::ScanDecimal(
                t.data(), t.data() + t.size(), parsed.value, {.acceptWords = true});
            parsed.number = scanned.status != numtext::ScanStatus::NoNumber &&
                            scanned.end == t.data() + t.size();
        }
        file.lines.push_back(std::move(parsed));
    }
    return file;
}

namespace {

[[noreturn]] void FailAtText(const std::filesystem::path& path, const NumberStream& scan,
                             const std::string& where) {
    throw ExchangeFileError(Quoted(path) + ", line " + std::to_string(scan.line()) + ": '" +
                            scan.tokenText() + "' is not a number (" + where + ").");
}

} // namespace

namespace {

// Below this a file is read in order: threads would cost more than they save.
constexpr std::uintmax_t kStretchedFileBytes = std::uintmax_t(1) << 22;

// The numbers of the file in order, scanned on all cores, each thread over its own stretch of
// bytes. Nothing when the file is small or a stretch holds anything but numbers (or cannot be
// read): the reader in order then says what and where.
std::optional<std::vector<std::vector<double>>> ScanInStretches(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const unsigned threads = std::min(4u, std::thread::hardware_concurrency());
    if (ec || size < kStretchedFileBytes || threads < 2) return std::nullopt;
    std::vector<std::vector<double>> parts(threads);
    std::vector<char> failed(threads, 0);
    auto scan = [&](unsigned k) {
        try {
            NumberStream stretch(path, size * k / threads, size * (k + 1) / threads);
            // Some 24 bytes a number in the files the workbench writes.
            parts[k].reserve(static_cast<std::size_t>(size / threads / 20));
            double v = 0.0;
            NumberStream::Token token;
            while ((token = stretch.read(v)) == NumberStream::Token::Number)
                parts[k].push_back(v);
            failed[k] = token != NumberStream::Token::End;
        } catch (...) {
            failed[k] = 1;
        }
    };
    std::vector<std::thread> workers;
    for (unsigned k = 1; k < threads; ++k)
        workers.emplace_back(scan, k);
    scan(0);
    for (std::thread& w : workers)
        w.join();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return std::nullopt;
    return parts;
}

// The numbers of several lists read as one.
class NumberRun {
public:
    explicit NumberRun(const std::vector<std::vector<double>>& parts) : parts_(parts) {
        for (const auto& p : parts)
            left_ += p.size();
    }
    std::size_t left() const { return left_; }
    bool next(double& v) {
        if (left_ == 0) return false;
        settle();
        v = parts_[part_][at_++];
        --left_;
        return true;
    }
    // Appends the next n numbers (n <= left()) to out.
    void take(std::size_t n, std::vector<double>& out) {
        left_ -= n;
        while (n > 0) {
            settle();
            const auto& p = parts_[part_];
            const std::size_t step = std::min(n, p.size() - at_);
            out.insert(out.end(), p.begin() + static_cast<std::ptrdiff_t>(at_),
                       p.begin() + static_cast<std::ptrdiff_t>(at_ + step));
            at_ += step;
            n -= step;
        }
    }

private:
    void settle() {
        while (at_ == parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
    }
    const std::vector<std::vector<double>>& parts_;
    std::size_t part_ = 0, at_ = 0, left_ = 0;
};

bool WholeIn(double v, double lowest, double highest) {
    return v >= lowest && v <= highest && v == std::floor(v);
}

// The units the numbers make, when they make exactly what the reader in order accepts;
// nothing otherwise, and that reader then says why.
std::optional<std::vector<SpikeTrain>> TrainsOf(const std::vector<std::vector<double>>& parts) {
    NumberRun run(parts);
    double count = 0.0;
    // Every unit takes two numbers at least, its code and its count.
    if (!run.next(count) || !WholeIn(count, 0, static_cast<double>(run.left() / 2)))
        return std::nullopt;
    std::vector<SpikeTrain> units;
    units.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        SpikeTrain train;
        double n = 0.0;
        if (!run.next(train.code) || !WholeIn(train.code, 1, 1e9) || !run.next(n) ||
            !WholeIn(n, 0, static_cast<double>(run.left())))
            return std::nullopt;
        train.times.reserve(static_cast<std::size_t>(n));
        run.take(static_cast<std::size_t>(n), train.times);
        for (const double t : train.times)
            if (!std::isfinite(t)) return std::nullopt;
        units.push_back(std::move(train));
    }
    if (run.left() != 0) return std::nullopt;
    return units;
}

std::vector<SpikeTrain> ReadSpikesTvnInOrder(const std::filesystem::path& path) {
    NumberStream scan(path);
    auto one = [&](const std::string& what) {
        double v = 0.0;
        switch (scan.read(v)) {
        case NumberStream::Token::Number:
            return v;
        case NumberStream::Token::Text:
            FailAtText(path, scan, what);
        case NumberStream::Token::End:
            break;
        }
        throw ExchangeFileError(Quoted(path) + " ends before " + what + ".");
    };
    // A unit count of 1e30 or a spike count of NaN must not size memory or be read as times.
    const std::size_t count =
        CheckedWhole(path, one("the number of units"), 0,
                     static_cast<double>(scan.numbersLeft() / 2), "the number of units");
    std::vector<SpikeTrain> units;
    units.reserve(count);
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string unit = "unit " + std::to_string(i);
        SpikeTrain train;
        train.code =
            static_cast<double>(CheckedWhole(path, one("the code of " + unit), 1, 1e9,
                                             "the code of " + unit));
        const std::size_t n =
            CheckedWhole(path, one("the spike count of " + unit), 0,
                         static_cast<double>(scan.numbersLeft()), "the spike count of " + unit);
        train.times.reserve(n);
        double t = 0.0;
        NumberStream::Token token = NumberStream::Token::Number;
        while (train.times.size() < n && (token = scan.read(t)) == NumberStream::Token::Number)
            train.times.push_back(t);
        if (token == NumberStream::Token::Text)
            FailAtText(path, scan, "the spike times of " + unit);
        // A file cut short would otherwise classify a unit on fewer spikes than it claims.
        if (train.times.size() < n)
            throw ExchangeFileError(Quoted(path) + " ends within the spike times of " + unit +
                                    ": " + std::to_string(train.times.size()) + " of " +
                                    std::to_string(n) + " read.");
        for (std::size_t k = 0; k < n; ++k)
            if (!std::isfinite(train.times[k]))
                Fail(path, "value " + std::to_string(k + 1) + " of the spike times of " + unit +
                               " is " + ValueText(train.times[k]) +
                               "; it must be a finite number.");
        units.push_back(std::move(train));
    }
    // Units the count does not declare would otherwise be left out without a word.
    if (scan.skipToToken())
        throw ExchangeFileError(Quoted(path) + ", line " + std::to_string(scan.line()) +
                                ": '" + scan.tokenText() + "' follows the last of the " +
                                std::to_string(count) + " units the file declares.");
    return units;
}

} // namespace

std::vector<SpikeTrain> ReadSpikesTvn(const std::filesystem::path& path) {
    // A full recording's file is tens of megabytes of text: its numbers are scanned on all
    // cores, and read in order only when they do not make a valid file, to say where not.
    if (auto parts = ScanInStretches(path))
        if (auto units = TrainsOf(*parts)) return std::move(*units);
    return ReadSpikesTvnInOrder(path);
}

std::vector<double> ReadStimTvn(const std::filesystem::path& path) {
    NumberStream scan(path);
    std::vector<double> values;
    double v = 0.0;
    NumberStream::Token token;
    while ((token = scan.read(v)) == NumberStream::Token::Number)
        values.push_back(v);
    if (token == NumberStream::Token::Text)
        FailAtText(path, scan, "record " + std::to_string(values.size() / 2 + 1));
    if (values.size() % 2 != 0)
        throw ExchangeFileError(Quoted(path) + " ends within record " +
                                std::to_string(values.size() / 2 + 1) +
                                ": a time without its code.");
    return values;
}

} // namespace quorvex
