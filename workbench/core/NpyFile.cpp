/*
 * Reads and writes NumPy .npy files that hold one list of numbers. ParseNpyHeader checks the magic
 * and version, reads the little-endian header length, walks the dict literal with the Literal
 * scanner, and hands 'descr' to ParseDescr for kind, size and byte order; it then derives the
 * value count and the offset of the data. NpyReader::open reads enough of the file to cover the
 * whole header, parses it, checks that the file is long enough for every promised value, and
 * rewinds to the first one. read then converts values in blocks through readAs, advancing next_.
 * NpyFileBytes builds a version 1.0 file in memory for a one-dimensional array.
 */
#include "NpyFile.h"

#include "ReaderText.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace quorvex {

namespace {

using namespace importtext;

// The literal has a terminating NUL as its seventh char; comparisons use kMagicSize so that the
// NUL is never compared.
constexpr char kMagic[] = "\x93NUMPY";
constexpr std::size_t kMagicSize = 6;
// numpy's own headers are a few hundred bytes; a length beyond this is damage, not a header.
constexpr std::uint64_t kLongestHeader = std::uint64_t(1) << 20;
// Values per block in readAs; the block buffer is this times the item size, e.g. 32768 × 8 = 256
// KiB for 8-byte values.
constexpr std::size_t kBlockValues = 1 << 15;

// A small reader of the Python literals a header holds: a dict of strings, booleans and
// tuples of whole numbers.
class Literal {
public:
    // Only a view is kept, so the text must outlive the scanner; at_ is the position of the next
    // unread char.
    explicit Literal(std::string_view text) : s_(text) {}

    void skipBlanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' ||
                                   s_[at_] == '\r'))
            ++at_;
    }
    // Consumes c only when it is the next non-blank char; otherwise only the blanks are consumed,
    // so callers can try one char and then another.
    bool take(char c) {
        skipBlanks();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // '\0' at the end of the text, which no key, value or bracket test matches.
    char peek() {
        skipBlanks();
        return at_ < s_.size() ? s_[at_] : '\0';
    }
    bool atEnd() {
        skipBlanks();
        return at_ >= s_.size();
    }
    // A quoted text in ' or ", ending at the next quote of the same kind. On false the position
    // may have moved past the opening quote, but every caller gives up on false, so that position
    // is never used.
    bool string(std::string& out) {
        skipBlanks();
        if (at_ >= s_.size() || (s_[at_] != '\'' && s_[at_] != '"')) return false;
        const char quote = s_[at_++];
        const std::size_t end = s_.find(quote, at_);
        if (end == std::string_view::npos) return false;
        out.assign(s_.substr(at_, end - at_));
        // Escapes never occur in a header numpy writes; one here is a header not understood.
        if (out.find('\\') != std::string::npos) return false;
        at_ = end + 1;
        return true;
    }
    // substr clamps at the end of the text, so a word longer than what is left simply fails to
    // match.
    bool word(std::string_view w) {
        skipBlanks();
        if (s_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    // from_chars takes no sign, so "-1" fails, and a number too large for 64 bits fails with
    // result_out_of_range. "3L" reads 3 and consumes the L.
    bool whole(std::uint64_t& value) {
        skipBlanks();
        const char* first = s_.data() + at_;
        const char* last = s_.data() + s_.size();
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end == first) return false;
        at_ += static_cast<std::size_t>(end - first);
        if (at_ < s_.size() && s_[at_] == 'L') ++at_; // Python 2's long
        return true;
    }

private:
    std::string_view s_;
    std::size_t at_ = 0;
};

// Python tuple notation, so messages quote the shape as the header writes it: {5} gives "(5,)",
// {2, 3} gives "(2, 3)", {} gives "()".
std::string ShapeText(const std::vector<std::uint64_t>& shape) {
    std::string s = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) s += ", ";
        s += std::to_string(shape[i]);
    }
    if (shape.size() == 1) s += ",";
    return s + ")";
}

