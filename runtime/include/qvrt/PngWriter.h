#pragma once

#include <cstdint>

class QImage;
class QIODevice;

namespace qvrt {

// Writes a figure's picture as an 8-bit RGB PNG, fast.
//
// A figure is mostly large areas of one colour and lines that run on from row to row. Every
// row is taken with PNG's Up filter, which turns both into runs of zero bytes, and the runs are
// packed by a deflate coder of our own that looks for nothing but repeats of the byte or the
// pixel just before: a run of a repeated byte or 3-byte pixel becomes one match, anything else
// a literal, each block with Huffman codes made for it. On the pages of curves zlib's fastest
// level spent most of its time hashing those runs; this coder passes over them a word at a
// time. Stretches of rows where such repeats are rare (the blended noise of a dense map) go to
// zlib, whose hashing finds the short repeats further back. The pixels are PNG's own, so any
// reader gives back exactly the picture.
class PngWriter {
public:
    // image must be Format_RGB32 (its unused byte is not written). The pHYs chunk says
    // dotsPerMetre on both axes. False when out refuses a write.
    static bool write(const QImage& image, std::uint32_t dotsPerMetre, QIODevice& out);
};

} // namespace qvrt
