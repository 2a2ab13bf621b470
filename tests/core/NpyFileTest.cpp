// .npy files as numpy and the sorters write them, built here byte by byte so that the reader is
// held to the format rather than to our own writer.
#include "NpyFile.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

// The file: magic, version, header length (2 bytes in version 1, 4 after), the dict padded
// with blanks and a line feed to a multiple of 64 bytes, then the data.
std::string Npy(const std::string& dict, const std::string& data, int major = 1) {
    // Version 1 stores the header length in 2 bytes and versions 2 and 3 in 4, so the preamble
    // before the dict is 10 or 12 bytes long.
    const std::size_t lengthBytes = major == 1 ? 2 : 4;
    std::string header = dict;
    // Pads until magic, version, length field, dict and the closing line feed together end on a
    // multiple of 64: a 70-byte dict in version 1 gives 6 + 2 + 2 + 70 + 1 = 81, so 47 blanks
    // bring the total to 128.
    while ((6 + 2 + lengthBytes + header.size() + 1) % 64 != 0)
        header += ' ';
    header += '\n';
    // After the magic come the major version, a minor version of 0, and then the header length.
    std::string out = "\x93NUMPY";
    out += static_cast<char>(major);
    out += '\0';
    // Writes header.size(), which already counts the padding and the line feed, least significant
    // byte first: a 118-byte header in version 1 becomes the bytes 118 and 0.
    for (std::size_t i = 0; i < lengthBytes; ++i)
        out += static_cast<char>((header.size() >> (8 * i)) & 0xFF);
    // The data follows the header at once, so the data starts at the padded multiple of 64.
    return out + header + data;
}

// Spells the dict as numpy writes it: keys in the order descr, fortran_order, shape, and a
// trailing comma before the brace. The shape is passed as Python tuple text, such as "(3,)".
std::string Dict(const std::string& descr, const std::string& shape, bool fortran = false) {
    std::string dict = "{'descr': '";
    dict += descr;
    dict += "', 'fortran_order': ";
    dict += fortran ? "True" : "False";
    dict += ", 'shape': ";
    dict += shape;
    dict += ", }";
    return dict;
}

// Values in the byte order asked for, whatever this machine's.
template <typename T> std::string Bytes(const std::vector<T>& values, bool bigEndian) {
    std::string out;
    for (T v : values) {
        unsigned char raw[sizeof(T)];
        // Copies the value's bytes out so they can be reordered one at a time.
        std::memcpy(raw, &v, sizeof(T));
        // Swaps only when the requested order differs from this machine's. On a little-endian
        // machine the int16 300 is held as 2C 01, and for big-endian it is written 01 2C.
        const bool swap = bigEndian != (std::endian::native == std::endian::big);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out += static_cast<char>(raw[swap ? sizeof(T) - 1 - i : i]);
    }
    return out;
}

// Every test writes its file under the name a.npy in a scratch directory and opens the path that
// Write returns.
class NpyRead : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) { return dir.Write("a.npy", bytes); }
    ScratchDirectory dir;
};

TEST_F(NpyRead, ReadsEveryNumberTypeInBothByteOrders) {
    struct Case {
        const char* descr;
        std::string data;
        std::vector<double> values;
    };
    // Each value tests a limit of its type. 300 needs both bytes of an int16, 4000000000 lies
    // beyond the signed 32-bit range, 2^40 needs more than 32 bits, -128 and 127 bound int8 and
    // 255 bounds uint8. The floats are exact in binary, so equality on doubles holds.
    const std::vector<Case> cases = {
        {"<i2", Bytes<std::int16_t>({-3, 7, 300}, false), {-3, 7, 300}},
        {">i2", Bytes<std::int16_t>({-3, 7, 300}, true), {-3, 7, 300}},
        {"<u4", Bytes<std::uint32_t>({0, 4000000000u}, false), {0, 4000000000.0}},
        {">u4", Bytes<std::uint32_t>({0, 4000000000u}, true), {0, 4000000000.0}},
        {"<i8", Bytes<std::int64_t>({-(std::int64_t(1) << 40), 5}, false), {-1099511627776.0, 5}},
        {">i8", Bytes<std::int64_t>({-(std::int64_t(1) << 40), 5}, true), {-1099511627776.0, 5}},
        {"<u8", Bytes<std::uint64_t>({std::uint64_t(1) << 40}, false), {1099511627776.0}},
        {">u8", Bytes<std::uint64_t>({std::uint64_t(1) << 40}, true), {1099511627776.0}},
        {"|u1", Bytes<std::uint8_t>({255, 0}, false), {255, 0}},
        {"|i1", Bytes<std::int8_t>({-128, 127}, false), {-128, 127}},
        {"<f4", Bytes<float>({0.5f, -2.25f}, false), {0.5, -2.25}},
        {">f4", Bytes<float>({0.5f, -2.25f}, true), {0.5, -2.25}},
        {"<f8", Bytes<double>({1e-3, 12345.6789}, false), {1e-3, 12345.6789}},
        {">f8", Bytes<double>({1e-3, 12345.6789}, true), {1e-3, 12345.6789}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descr);
        const std::string path =
            Write(Npy(Dict(c.descr, "(" + std::to_string(c.values.size()) + ",)"), c.data));
        NpyReader reader;
        // open and read return an error that is empty on success, so ASSERT_FALSE means the call
        // worked.
        ASSERT_FALSE(reader.open(path));
        EXPECT_EQ(reader.header().count, c.values.size());
        std::vector<double> got(c.values.size());
        ASSERT_FALSE(reader.read(got.data(), got.size()));
        EXPECT_EQ(got, c.values);
        // Floats are skipped here because reading them as whole numbers is refused, and that
        // refusal is tested below.
        if (c.descr[1] == 'f') continue;
        // Whole numbers read as whole numbers too, after a rewind.
        ASSERT_FALSE(reader.rewind());
        std::vector<std::int64_t> whole(c.values.size());
        ASSERT_FALSE(reader.read(whole.data(), whole.size()));
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(static_cast<double>(whole[i]), c.values[i]);
    }
}

