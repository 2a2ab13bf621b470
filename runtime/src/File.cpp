#include "qvrt/File.h"

#include "qvrt/RuntimeError.h"

#include "numtext/DecimalScanner.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace qvrt {

namespace numtext = quorvex::numtext;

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
    const numtext::ScanResult scanned =
        numtext::ScanDecimal(first, last, value, {.acceptWords = true});
    const bool parsed = scanned.status != numtext::ScanStatus::NoNumber;
    const char* stop = parsed ? scanned.end : first;
    if (stop != last) {
        // Leave the rest of the token (and what follows) for the next read.
        std::fseek(handle_, -(long(last - stop) + unreadAfterToken), SEEK_CUR);
    } else if (c != EOF) {
        std::ungetc(c, handle_);
    }
    return parsed;
}

// The scan over blocks read straight from the file, a large spike file's numbers being far
// too many for a character-at-a-time read. The block stays with the file between scans, so a
// reader that takes a spike file unit by unit reads it once; the stream itself stands after
// the block, and syncPosition() puts it where the scan stopped before anything else uses it.
// It consumes exactly what the character-wise scan would (the white space before each number
// and the number itself). Returns false, having consumed nothing, when the file is not
// seekable.
bool File::scanBlocks(std::size_t count, std::vector<double>& values) {
    if (!blockValid_) {
        const long origin = std::ftell(handle_);
        if (origin < 0) return false;
        blockOrigin_ = origin;
        begin_ = filled_ = 0;
        blockValid_ = true;
    }
    constexpr std::size_t kBlock = std::size_t(1) << 18;
    bool atEnd = false;
    auto refill = [&] {
        // Keep the unparsed tail, then append the next block.
        if (filled_ > begin_) // the first block has no buffer yet to move within
            std::memmove(block_.data(), block_.data() + begin_, filled_ - begin_);
        blockOrigin_ += static_cast<long>(begin_);
        filled_ -= begin_;
        begin_ = 0;
        const std::size_t size = std::max(kBlock, filled_ * 2);
        if (block_.size() < size) block_.resize(size);
        const std::size_t got =
            std::fread(block_.data() + filled_, 1, block_.size() - filled_, handle_);
        filled_ += got;
        if (got == 0) atEnd = true;
    };
    const numtext::ScanRules rules{.acceptWords = true};
    while (values.size() < count) {
        std::size_t i = begin_;
        while (true) {
            while (i < filled_ && isSpace(static_cast<unsigned char>(block_[i])))
                ++i;
            if (i < filled_ || atEnd) break;
            begin_ = i;
            refill();
            i = begin_;
        }
        if (i >= filled_) {
            begin_ = i;
            break; // end of file after white space: all of it consumed
        }
        double value = 0.0;
        numtext::ScanResult scanned;
        while (true) {
            // Near the block's end the token may go on in the next block even where its start
            // is a number of its own ("5.0E" of "5.0E-0001"): read on until white space or
            // the end of the file follows it.
            if (!atEnd && filled_ - i < 4096 &&
                std::none_of(block_.data() + i, block_.data() + filled_,
                             [](char c) { return isSpace(static_cast<unsigned char>(c)); })) {
                begin_ = i;
                refill();
                i = begin_;
                continue;
            }
            const char* first = block_.data() + i;
            scanned = numtext::ScanDecimal(first, block_.data() + filled_, value, rules);
            // A number that runs to the end of the block may go on in the next one.
            if (scanned.end != block_.data() + filled_ || atEnd) break;
            begin_ = i;
            refill();
            i = begin_;
        }
        if (scanned.status == numtext::ScanStatus::NoNumber) {
            begin_ = i; // the white space before the text is consumed, the text is not
            break;
        }
        values.push_back(value);
        begin_ = static_cast<std::size_t>(scanned.end - block_.data());
    }
    return true;
}

void File::syncPosition() {
    if (!blockValid_) return;
    blockValid_ = false;
    if (std::fseek(handle_, blockOrigin_ + static_cast<long>(begin_), SEEK_SET) != 0)
        throw RuntimeError("Cannot read \"" + path_.string() + "\".");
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
    return Matrix::columnVector(std::move(values));
}

void File::write(std::string_view text) {
    syncPosition();
    prepareFor(LastAccess::Write);
    if (std::fwrite(text.data(), 1, text.size(), handle_) != text.size())
        throw RuntimeError("Cannot write to \"" + path_.string() + "\".");
}

int File::seek(long offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET
                       : origin == SeekOrigin::End ? SEEK_END
                                                   : SEEK_CUR;
    syncPosition();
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
    // Where the block scan stopped, without giving up the block: readers that check a count
    // against the rest of the file ask this once per unit of a spike file.
    if (blockValid_) return blockOrigin_ + static_cast<long>(begin_);
    return std::ftell(handle_);
}

} // namespace qvrt