// Worked case: "<i8" has order '<', kind 'i' and digits "8", giving Signed, itemSize 8,
// little-endian. "<f2" is refused because only floats of 4 and 8 bytes pass. A two-char descr
// leaves no digits, so from_chars fails and sized is false.
std::optional<std::string> ParseDescr(const std::string& descr, NpyHeader& h) {
    if (descr.size() < 2) return "the type '" + descr + "' is not understood";
    const char order = descr[0];
    if (order != '<' && order != '>' && order != '|' && order != '=')
        return "the type '" + descr + "' has no byte order ('<', '>', '|' or '=')";
    const char kind = descr[1];
    std::uint64_t size = 0;
    const std::string_view digits = std::string_view(descr).substr(2);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    const bool sized = error == std::errc() && end == digits.data() + digits.size();
    switch (kind) {
    case 'S':
    case 'U':
    case 'a':
        return "the array holds strings ('" + descr + "'), not numbers";
    case 'O':
        return "the array holds Python objects ('" + descr + "'), not numbers";
    case 'i':
        h.kind = NpyHeader::Kind::Signed;
        break;
    case 'u':
        h.kind = NpyHeader::Kind::Unsigned;
        break;
    case 'f':
        h.kind = NpyHeader::Kind::Float;
        break;
    default:
        return "the type '" + descr + "' is not a number type this reader takes (integers i1 "
               "to i8, u1 to u8, floats f4 and f8)";
    }
    if (!sized || !(size == 1 || size == 2 || size == 4 || size == 8) ||
        (kind == 'f' && size != 4 && size != 8))
        return "the type '" + descr + "' is not a number type this reader takes (integers i1 "
               "to i8, u1 to u8, floats f4 and f8)";
    h.itemSize = static_cast<unsigned>(size);
    // '|' and '=' both take this machine's order; for 1-byte items the order never matters, since
    // no swap is done.
    h.bigEndian = order == '>' || (order != '<' && std::endian::native == std::endian::big);
    h.descr = descr;
    return std::nullopt;
}

// Reverses the bytes by moving the low byte of v into r at each step: 0x1122 becomes 0x2211.
template <typename U> U Swapped(U v) {
    if constexpr (sizeof(U) == 1) {
        return v;
    } else {
        U r = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) {
            r = static_cast<U>((r << 8) | (v & 0xFF));
            v = static_cast<U>(v >> 8);
        }
        return r;
    }
}

// memcpy reads the value whatever the alignment of p, which must point at sizeof(U) bytes.
template <typename U> U LoadRaw(const unsigned char* p, bool swap) {
    U v;
    std::memcpy(&v, p, sizeof v);
    return swap ? Swapped(v) : v;
}

} // namespace

