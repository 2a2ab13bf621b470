#include "exchange/ExchangeReaders.h"

#include "exchange/LargeBlock.h"
#include "numtext/DecimalScanner.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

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

NumberStream::NumberStream(const std::filesystem::path& path)
    : NumberStream(path, 0, std::numeric_limits<std::uintmax_t>::max(), 1) {}

NumberStream::NumberStream(const std::filesystem::path& path, std::uintmax_t from,
                           std::uintmax_t to, std::int64_t firstLine)
    : path_(path), line_(firstLine) {
    file_ = std::fopen(path.string().c_str(), "rb");
    std::error_code ec;
    if (file_) size_ = std::filesystem::file_size(path, ec);
    if (!file_ || ec || (from > 0 && std::fseek(file_, long(from), SEEK_SET) != 0)) {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        throw ExchangeFileError("Cannot open " + Quoted(path) + " for reading.");
    }
    base_ = from;
    end_ = std::min(to, size_);
    buffer_.resize(kBlock);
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
        const std::uintmax_t there = base_ + filled_;
        const std::size_t room = static_cast<std::size_t>(
            std::min<std::uintmax_t>(buffer_.size() - filled_, there < end_ ? end_ - there : 0));
        const std::size_t got =
            room == 0 ? 0 : std::fread(buffer_.data() + filled_, 1, room, file_);
        if (got == 0) {
            if (std::ferror(file_)) throw ExchangeFileError("Cannot read " + Quoted(path_) + ".");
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
        if (pos_ < limit_) return true;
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

template <typename Scan>
[[noreturn]] void FailAtText(const std::filesystem::path& path, Scan& scan,
                             const std::string& where) {
    throw ExchangeFileError(Quoted(path) + ", line " + std::to_string(scan.line()) + ": '" +
                            scan.tokenText() + "' is not a number (" + where + ").");
}

// The first white space at or after each of offsets (ascending), or the file's size where
// there is none.
std::vector<std::uintmax_t> WhiteSpacesFrom(const std::filesystem::path& path,
                                            const std::vector<std::uintmax_t>& offsets,
                                            std::uintmax_t size) {
    std::vector<std::uintmax_t> found;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "rb"),
                                                         &std::fclose);
    for (std::uintmax_t offset : offsets) {
        if (!found.empty()) offset = std::max(offset, found.back());
        std::uintmax_t at = size;
        if (file && offset < size && std::fseek(file.get(), long(offset), SEEK_SET) == 0) {
            char block[512];
            for (std::size_t got;
                 at == size && (got = std::fread(block, 1, sizeof block, file.get())) > 0;
                 offset += got)
                for (std::size_t i = 0; i < got; ++i)
                    if (IsSpace(block[i])) {
                        at = offset + i;
                        break;
                    }
        }
        found.push_back(at);
    }
    return found;
}

// The numbers of one stretch of a file, which starts at a white space, up to its end or to the
// first text, each with where it ends (counted from the stretch's start), in twelve bytes: in
// its share of a block taken for all stretches, and past that share in memory of its own.
class Stretch {
public:
    std::uintmax_t from = 0, to = 0;
    bool endsAtText = false;

    void place(char* share, std::size_t entries) {
        share_ = share;
        room_ = entries;
    }
    std::size_t size() const { return count_; }
    double value(std::size_t k) const {
        double v;
        std::memcpy(&v, at(k), sizeof v);
        return v;
    }
    std::uint32_t end(std::size_t k) const {
        std::uint32_t e;
        std::memcpy(&e, at(k) + sizeof(double), sizeof e);
        return e;
    }
    void append(double value, std::uint32_t end) {
        char* p;
        if (count_ < room_) {
            p = share_ + count_ * kEntry;
        } else {
            spill_.resize(spill_.size() + kEntry);
            p = spill_.data() + spill_.size() - kEntry;
        }
        std::memcpy(p, &value, sizeof value);
        std::memcpy(p + sizeof value, &end, sizeof end);
        ++count_;
    }
    void read(const std::filesystem::path& path) {
        NumberStream scan(path, from, to, 1);
        double value = 0.0;
        for (NumberStream::Token token; (token = scan.read(value)) != NumberStream::Token::End;) {
            if (token == NumberStream::Token::Text) {
                endsAtText = true;
                return;
            }
            append(value, static_cast<std::uint32_t>(scan.offset() - from));
        }
    }

