#pragma once

#include "ImportOutcome.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// NumPy's .npy arrays, as spike sorters save spike times and clusters: the magic "\x93NUMPY",
// a version (1.0, 2.0 or 3.0), the header's length (2 bytes in version 1, 4 after), and the
// header, a Python dict literal with 'descr' (the type: byte order '<', '>', '|' or '=', kind
// and size, e.g. '<i8'), 'fortran_order' and 'shape'; then the values, row by row.
//
// Only what a list of numbers can be is read: signed and unsigned integers of 1, 2, 4 and 8
// bytes and floats of 4 and 8 bytes, in either byte order, of a shape with at most one
// dimension above 1 (N, (N,1), (1,N), in C or Fortran order alike). Strings, Python objects,
// records, other shapes and data shorter than the header says are refused.
struct NpyHeader {
    enum class Kind { Signed, Unsigned, Float };
    Kind kind = Kind::Signed;
    unsigned itemSize = 0;
    bool bigEndian = false;
    bool fortranOrder = false;
    std::vector<std::uint64_t> shape;
    std::uint64_t count = 0;      // values in the array
    std::uint64_t dataOffset = 0; // where the values start in the file
    std::string descr;            // as the header writes it
};

// Reads the header from the start of an .npy file; the reason it cannot be read otherwise.
std::optional<std::string> ParseNpyHeader(std::string_view bytes, NpyHeader& header);

// An .npy file read value after value, a block at a time, so that a large array never has to
// be in memory twice (the file's bytes and the numbers made of them).
class NpyReader {
public:
    NpyReader() = default;
    ~NpyReader();
    NpyReader(const NpyReader&) = delete;
    NpyReader& operator=(const NpyReader&) = delete;

    // Opens the file and reads its header; the error names the file and, for a header that is
    // not understood, quotes it.
    std::optional<ImportError> open(const std::string& path);
    const NpyHeader& header() const { return header_; }
    const std::string& path() const { return path_; }

    // The next n values, converted. Whole numbers only for int64_t (floats are refused at
    // once, unsigned values above its range when met); any kind for double. The error names
    // the file and the value's index.
    std::optional<ImportError> read(std::int64_t* out, std::size_t n);
    std::optional<ImportError> read(double* out, std::size_t n);
    // Back to the first value.
    std::optional<ImportError> rewind();

private:
    template <typename T> std::optional<ImportError> readAs(T* out, std::size_t n);

    std::string path_;
    std::FILE* file_ = nullptr;
    NpyHeader header_;
    std::uint64_t next_ = 0; // index of the next value
    std::vector<unsigned char> block_;
};

// The bytes of a version 1.0 .npy file of one dimension holding count values as this machine
// holds them; type is the kind and size without the byte order ("u8", "i4", "f8"), which is
// this machine's.
std::string NpyFileBytes(std::string_view type, const void* values, std::uint64_t count,
                         unsigned itemSize);

} // namespace quorvex