std::optional<std::string> ParseNpyHeader(std::string_view bytes, NpyHeader& h) {
    // Reset first, so that on any failure no field from an earlier header lingers.
    h = NpyHeader{};
    if (bytes.size() < kMagicSize || bytes.compare(0, kMagicSize, kMagic, kMagicSize) != 0)
        return "not a NumPy .npy file (no \\x93NUMPY at its start)";
    if (bytes.size() < kMagicSize + 2) return "the file ends within its header";
    const unsigned major = static_cast<unsigned char>(bytes[6]);
    const unsigned minor = static_cast<unsigned char>(bytes[7]);
    if (major < 1 || major > 3 || minor != 0)
        return ".npy version " + std::to_string(major) + "." + std::to_string(minor) +
               " is not known (1.0, 2.0 and 3.0 are)";
    const std::size_t lengthBytes = major == 1 ? 2 : 4;
    if (bytes.size() < kMagicSize + 2 + lengthBytes) return "the file ends within its header";
    std::uint64_t length = 0;
    // The length is little-endian whatever the array's byte order: bytes 0x76 0x00 give 118.
    for (std::size_t i = 0; i < lengthBytes; ++i)
        length |= std::uint64_t(static_cast<unsigned char>(bytes[kMagicSize + 2 + i])) << (8 * i);
    const std::uint64_t start = kMagicSize + 2 + lengthBytes;
    // Checked before the bounds test below, so a damaged length is named as such rather than as
    // truncation.
    if (length > kLongestHeader) return "the header length " + std::to_string(length) + " is no header's";
    if (bytes.size() < start + length) return "the file ends within its header";
    const std::string_view text = bytes.substr(start, length);
    // Versions 1 and 2 write the header in Latin-1, 3 in UTF-8; the keys and values a list of
    // numbers has are ASCII either way.
    Literal lit(text);
    std::optional<std::string> descr;
    std::optional<bool> fortran;
    std::optional<std::vector<std::uint64_t>> shape;
    if (!lit.take('{')) return "the header is not a dict: " + QuotedPrefix(text);
    // Each entry is key ':' value, followed by ',' or '}'. numpy's trailing ", }" works because,
    // after the comma, the loop's take('}') ends it. A repeated key overwrites the earlier value.
    while (!lit.take('}')) {
        std::string key;
        if (!lit.string(key) || !lit.take(':')) return "the header is not understood: " + QuotedPrefix(text);
        if (key == "descr") {
            if (lit.peek() == '[')
                return "the array holds records (a structured type), not numbers";
            std::string d;
            if (!lit.string(d)) return "the header's 'descr' is not understood: " + QuotedPrefix(text);
            descr = d;
        } else if (key == "fortran_order") {
            if (lit.word("True")) {
                fortran = true;
            } else if (lit.word("False")) {
                fortran = false;
            } else {
                return "the header's 'fortran_order' is neither True nor False";
            }
        } else if (key == "shape") {
            if (!lit.take('(')) return "the header's 'shape' is not a tuple";
            std::vector<std::uint64_t> dims;
            // "(5,)" reads 5, takes the comma, then ends on ')'; "(2, 3)" reads 3, finds no comma
            // and takes ')'; "()" leaves dims empty, so the count below becomes 1.
            while (!lit.take(')')) {
                std::uint64_t d = 0;
                if (!lit.whole(d)) return "the header's 'shape' is not a tuple of whole numbers";
                dims.push_back(d);
                if (!lit.take(',')) {
                    if (!lit.take(')')) return "the header's 'shape' is not a tuple of whole numbers";
                    break;
                }
            }
            shape = std::move(dims);
        } else {
            return "the header has a key numpy does not write: '" + key + "'";
        }
        if (!lit.take(',')) {
            if (!lit.take('}')) return "the header is not understood: " + QuotedPrefix(text);
            break;
        }
    }
    if (!lit.atEnd()) return "the header goes on after its dict: " + QuotedPrefix(text);
    if (!descr || !fortran || !shape)
        return "the header lacks 'descr', 'fortran_order' or 'shape': " + QuotedPrefix(text);
    if (auto why = ParseDescr(*descr, h)) return why;
    h.fortranOrder = *fortran;
    h.shape = *shape;
    // The count is the product of the dimensions, checked before each multiply so that it cannot
    // wrap; a zero dimension makes it 0 and skips the division.
    std::uint64_t count = 1;
    int longDimensions = 0;
    for (std::uint64_t d : h.shape) {
        if (d > 1) ++longDimensions;
        if (d != 0 && count > std::numeric_limits<std::uint64_t>::max() / d)
            return "the shape " + ShapeText(h.shape) + " is larger than any file";
        count *= d;
    }
    // Whatever the order, an array with one long dimension lies in the file as a list.
    if (longDimensions > 1)
        return std::string(h.fortranOrder ? "a Fortran-ordered " : "a ") + "array of shape " +
               ShapeText(h.shape) + ", not a list of values";
    h.count = count;
    // The values begin right after the header text.
    h.dataOffset = start + length;
    return std::nullopt;
}

NpyReader::~NpyReader() {
    if (file_) std::fclose(file_);
}

