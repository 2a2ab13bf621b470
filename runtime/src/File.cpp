#include "qvrt/File.h"

#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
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
    // A File is used by one thread, so the per-character lock of getc buys nothing; on the
    // largest spike files it costs most of the scan.
    int c;
    do {
        c = getc_unlocked(handle_);
    } while (isSpace(c));
    if (c == EOF) return false;
    token_.clear();
    while (c != EOF && !isSpace(c)) {
        token_ += char(c);
        c = getc_unlocked(handle_);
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

namespace {

// One number at the start of [first, last), as the "%f" scan takes it: an optional plus sign
// (from_chars takes none), and out-of-range values clamped as strtod clamps them. Returns
// where the number ends, or nullptr when the text is no number.
const char* parseReal(const char* first, const char* last, double& value) {
    const char* start = first;
    if (start != last && *start == '+') ++start;
    const auto result = std::from_chars(start, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        value = std::strtod(std::string(first, last).c_str(), nullptr);
        return result.ptr;
    }
    return result.ec == std::errc() ? result.ptr : nullptr;
}

} // namespace

// The scan over blocks read straight from the file, a large spike file's numbers being far
// too many for a character-at-a-time read. It consumes exactly what the character-wise scan
// would (the white space before each number and the number itself) and puts the file position
// there. Returns false, having consumed nothing, when the file is not seekable.
bool File::scanBlocks(std::size_t count, std::vector<double>& values) {
    const long origin = std::ftell(handle_);
    if (origin < 0) return false;
    constexpr std::size_t kMaxBlock = std::size_t(1) << 20;
    // About what the numbers asked for take in a workbench file, so that a scan of a few
    // numbers reads only a little past them.
    const std::size_t want = count == ToEnd ? kMaxBlock : std::min(kMaxBlock, count * 32 + 64);
    std::size_t begin = 0;  // first unparsed byte in block_
    std::size_t filled = 0; // bytes of block_ in use
    long consumed = 0;      // bytes before block_[begin] counted from origin
    bool atEnd = false;
    auto refill = [&] {
        // Keep the unparsed tail, then append the next block.
        std::memmove(block_.data(), block_.data() + begin, filled - begin);
        consumed += static_cast<long>(begin);
        filled -= begin;
        begin = 0;
        const std::size_t size = std::max(want, filled * 2);
        if (block_.size() < size) block_.resize(size);
        const std::size_t got =
            std::fread(block_.data() + filled, 1, block_.size() - filled, handle_);
        filled += got;
        if (got == 0) atEnd = true;
    };
    if (block_.size() < want) block_.resize(want);
    while (values.size() < count) {
        std::size_t i = begin;
        while (true) {
            while (i < filled && isSpace(static_cast<unsigned char>(block_[i])))
                ++i;
            if (i < filled || atEnd) break;
            begin = i;
            refill();
            i = begin;
        }
        if (i >= filled) {
            begin = i;
            break; // end of file after white space: all of it consumed
        }
        std::size_t end = i;
        while (true) {
            while (end < filled && !isSpace(static_cast<unsigned char>(block_[end])))
                ++end;
            if (end < filled || atEnd) break;
            const std::size_t offset = end - i;
            begin = i;
            refill();
            i = begin;
            end = i + offset;
        }
        double value = 0.0;
        const char* first = block_.data() + i;
        const char* stop = parseReal(first, block_.data() + end, value);
        if (!stop) {
            begin = i; // the white space before the text is consumed, the text is not
            break;
        }
        values.push_back(value);
        begin = i + static_cast<std::size_t>(stop - first);
    }
    if (std::fseek(handle_, origin + consumed + static_cast<long>(begin), SEEK_SET) != 0)
        throw RuntimeError("Cannot read \"" + path_.string() + "\".");
    return true;
}

Matrix File::scanReals(std::size_t count) {
    prepareFor(LastAccess::Read);
    std::vector<double> values;
    if (count != ToEnd && count < std::size_t(1) << 40)
        values.reserve(std::min<std::size_t>(count, 1 << 20));
    if (!scanBlocks(count, values)) {
        double value = 0.0;
        while (values.size() < count && readNumber(value))
            values.push_back(value);
    }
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
