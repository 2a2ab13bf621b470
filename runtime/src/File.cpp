#include "qvrt/File.h"

#include "qvrt/RuntimeError.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace qvrt {

namespace {

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string baseMode(std::string_view mode) {
    std::string base;
    for (char c : mode)
        if (c != 'b' && c != 't') base += c;
    return base;
}

std::string binaryMode(std::string_view mode) {
    if (!File::isValidMode(mode))
        throw RuntimeError("Invalid file mode \"" + std::string(mode) + "\".");
    const std::string base = baseMode(mode);
    return base.substr(0, 1) + "b" + base.substr(1);
}

} // namespace

bool File::isValidMode(std::string_view mode) {
    const std::string base = baseMode(mode);
    return base == "r" || base == "w" || base == "a" || base == "r+" || base == "w+" ||
           base == "a+";
}

File::File(const std::filesystem::path& path, std::string_view mode) : path_(path) {
    handle_ = std::fopen(path.string().c_str(), binaryMode(mode).c_str());
    if (!handle_)
        throw RuntimeError("Cannot open \"" + path.string() + "\": " + std::strerror(errno));
}

File::~File() {
    if (handle_) std::fclose(handle_);
}

void File::prepareFor(LastAccess access) {
    // An update stream must be repositioned between reading and writing.
    if (last_ != LastAccess::None && last_ != access) std::fseek(handle_, 0, SEEK_CUR);
    last_ = access;
}

bool File::readNumber(double& value) {
    int c;
    do {
        c = std::getc(handle_);
    } while (isSpace(c));
    if (c == EOF) return false;
    token_.clear();
    while (c != EOF && !isSpace(c)) {
        token_ += char(c);
        c = std::getc(handle_);
    }
    const long unreadAfterToken = (c == EOF) ? 0 : 1;
    const char* first = token_.data();
    const char* last = token_.data() + token_.size();
    const char* start = first;
    if (start != last && *start == '+') ++start; // from_chars takes no plus sign
    const auto result = std::from_chars(start, last, value);
    const bool parsed = result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: clamp as strtod does.
        value = std::strtod(std::string(first, last).c_str(), nullptr);
    }
    const char* stop = parsed ? result.ptr : first;
    if (stop != last) {
        // Leave the rest of the token (and what follows) for the next read.
        std::fseek(handle_, -(long(last - stop) + unreadAfterToken), SEEK_CUR);
    } else if (c != EOF) {
        std::ungetc(c, handle_);
    }
    return parsed;
}

Matrix File::scanReals(std::size_t count) {
    prepareFor(LastAccess::Read);
    std::vector<double> values;
    double value = 0.0;
    while (values.size() < count && readNumber(value))
        values.push_back(value);
    return Matrix::columnVector(values);
}

void File::write(std::string_view text) {
    prepareFor(LastAccess::Write);
    if (std::fwrite(text.data(), 1, text.size(), handle_) != text.size())
        throw RuntimeError("Cannot write to \"" + path_.string() + "\".");
}

int File::seek(long offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET
                       : origin == SeekOrigin::End ? SEEK_END
                                                   : SEEK_CUR;
    long base = 0;
    if (origin == SeekOrigin::Current) base = std::ftell(handle_);
    if (origin == SeekOrigin::End) {
        const long here = std::ftell(handle_);
        std::fseek(handle_, 0, SEEK_END);
        base = std::ftell(handle_);
        std::fseek(handle_, here, SEEK_SET);
    }
    if (base + offset < 0) return -1;
    last_ = LastAccess::None;
    return std::fseek(handle_, offset, whence) == 0 ? 0 : -1;
}

long File::tell() {
    return std::ftell(handle_);
}

} // namespace qvrt
