#include "qvrt/PngWriter.h"

#include <QIODevice>
#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace qvrt {

namespace {

constexpr int LiteralCodes = 286; // bytes, end of block, then the 29 length codes
constexpr int DistanceCodes = 30;
constexpr int CodeLengthCodes = 19;
constexpr int EndOfBlock = 256;
constexpr std::size_t MinMatch = 3;
constexpr std::size_t MaxMatch = 258;
// A stretch of rows where more than one byte in this many is a literal goes to zlib.
constexpr std::size_t LiteralShare = 4;
// Symbols per block: enough that the code tables cost nothing, few enough that a block's codes
// fit the part of the picture it covers.
constexpr std::size_t BlockSymbols = std::size_t(1) << 16;
constexpr std::size_t IdatBytes = std::size_t(1) << 18;

struct LengthCode {
    std::uint16_t symbol = 0;
    std::uint8_t extraBits = 0;
    std::uint16_t extra = 0;
};

// Deflate's length symbols for match lengths 3 to 258.
const std::array<LengthCode, MaxMatch + 1>& lengthCodes() {
    static const auto table = [] {
        std::array<LengthCode, MaxMatch + 1> t{};
        static constexpr std::uint16_t base[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                   15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                   67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::uint8_t bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int c = 0; c < 29; ++c) {
            const int end = c == 28 ? int(MaxMatch) + 1 : base[c + 1];
            for (int length = base[c]; length < end; ++length)
                t[std::size_t(length)] = {std::uint16_t(257 + c), bits[c],
                                          std::uint16_t(length - base[c])};
        }
        return t;
    }();
    return table;
}

// The coder matches only the byte before (distance 1) and the pixel before (distance 3):
// deflate's distance symbols 0 and 2, without extra bits.
constexpr int distanceSymbol(std::size_t distance) { return int(distance) - 1; }

// Huffman code lengths of at most limit bits for the symbols that occur. Deflate wants at
// least two codes in a tree (as zlib writes them), so a tree with fewer gets symbols 0 and 1.
// Over the limit, the counts are halved (keeping every symbol) until the tree fits: it
// converges on a balanced tree, and the trees here are far below their limits in practice.
void codeLengths(const std::uint32_t* counts, int n, int limit, std::uint8_t* lengths) {
    std::fill(lengths, lengths + n, std::uint8_t(0));
    std::vector<std::uint32_t> weight(counts, counts + n);
    const int used = int(std::count_if(weight.begin(), weight.end(), [](auto w) { return w; }));
    if (used < 2) {
        const int one = int(std::find_if(weight.begin(), weight.end(), [](auto w) { return w; }) -
                            weight.begin()) % n;
        lengths[one] = lengths[one == 0 ? 1 : 0] = 1;
        return;
    }
    struct Node {
        std::uint64_t weight;
        int parent;
    };
    std::vector<Node> nodes;
    std::vector<int> leafNode(std::size_t(n), -1);
    std::vector<int> depth;
    for (;;) {
        nodes.clear();
        using Entry = std::pair<std::uint64_t, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        for (int s = 0; s < n; ++s)
            if (weight[s]) {
                leafNode[std::size_t(s)] = int(nodes.size());
                queue.push({weight[s], int(nodes.size())});
                nodes.push_back({weight[s], -1});
            }
        while (queue.size() > 1) {
            const Entry a = queue.top();
            queue.pop();
            const Entry b = queue.top();
            queue.pop();
            const int parent = int(nodes.size());
            nodes.push_back({a.first + b.first, -1});
            nodes[std::size_t(a.second)].parent = parent;
            nodes[std::size_t(b.second)].parent = parent;
            queue.push({a.first + b.first, parent});
        }
        // Parents are made after their children: from the root down, one pass.
        depth.assign(nodes.size(), 0);
        for (std::size_t k = nodes.size() - 1; k-- > 0;)
            depth[k] = depth[std::size_t(nodes[k].parent)] + 1;
        const auto depthOf = [&](int s) { return depth[std::size_t(leafNode[std::size_t(s)])]; };
        int deepest = 0;
        for (int s = 0; s < n; ++s)
            if (weight[s]) deepest = std::max(deepest, depthOf(s));
        if (deepest <= limit) {
            for (int s = 0; s < n; ++s)
                if (weight[s]) lengths[s] = std::uint8_t(depthOf(s));
            return;
        }
        for (auto& w : weight)
            if (w) w = (w >> 1) | 1;
    }
}

// Canonical codes for the lengths, bit-reversed: deflate sends a code's first bit first and
// the bit sink fills bytes from their low end.
void canonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes) {
    int count[16] = {};
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    count[0] = 0;
    int next[16] = {};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int length = lengths[s];
        codes[s] = 0;
        if (!length) continue;
        unsigned code = unsigned(next[length]++), reversed = 0;
        for (int b = 0; b < length; ++b, code >>= 1)
            reversed = (reversed << 1) | (code & 1u);
        codes[s] = std::uint16_t(reversed);
    }
}