TEST_F(NpyRead, AcceptsEveryVersionAndEveryShapeOfOneList) {
    struct Case {
        const char* name;
        std::string file;
        std::uint64_t count;
    };
    const std::string three = Bytes<std::int32_t>({1, 2, 3}, false);
    // Versions 2 and 3 differ from version 1 here only by the 4-byte length field. The shapes
    // (3,), (3, 1) and (1, 3) each hold one list of three, so Fortran order leaves their layout
    // unchanged. A scalar shape () counts one value and (0,) counts none.
    const std::vector<Case> cases = {
        {"version 2", Npy(Dict("<i4", "(3,)"), three, 2), 3},
        {"version 3", Npy(Dict("<i4", "(3,)"), three, 3), 3},
        {"a column", Npy(Dict("<i4", "(3, 1)"), three), 3},
        {"a row in Fortran order", Npy(Dict("<i4", "(1, 3)", true), three), 3},
        {"a column in Fortran order", Npy(Dict("<i4", "(3, 1)", true), three), 3},
        {"keys in another order, no trailing comma",
         Npy("{'shape': (3,), 'fortran_order': False, 'descr': '<i4'}", three), 3},
        {"Python 2 long dimensions", Npy(Dict("<i4", "(3L,)"), three), 3},
        {"a scalar is one value", Npy(Dict("<i4", "()"), Bytes<std::int32_t>({1}, false)), 1},
        {"an empty list", Npy(Dict("<i4", "(0,)"), ""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NpyReader reader;
        const auto err = reader.open(Write(c.file));
        // The text after << is built only when the assertion fails, so describe() is called only
        // on an error that is set.
        ASSERT_FALSE(err) << err->describe();
        EXPECT_EQ(reader.header().count, c.count);
        // For the empty list got has size 0, and a read of zero values must still succeed.
        std::vector<double> got(c.count);
        ASSERT_FALSE(reader.read(got.data(), got.size()));
        // Only the three-value cases hold 1, 2, 3; the scalar holds a single 1 and the empty list
        // holds nothing.
        if (c.count == 3) {
            EXPECT_EQ(got, (std::vector<double>{1, 2, 3}));
        }
    }
}

TEST_F(NpyRead, RefusesWhatIsNoListOfNumbersNamingTheFile) {
    struct Case {
        const char* name;
        std::string file;
        const char* says;
    };
    // Four int32 values, 16 bytes, serve as data wherever the data is not what is tested.
    const std::string four = Bytes<std::int32_t>({1, 2, 3, 4}, false);
    // Each says is a part of the message that must appear. For data cut short, 5 values of 4 bytes
    // need 20 bytes against the 16 present. For a header cut short, 30 bytes keep the 10-byte
    // preamble and 20 bytes of a header whose length field promises more. Version 4 gets the
    // 4-byte length field, so only its number is wrong.
    const std::vector<Case> cases = {
        {"strings", Npy(Dict("<U5", "(2,)"), std::string(40, 'a')), "holds strings ('<U5')"},
        {"bytes", Npy(Dict("|S3", "(2,)"), "abcdef"), "holds strings ('|S3')"},
        {"objects", Npy(Dict("|O", "(2,)"), std::string(16, '\0')), "Python objects"},
        {"records", Npy("{'descr': [('a', '<i4')], 'fortran_order': False, 'shape': (1,), }", four),
         "records"},
        {"a Fortran-ordered table", Npy(Dict("<i4", "(2, 2)", true), four),
         "a Fortran-ordered array of shape (2, 2), not a list of values"},
        {"a table", Npy(Dict("<i4", "(2, 2)"), four), "array of shape (2, 2), not a list"},
        {"complex numbers", Npy(Dict("<c16", "(1,)"), std::string(16, '\0')), "'<c16'"},
        {"half floats", Npy(Dict("<f2", "(2,)"), four), "'<f2'"},
        {"no byte order", Npy(Dict("i4", "(1,)"), four), "no byte order"},
        {"no magic", "PK\x03\x04 a zip file, as np.savez writes", "not a NumPy .npy file"},
        {"an unknown version", Npy(Dict("<i4", "(1,)"), four, 4), "version 4.0"},
        {"a header cut short", Npy(Dict("<i4", "(1,)"), "").substr(0, 30), "ends within its header"},
        {"data cut short", Npy(Dict("<i4", "(5,)"), four),
         "truncated: the header gives 5 values of 4 bytes (20 bytes of data), the file holds 16"},
        {"a key numpy never writes", Npy("{'descr': '<i4', 'fortran_order': False, 'shape': (1,), 'x': 1}", four),
         "'x'"},
        {"a key missing", Npy("{'descr': '<i4', 'shape': (1,)}", four), "lacks"},
        {"fortran_order not a boolean", Npy("{'descr': '<i4', 'fortran_order': 0, 'shape': (1,)}", four),
         "neither True nor False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.file);
        NpyReader reader;
        const auto err = reader.open(path);
        ASSERT_TRUE(err);
        // The error carries the path it was opened with, so its message can name the file.
        EXPECT_EQ(err->file, path);
        EXPECT_NE(err->describe().find(c.says), std::string::npos) << err->describe();
    }
}

TEST_F(NpyRead, WholeNumbersRefuseFloatsAndValuesBeyondTheirRange) {
    {
        NpyReader reader;
        // Opening a float file succeeds; the refusal comes only when its values are asked for as
        // int64.
        ASSERT_FALSE(reader.open(Write(Npy(Dict("<f8", "(1,)"), Bytes<double>({2.0}, false)))));
        std::int64_t v = 0;
        const auto err = reader.read(&v, 1);
        ASSERT_TRUE(err);
        EXPECT_NE(err->message.find("floats"), std::string::npos) << err->message;
    }
    {
        NpyReader reader;
        // 2^64 - 1 does not fit in int64. The first value, 7, fits, so the message names value 1,
        // counting from zero.
        const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
        ASSERT_FALSE(reader.open(Write(Npy(Dict("<u8", "(2,)"), Bytes<std::uint64_t>({7, huge}, false)))));
        std::int64_t v[2] = {};
        const auto err = reader.read(v, 2);
        ASSERT_TRUE(err);
        EXPECT_NE(err->message.find("value 1 (18446744073709551615) is too large"), std::string::npos)
            << err->message;
    }
}

// The writer the sorter folder export uses, read back: a header numpy itself would accept
// (values on a multiple of 64 bytes) and the values unchanged.
TEST_F(NpyRead, WrittenFilesReadBack) {
    // 2^50 checks that the upper bytes of each 8-byte value survive the round trip.
    const std::vector<std::uint64_t> samples = {0, 15, std::uint64_t(1) << 50};
    const std::string bytes = NpyFileBytes("u8", samples.data(), samples.size(), 8);
    NpyHeader h;
    // Parses the header straight from the bytes in memory and fills h, including where the data
    // begins.
    ASSERT_FALSE(ParseNpyHeader(bytes, h));
    EXPECT_EQ(h.dataOffset % 64, 0u);
    // Three values of 8 bytes make exactly 24 bytes after the header.
    EXPECT_EQ(bytes.size(), h.dataOffset + 24);
    NpyReader reader;
    ASSERT_FALSE(reader.open(Write(bytes)));
    std::vector<std::int64_t> got(3);
    // Reading the u8 values into int64 succeeds because all three are below 2^63.
    ASSERT_FALSE(reader.read(got.data(), 3));
    EXPECT_EQ(got, (std::vector<std::int64_t>{0, 15, std::int64_t(1) << 50}));
}

} // namespace
} // namespace quorvex
