#include "exchange/ExchangeReaders.h"

#include "numtext/DecimalScanner.h"

#include <charconv>
#include <cmath>
#include <fstream>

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

std::string ValueText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::size_t CheckedWhole(const std::filesystem::path& path, double value, double lowest,
                         double highest, const std::string& what) {
    if (!(value >= lowest && value <= highest) || value != std::floor(value))
        Fail(path, what + " is " + ValueText(value) + "; it must be a whole number from " +
                       ValueText(lowest) + " to " + ValueText(highest) + ".");
    return static_cast<std::size_t>(value);
}

void Load(const std::filesystem::path& path, FileBytes& bytes) {
    if (bytes.load(path.string()))
        throw ExchangeFileError("Cannot open " + Quoted(path) + " for reading.");
}

} // namespace

bool NumberScanner::next(double& value) {
    while (pos_ < text_.size() && IsSpace(text_[pos_]))
        ++pos_;
    if (pos_ >= text_.size()) return false;
    const char* first = text_.data() + pos_;
    const numtext::ScanResult scanned = numtext::ScanDecimal(
        first, text_.data() + text_.size(), value, {.acceptWords = true});
    if (scanned.status == numtext::ScanStatus::NoNumber) return false;
    pos_ += static_cast<std::size_t>(scanned.end - first);
    return true;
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

std::vector<SpikeTrain> ReadSpikesTvn(const std::filesystem::path& path) {
    FileBytes bytes;
    Load(path, bytes);
    NumberScanner scan(bytes.view());
    auto one = [&](const std::string& what) {
        double v = 0.0;
        if (!scan.next(v)) throw ExchangeFileError(Quoted(path) + " ends before " + what + ".");
        return v;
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
        while (train.times.size() < n && scan.next(t))
            train.times.push_back(t);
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
    return units;
}

std::vector<double> ReadStimTvn(const std::filesystem::path& path) {
    FileBytes bytes;
    Load(path, bytes);
    NumberScanner scan(bytes.view());
    std::vector<double> values;
    for (double v = 0.0; scan.next(v);)
        values.push_back(v);
    return values;
}

} // namespace quorvex