class BitSink {
public:
    std::string bytes;

    void put(std::uint32_t bits, int count) {
        buffer_ |= std::uint64_t(bits) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const auto word = std::uint32_t(buffer_);
            const char out[4] = {char(word), char(word >> 8), char(word >> 16), char(word >> 24)};
            bytes.append(out, 4);
            buffer_ >>= 32;
            filled_ -= 32;
        }
    }
    // Pads the last byte with zero bits.
    void align() {
        while (filled_ > 0) {
            bytes.push_back(char(buffer_));
            buffer_ >>= 8;
            filled_ -= 8;
        }
        buffer_ = 0;
        filled_ = 0;
    }

private:
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

// How many bytes from p on (at most limit) repeat the bytes distance before them.
std::size_t repeatLength(const std::uint8_t* p, std::size_t limit, std::size_t distance) {
    std::size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 8 <= limit; k += 8) {
            std::uint64_t here, before;
            std::memcpy(&here, p + k, 8);
            std::memcpy(&before, p + k - distance, 8);
            if (here != before) return k + std::size_t(std::countr_zero(here ^ before) / 8);
        }
    }
    while (k < limit && p[k] == p[k - distance])
        ++k;
    return k;
}

// The zlib stream's checksum, kept as the coder goes: a run of one byte value is added in
// one step, which is most of a figure, and anything else through zlib's own function.
class Adler32 {
public:
    void add(const std::uint8_t* p, std::size_t n) {
        if (n == 0) return;
        const uLong sum = adler32_z(value(), p, n);
        a_ = sum & 0xffffu;
        s_ = sum >> 16;
    }
    // n bytes of the value b.
    void addRun(std::uint8_t b, std::size_t n) {
        // After n bytes b: a grows by n b, s by n a plus b (1 + 2 + ... + n).
        s_ = (s_ + n % Base * a_ + std::uint64_t(b) * (n * (n + 1) / 2 % Base)) % Base;
        a_ = (a_ + std::uint64_t(b) * n) % Base;
    }
    std::uint32_t value() const { return std::uint32_t(s_ << 16 | a_); }

private:
    static constexpr std::uint64_t Base = 65521;
    std::uint64_t a_ = 1, s_ = 0;
};

class Deflater {
public:
    BitSink sink;