std::optional<ImportError> NpyReader::open(const std::string& path) {
    // Stored first so that every later error, including those from rewind and read, names the
    // file.
    path_ = path;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        const int err = errno;
        return MakeError(path, 0, {},
                         err == ENOENT ? "File not found" : std::generic_category().message(err));
    }
    // The header, and enough of what follows to know its length: the length field says how
    // much more to read.
    std::string start(10 + 64, '\0');
    start.resize(std::fread(start.data(), 1, start.size(), file_));
    // With a short read or no magic, nothing more is read; ParseNpyHeader then reports the
    // problem.
    if (start.size() >= 12 && start.compare(0, kMagicSize, kMagic, kMagicSize) == 0) {
        const unsigned major = static_cast<unsigned char>(start[6]);
        std::uint64_t length = major == 1 ? static_cast<unsigned char>(start[8]) |
                                                (static_cast<unsigned char>(start[9]) << 8)
                                          : 0;
        if (major != 1)
            for (int i = 0; i < 4; ++i)
                length |= std::uint64_t(static_cast<unsigned char>(start[8 + i])) << (8 * i);
        // Capping at kLongestHeader keeps a damaged length from sizing a huge buffer;
        // ParseNpyHeader still sees the real length and refuses it.
        const std::uint64_t whole = (major == 1 ? 10 : 12) + std::min(length, kLongestHeader);
        if (whole > start.size()) {
            const std::size_t had = start.size();
            start.resize(static_cast<std::size_t>(whole));
            // The second resize trims to what fread actually returned, so a short file leaves a
            // short buffer for ParseNpyHeader to report.
            start.resize(had + std::fread(start.data() + had, 1, start.size() - had, file_));
        }
    }
    if (auto why = ParseNpyHeader(start, header_))
        return MakeError(path, 0, {}, *why);
    // Truncation is told before any value is read: a sorter killed while saving leaves a file
    // whose header promises more than it holds.
    if (std::fseek(file_, 0, SEEK_END) != 0)
        return MakeError(path, 0, {}, "cannot find the file's size");
    const long size = std::ftell(file_);
    // Worked case: dataOffset 128, count 1000, itemSize 8 needs 128 + 8000 = 8128 bytes.
    const std::uint64_t need = header_.dataOffset + header_.count * header_.itemSize;
    if (size < 0 || static_cast<std::uint64_t>(size) < need ||
        header_.count > std::numeric_limits<std::uint64_t>::max() / 8) {
        return MakeError(path, 0, {},
                         "truncated: the header gives " + std::to_string(header_.count) +
                             " values of " + std::to_string(header_.itemSize) + " bytes (" +
                             std::to_string(header_.count * header_.itemSize) +
                             " bytes of data), the file holds " +
                             std::to_string(size < 0 ? 0
                                                     : std::max<long>(
                                                           0, size - static_cast<long>(
                                                                         header_.dataOffset))) +
                             " after its header");
    }
    // open leaves the file at the end after measuring it; rewind puts it back at the first value.
    return rewind();
}

std::optional<ImportError> NpyReader::rewind() {
    next_ = 0;
    // The offset comes from ParseNpyHeader and starts the data; next_ goes back to 0 to match it.
    if (std::fseek(file_, static_cast<long>(header_.dataOffset), SEEK_SET) != 0)
        return MakeError(path_, 0, {}, "cannot read the values");
    return std::nullopt;
}