    static constexpr std::size_t kEntry = sizeof(double) + sizeof(std::uint32_t);

private:
    const char* at(std::size_t k) const {
        return k < room_ ? share_ + k * kEntry : spill_.data() + (k - room_) * kEntry;
    }

    char* share_ = nullptr;
    std::size_t room_ = 0;
    std::size_t count_ = 0;
    std::vector<char> spill_;
};

// The numbers of a spike file in order, exactly as one NumberStream from its start gives them.
// The file is split in stretches at white space: this thread reads the first part of the file
// itself, a second thread converts the stretches after it from the front, and this thread,
// done with its part, takes stretches from the back until the two meet. Where the text of a
// token or its line is wanted past the first part (an error to report), the file is scanned
// again from there to the current number, and that stream takes over.
class SpikeNumbers {
public:
    // A spike file of a full recording is tens of megabytes of text, and converting it was
    // most of a program's time before its figures.
    SpikeNumbers(const std::filesystem::path& path, std::uintmax_t readAheadFrom) : path_(path) {
        std::error_code ec;
        size_ = std::filesystem::file_size(path, ec);
        // The ends of the numbers read ahead are kept in 32 bits. This thread also puts every
        // number into its unit and takes the memory for them, so its own part is the smaller.
        if (!ec && size_ >= readAheadFrom && size_ < (std::uintmax_t(1) << 32)) {
            const std::uintmax_t stretch = std::max<std::uintmax_t>(readAheadFrom / 16, 64);
            std::vector<std::uintmax_t> starts;
            for (std::uintmax_t at = size_ / 8 * 3; at < size_; at += stretch)
                starts.push_back(at);
            const std::vector<std::uintmax_t> found = WhiteSpacesFrom(path, starts, size_);
            for (std::size_t k = 0; k < found.size(); ++k)
                if (found[k] < size_ && (stretches_.empty() || found[k] > stretches_.back().from)) {
                    if (!stretches_.empty()) stretches_.back().to = found[k];
                    stretches_.emplace_back();
                    stretches_.back().from = found[k];
                }
            if (!stretches_.empty()) stretches_.back().to = size_;
        }
        // Some twenty characters a number in the files the workbench writes; a stretch with
        // more spills into memory of its own.
        if (!stretches_.empty()) {
            split_ = stretches_.front().from;
            block_ = LargeBlock::take((size_ - split_) / 16 * Stretch::kEntry);
            char* share = static_cast<char*>(block_.data());
            for (Stretch& s : stretches_) {
                const std::size_t entries = block_ ? std::size_t((s.to - s.from) / 16) : 0;
                s.place(share, entries);
                if (share) share += entries * Stretch::kEntry;
            }
            back_ = stretches_.size();
        }
        head_.emplace(path, 0, split_ > 0 ? split_ : std::numeric_limits<std::uintmax_t>::max(), 1);
        if (split_ > 0)
            pending_ = std::async(std::launch::async, [this] {
                for (std::size_t k; (k = takeFront()) < stretches_.size();)
                    stretches_[k].read(path_);
            });
    }
    ~SpikeNumbers() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            front_ = back_; // nothing more is taken
        }
        if (pending_.valid()) pending_.wait();
    }
    SpikeNumbers(const SpikeNumbers&) = delete;
    SpikeNumbers& operator=(const SpikeNumbers&) = delete;

    NumberStream::Token read(double& value) {
        if (state_ == State::Head) {
            const NumberStream::Token token = head_->read(value);
            if (token != NumberStream::Token::End || split_ == 0) return token;
            takeAhead();
        }
        if (state_ == State::Ahead) {
            if (nextNumber(value)) return NumberStream::Token::Number;
            if (!atText()) {
                atEnd_ = true;
                return NumberStream::Token::End;
            }
            scanAgain();
        }
        return tail_->read(value);
    }
    bool skipToToken() {
        if (state_ == State::Head) {
            if (head_->skipToToken()) return true;
            if (split_ == 0) return false;
            takeAhead();
        }
        if (state_ == State::Ahead) {
            settle();
            if (stretch_ == stretches_.size()) {
                atEnd_ = true;
                return false;
            }
            scanAgain();
        }
        return tail_->skipToToken();
    }
    std::string tokenText() { return current().tokenText(); }
    std::int64_t line() { return current().line(); }
    std::size_t numbersLeft() const {
        if (state_ == State::Head) return head_->numbersLeft();
        if (state_ == State::Tail) return tail_->numbersLeft();
        if (atEnd_ || here_ >= size_) return 0;
        return static_cast<std::size_t>((size_ - here_ + 1) / 2);
    }