    Deflater() { clearCounts(); }
    ~Deflater() {
        if (zlibStarted_) deflateEnd(&zlib_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Codes the n bytes at p; the lookback bytes before p are the stream's previous bytes.
    // Where repeats of the byte or pixel before are rare, as in the blended noise of a dense
    // activity map, the bytes go to zlib instead, whose hashing finds the short repeats at
    // other distances that this coder does not look for.
    bool feed(const std::uint8_t* p, std::size_t n, std::size_t lookback) {
        if (symbols_.size() >= BlockSymbols) writeBlock(false);
        const auto& lengths = lengthCodes();
        const std::size_t first = symbols_.size();
        const Adler32 before = checksum_;
        std::size_t literals = 0, unsummed = 0;
        for (std::size_t i = 0; i < n;) {
            const std::size_t limit = std::min(n - i, MaxMatch);
            std::size_t distance = 1;
            std::size_t length = lookback + i >= 1 ? repeatLength(p + i, limit, 1) : 0;
            if (length < limit && lookback + i >= 3) {
                const std::size_t pixel = repeatLength(p + i, limit, 3);
                if (pixel > length) {
                    length = pixel;
                    distance = 3;
                }
            }
            if (length >= MinMatch) {
                symbols_.push_back(0x80000000u | std::uint32_t(length << 16) |
                                   std::uint32_t(distance));
                ++literalCounts_[lengths[length].symbol];
                ++distanceCounts_[distanceSymbol(distance)];
                // The literals since the last match, then the match.
                checksum_.add(p + unsummed, i - unsummed);
                if (distance == 1)
                    checksum_.addRun(p[i - 1], length);
                else
                    checksum_.add(p + i, length);
                i += length;
                unsummed = i;
            } else {
                symbols_.push_back(p[i]);
                ++literalCounts_[p[i]];
                ++literals;
                ++i;
            }
        }
        checksum_.add(p + unsummed, n - unsummed);
        if (literals * LiteralShare <= n) return true;
        checksum_ = before;
        checksum_.add(p, n);
        for (std::size_t k = first; k < symbols_.size(); ++k) {
            const std::uint32_t s = symbols_[k];
            if (s & 0x80000000u) {
                --literalCounts_[lengths[(s >> 16) & 0x1ffu].symbol];
                --distanceCounts_[distanceSymbol(s & 0xffu)];
            } else {
                --literalCounts_[s];
            }
        }
        symbols_.resize(first);
        return deflateWithZlib(p, n);
    }

    // The zlib stream's Adler-32 of every byte fed so far.
    std::uint32_t checksum() { return checksum_.value(); }

    void finish() {
        writeBlock(true);
        sink.align();
    }

private:
    Adler32 checksum_;
    z_stream zlib_{};
    bool zlibStarted_ = false;
    std::vector<std::uint32_t> symbols_;
    std::uint32_t literalCounts_[LiteralCodes];
    std::uint32_t distanceCounts_[DistanceCodes];

    // zlib's raw blocks start on a byte boundary and end on one (a sync flush). It starts
    // afresh each time, so none of its matches reach back into bytes it did not see.
    bool deflateWithZlib(const std::uint8_t* p, std::size_t n) {
        if (!symbols_.empty()) writeBlock(false);
        // An empty stored block: three header bits, the rest of the byte, then its length.
        sink.put(0, 3);
        sink.align();
        sink.bytes.append("\x00\x00\xff\xff", 4);
        if (!zlibStarted_) {
            if (deflateInit2(&zlib_, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return false;
            zlibStarted_ = true;
        } else if (deflateReset(&zlib_) != Z_OK) {
            return false;
        }
        zlib_.next_in = const_cast<Bytef*>(p);
        zlib_.avail_in = uInt(n);
        do {
            const std::size_t old = sink.bytes.size();
            const std::size_t room = deflateBound(&zlib_, uLong(n)) + 64;
            sink.bytes.resize(old + room);
            zlib_.next_out = reinterpret_cast<Bytef*>(sink.bytes.data() + old);
            zlib_.avail_out = uInt(room);
            const int result = deflate(&zlib_, Z_SYNC_FLUSH);
            sink.bytes.resize(old + room - zlib_.avail_out);
            if (result != Z_OK && result != Z_BUF_ERROR) return false;
        } while (zlib_.avail_out == 0);
        return zlib_.avail_in == 0;
    }

    void clearCounts() {
        std::fill(std::begin(literalCounts_), std::end(literalCounts_), 0u);
        std::fill(std::begin(distanceCounts_), std::end(distanceCounts_), 0u);
        literalCounts_[EndOfBlock] = 1;
    }

    // One block with its own (dynamic) Huffman codes.
    void writeBlock(bool last) {
        std::uint8_t literalLengths[LiteralCodes], distanceLengths[DistanceCodes];
        std::uint16_t literalCodes[LiteralCodes], distanceCodes[DistanceCodes];
        codeLengths(literalCounts_, LiteralCodes, 15, literalLengths);
        codeLengths(distanceCounts_, DistanceCodes, 15, distanceLengths);
        canonicalCodes(literalLengths, LiteralCodes, literalCodes);
        canonicalCodes(distanceLengths, DistanceCodes, distanceCodes);
        int literals = LiteralCodes, distances = DistanceCodes;
        while (literals > 257 && !literalLengths[literals - 1])
            --literals;
        while (distances > 1 && !distanceLengths[distances - 1])
            --distances;

        // The two tables' lengths, run-length coded with symbols 16 (repeat the last length
        // 3-6 times), 17 (3-10 zeros) and 18 (11-138 zeros).
        std::vector<std::uint8_t> all(literalLengths, literalLengths + literals);
        all.insert(all.end(), distanceLengths, distanceLengths + distances);
        std::vector<std::pair<std::uint8_t, std::uint8_t>> runs; // symbol, extra value
        std::uint32_t runCounts[CodeLengthCodes] = {};
        const auto addRun = [&](int symbol, int extra) {
            runs.emplace_back(std::uint8_t(symbol), std::uint8_t(extra));
            ++runCounts[symbol];
        };
        for (std::size_t k = 0; k < all.size();) {
            const std::uint8_t value = all[k];
            std::size_t run = 1;
            while (k + run < all.size() && all[k + run] == value)
                ++run;
            k += run;
            if (value == 0) {
                for (; run >= 11; run -= std::min<std::size_t>(run, 138))
                    addRun(18, int(std::min<std::size_t>(run, 138) - 11));
                if (run >= 3) {
                    addRun(17, int(run - 3));
                    run = 0;
                }
            } else {
                addRun(value, 0);
                --run;
                for (; run >= 3; run -= std::min<std::size_t>(run, 6))
                    addRun(16, int(std::min<std::size_t>(run, 6) - 3));
            }
            for (; run > 0; --run)
                addRun(value, 0);
        }
        std::uint8_t runLengths[CodeLengthCodes];
        std::uint16_t runCodes[CodeLengthCodes];
        codeLengths(runCounts, CodeLengthCodes, 7, runLengths);
        canonicalCodes(runLengths, CodeLengthCodes, runCodes);
        static constexpr int order[CodeLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
        int sent = CodeLengthCodes;
        while (sent > 4 && !runLengths[order[sent - 1]])
            --sent;

        sink.put(last ? 1 : 0, 1);
        sink.put(2, 2);
        sink.put(std::uint32_t(literals - 257), 5);
        sink.put(std::uint32_t(distances - 1), 5);
        sink.put(std::uint32_t(sent - 4), 4);
        for (int k = 0; k < sent; ++k)
            sink.put(runLengths[order[k]], 3);
        for (const auto& [symbol, extra] : runs) {
            sink.put(runCodes[symbol], runLengths[symbol]);
            if (symbol == 16) sink.put(extra, 2);
            if (symbol == 17) sink.put(extra, 3);
            if (symbol == 18) sink.put(extra, 7);
        }

        const auto& lengths = lengthCodes();
        for (const std::uint32_t s : symbols_) {
            if (s & 0x80000000u) {
                const std::size_t length = (s >> 16) & 0x1ffu;
                const LengthCode& code = lengths[length];
                sink.put(literalCodes[code.symbol], literalLengths[code.symbol]);
                if (code.extraBits) sink.put(code.extra, code.extraBits);
                const int d = distanceSymbol(s & 0xffu);
                sink.put(distanceCodes[d], distanceLengths[d]);
            } else {
                sink.put(literalCodes[s], literalLengths[s]);
            }
        }
        sink.put(literalCodes[EndOfBlock], literalLengths[EndOfBlock]);
        symbols_.clear();
        clearCounts();
    }
};

void appendBigEndian(std::string& out, std::uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// A chunk's length, type, data and CRC (of type and data), the data written as it is.
bool writeChunk(QIODevice& out, const char* type, const char* data, std::size_t size) {
    std::string head;
    appendBigEndian(head, std::uint32_t(size));
    head.append(type, 4);
    uLong crc = crc32_z(0, nullptr, 0);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data), size);
    std::string tail;
    appendBigEndian(tail, std::uint32_t(crc));
    return out.write(head.data(), qint64(head.size())) == qint64(head.size()) &&
           out.write(data, qint64(size)) == qint64(size) &&
           out.write(tail.data(), qint64(tail.size())) == qint64(tail.size());
}

} // namespace

bool PngWriter::write(const QImage& image, std::uint32_t dotsPerMetre, QIODevice& out) {
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    if (out.write("\x89PNG\r\n\x1a\n", 8) != 8) return false;

    std::string header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    // 8 bits, RGB, deflate, adaptive filters, no interlace.
    header.append("\x08\x02\x00\x00\x00", 5);
    if (!writeChunk(out, "IHDR", header.data(), header.size())) return false;
    std::string physical;
    appendBigEndian(physical, dotsPerMetre);
    appendBigEndian(physical, dotsPerMetre);
    physical.push_back('\x01'); // per metre
    if (!writeChunk(out, "pHYs", physical.data(), physical.size())) return false;

    Deflater deflater;
    deflater.sink.bytes.append("\x78\x01", 2); // zlib: deflate, 32 KiB window, fastest
    const std::size_t rowBytes = 1 + 3 * std::size_t(width);
    const int rowsPerBatch = std::max(1, int((std::size_t(1) << 16) / rowBytes));
    // The batch's rows follow the last bytes of the one before, which its first matches read.
    constexpr std::size_t History = 8;
    std::vector<std::uint8_t> buffer(History + rowBytes * std::size_t(rowsPerBatch));
    std::size_t lookback = 0;
    for (int top = 0; top < height; top += rowsPerBatch) {
        std::uint8_t* q = buffer.data() + History;
        const int bottom = std::min(height, top + rowsPerBatch);
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            *q++ = 2; // Up: each byte less the one above it
            if (y == 0) {
                for (int x = 0; x < width; ++x, q += 3) {
                    const QRgb c = row[x];
                    q[0] = std::uint8_t(c >> 16);
                    q[1] = std::uint8_t(c >> 8);
                    q[2] = std::uint8_t(c);
                }
            } else {
                const auto* above = reinterpret_cast<const QRgb*>(image.constScanLine(y - 1));
                // Most of a figure is the same as the row above it: those pixels, found two
                // at a time, filter to zeros.
                for (int x = 0; x < width;) {
                    int same = x;
                    while (same + 2 <= width && std::memcmp(row + same, above + same, 8) == 0)
                        same += 2;
                    while (same < width && row[same] == above[same])
                        ++same;
                    if (same > x) {
                        std::memset(q, 0, 3 * std::size_t(same - x));
                        q += 3 * std::size_t(same - x);
                        x = same;
                        continue;
                    }
                    const QRgb c = row[x], a = above[x];
                    q[0] = std::uint8_t((c >> 16) - (a >> 16));
                    q[1] = std::uint8_t((c >> 8) - (a >> 8));
                    q[2] = std::uint8_t(c - a);
                    q += 3;
                    ++x;
                }
            }
        }
        const std::size_t n = std::size_t(q - (buffer.data() + History));
        if (!deflater.feed(buffer.data() + History, n, lookback)) return false;
        const std::size_t kept = std::min(History, lookback + n);
        std::memmove(buffer.data() + History - kept, buffer.data() + History + n - kept, kept);
        lookback = kept;
        if (deflater.sink.bytes.size() >= IdatBytes) {
            if (!writeChunk(out, "IDAT", deflater.sink.bytes.data(), deflater.sink.bytes.size()))
                return false;
            deflater.sink.bytes.clear();
        }
    }
    deflater.finish();
    appendBigEndian(deflater.sink.bytes, deflater.checksum());
    return writeChunk(out, "IDAT", deflater.sink.bytes.data(), deflater.sink.bytes.size()) &&
           writeChunk(out, "IEND", "", 0);
}

} // namespace qvrt