template <typename T> std::optional<ImportError> NpyReader::readAs(T* out, std::size_t n) {
    // The bound is checked before anything is read, so a failing call converts nothing.
    if (next_ + n > header_.count)
        return MakeError(path_, 0, {},
                         "read beyond the " + std::to_string(header_.count) + " values");
    const unsigned size = header_.itemSize;
    // A swap is needed only when the file's order differs from this machine's.
    const bool swap = header_.bigEndian != (std::endian::native == std::endian::big);
    block_.resize(std::size_t(kBlockValues) * size);
    while (n > 0) {
        const std::size_t take = std::min<std::size_t>(n, kBlockValues);
        // fread counts whole items of the item size, so a partial last item counts as missing.
        if (std::fread(block_.data(), size, take, file_) != take)
            return MakeError(path_, 0, {},
                             "truncated: the file ends before value " + std::to_string(next_));
        const unsigned char* p = block_.data();
        for (std::size_t i = 0; i < take; ++i, p += size) {
            // A double takes any kind. A 4-byte float is widened from float. Signed values
            // reinterpret the unsigned bits at the same width, so the byte 0xFF as i1 gives -1.
            if constexpr (std::is_same_v<T, double>) {
                switch (header_.kind) {
                case NpyHeader::Kind::Float:
                    out[i] = size == 8 ? std::bit_cast<double>(LoadRaw<std::uint64_t>(p, swap))
                                       : std::bit_cast<float>(LoadRaw<std::uint32_t>(p, swap));
                    break;
                case NpyHeader::Kind::Signed:
                    out[i] = static_cast<double>(
                        size == 8   ? static_cast<std::int64_t>(LoadRaw<std::uint64_t>(p, swap))
                        : size == 4 ? static_cast<std::int32_t>(LoadRaw<std::uint32_t>(p, swap))
                        : size == 2 ? static_cast<std::int16_t>(LoadRaw<std::uint16_t>(p, swap))
                                    : static_cast<std::int8_t>(*p));
                    break;
                case NpyHeader::Kind::Unsigned:
                    out[i] = static_cast<double>(
                        size == 8   ? LoadRaw<std::uint64_t>(p, swap)
                        : size == 4 ? LoadRaw<std::uint32_t>(p, swap)
                        : size == 2 ? LoadRaw<std::uint16_t>(p, swap)
                                    : *p);
                    break;
                }
            } else {
                // Only Signed or Unsigned reach here: read for int64_t refuses floats before
                // calling readAs.
                if (header_.kind == NpyHeader::Kind::Signed) {
                    out[i] = size == 8   ? static_cast<std::int64_t>(LoadRaw<std::uint64_t>(p, swap))
                             : size == 4 ? static_cast<std::int32_t>(LoadRaw<std::uint32_t>(p, swap))
                             : size == 2 ? static_cast<std::int16_t>(LoadRaw<std::uint16_t>(p, swap))
                                         : static_cast<std::int8_t>(*p);
                } else {
                    const std::uint64_t v = size == 8   ? LoadRaw<std::uint64_t>(p, swap)
                                            : size == 4 ? LoadRaw<std::uint32_t>(p, swap)
                                            : size == 2 ? LoadRaw<std::uint16_t>(p, swap)
                                                        : *p;
                    // An unsigned value above INT64_MAX stops the read; its index is next_ + i,
                    // counted from the first value.
                    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                        return MakeError(path_, 0, {},
                                         "value " + std::to_string(next_ + i) + " (" +
                                             std::to_string(v) + ") is too large");
                    out[i] = static_cast<std::int64_t>(v);
                }
            }
        }
        // The buffer pointer, the remaining count and next_ advance together, so a later call
        // continues where this one stopped.
        out += take;
        n -= take;
        next_ += take;
    }
    return std::nullopt;
}

std::optional<ImportError> NpyReader::read(std::int64_t* out, std::size_t n) {
    if (header_.kind == NpyHeader::Kind::Float)
        return MakeError(path_, 0, {},
                         "the array holds floats ('" + header_.descr + "'), not whole numbers");
    return readAs(out, n);
}

std::optional<ImportError> NpyReader::read(double* out, std::size_t n) {
    return readAs(out, n);
}

std::string NpyFileBytes(std::string_view type, const void* values, std::uint64_t count,
                         unsigned itemSize) {
    // 1-byte items have no byte order, which numpy writes as '|'.
    const char order = itemSize == 1                                ? '|'
                       : std::endian::native == std::endian::little ? '<'
                                                                    : '>';
    std::string header = "{'descr': '" + std::string(1, order) + std::string(type) +
                         "', 'fortran_order': False, 'shape': (" + std::to_string(count) + ",), }";
    // numpy pads the header with blanks and a line feed so that the values start on a
    // multiple of 64 bytes.
    const std::size_t unpadded = kMagicSize + 2 + 2 + header.size() + 1;
    header.append((64 - unpadded % 64) % 64, ' ');
    header += '\n';
    std::string out(kMagic, kMagicSize);
    out += '\x01';
    out += '\x00';
    // The version 1.0 length field is two bytes, little-endian.
    out += static_cast<char>(header.size() & 0xFF);
    out += static_cast<char>(header.size() >> 8);
    out += header;
    // The values are copied as this machine holds them, which is the order the descr above names.
    out.append(static_cast<const char*>(values), static_cast<std::size_t>(count) * itemSize);
    return out;
}

} // namespace quorvex