private:
    enum class State { Head, Ahead, Tail };

    std::size_t takeFront() {
        std::lock_guard<std::mutex> guard(lock_);
        return front_ < back_ ? front_++ : stretches_.size();
    }
    std::size_t takeBack() {
        std::lock_guard<std::mutex> guard(lock_);
        return front_ < back_ ? --back_ : stretches_.size();
    }
    void takeAhead() {
        lineAtSplit_ = head_->line();
        head_.reset();
        for (std::size_t k; (k = takeBack()) < stretches_.size();)
            stretches_[k].read(path_);
        pending_.get();
        here_ = split_;
        state_ = State::Ahead;
    }
    // Moves past used-up stretches, but not past one that ends at text.
    void settle() {
        while (stretch_ < stretches_.size() && inStretch_ == stretches_[stretch_].size() &&
               !stretches_[stretch_].endsAtText) {
            ++stretch_;
            inStretch_ = 0;
        }
    }
    bool nextNumber(double& value) {
        settle();
        if (stretch_ == stretches_.size()) return false;
        const Stretch& s = stretches_[stretch_];
        if (inStretch_ == s.size()) return false; // it ends at text
        value = s.value(inStretch_);
        here_ = s.from + s.end(inStretch_);
        ++inStretch_;
        ++next_;
        return true;
    }
    bool atText() const { return stretch_ < stretches_.size(); }
    void scanAgain() {
        tail_.emplace(path_, split_, std::numeric_limits<std::uintmax_t>::max(), lineAtSplit_);
        double value = 0.0;
        for (std::size_t k = 0; k < next_; ++k)
            tail_->read(value);
        if (atEnd_) tail_->skipToToken();
        state_ = State::Tail;
    }
    NumberStream& current() {
        if (state_ == State::Ahead) scanAgain();
        return state_ == State::Head ? *head_ : *tail_;
    }

    std::filesystem::path path_;
    std::uintmax_t size_ = 0;
    std::uintmax_t split_ = 0; // 0: one stream reads the whole file
    std::optional<NumberStream> head_, tail_;
    LargeBlock block_;
    std::vector<Stretch> stretches_;
    std::mutex lock_;
    std::size_t front_ = 0, back_ = 0; // stretches [front_, back_) are not yet taken
    std::future<void> pending_;
    std::size_t stretch_ = 0, inStretch_ = 0; // the next number read ahead
    std::size_t next_ = 0;                    // numbers taken from the stretches so far
    std::uintmax_t here_ = 0;                 // where the last of them ends
    bool atEnd_ = false;
    std::int64_t lineAtSplit_ = 1;
    State state_ = State::Head;
};

} // namespace

std::vector<SpikeTrain> ReadSpikesTvn(const std::filesystem::path& path,
                                      std::uintmax_t readAheadFrom) {
    SpikeNumbers scan(path, readAheadFrom);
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
        train.code = static_cast<double>(
            CheckedWhole(path, one("the code of " + unit), 1, 1e9, "the code of " + unit));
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
        throw ExchangeFileError(Quoted(path) + ", line " + std::to_string(scan.line()) + ": '" +
                                scan.tokenText() + "' follows the last of the " +
                                std::to_string(count) + " units the file declares.");
    return units;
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
