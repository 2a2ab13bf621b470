/*
 * Tests the writers and readers of the result exchange files. These are the matrix file with one
 * fixed-width line per bin, the dimension file with a size line followed by one unit code per
 * line, and the tab-separated class table. Each test works in a fresh directory that mkdtemp makes
 * in SetUp and TearDown removes. The readers return their data together with an optional
 * ResultFileError holding the file, the line and a message. The tests check what stays read before
 * a fault, which bytes are refused, and that sizes announced in a file are checked against its
 * length before anything is allocated.
 */
#include "exchange/ResultFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace quorvex;

namespace {

class ResultFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvex-results-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so afterwards pattern holds the new
        // directory's name; a null return means no directory was made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Returns the full path so a call can be passed straight to a reader; binary mode keeps "\r\n"
    // and NUL bytes exactly as given.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
        return path(name);
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator stop the line from parsing as a function
        // declaration.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir_;
};

// Three units, two bins, column-major: one unit's curve after the other.
const std::vector<double> kThreeUnitsTwoBins{1.5, 0.0, 12.25, 3.14159, 100.0, 0.00004};

} // namespace

TEST_F(ResultFilesTest, MatrixFileHasOneLinePerBinInSevenFourFixed) {
    std::string error;
    // Two bins of three units: each line holds one bin across the units, each value printed 7 wide
    // with 4 decimals. 100.0000 overflows the width, and 0.00004 rounds to 0.0000.
    ASSERT_TRUE(WriteResultMatrixFile(path("psthm.data"), kThreeUnitsTwoBins, 2, 3, &error))
        << error;
    EXPECT_EQ(read(path("psthm.data")), " 1.5000 12.2500 100.0000\n"
                                        " 0.0000  3.1416  0.0000\n");
}

TEST_F(ResultFilesTest, DimensionFileGivesRowsPlusOneColumnsAndCodes) {
    std::string error;
    const std::vector<int> codes{23, 7, 40};
    // The size line is "3 3": the bin count plus one (2 + 1), then the number of codes.
    ASSERT_TRUE(WriteDimensionFile(path("param.data"), 2, codes, &error)) << error;
    EXPECT_EQ(read(path("param.data")), "3 3\n23\n7\n40\n");
}

TEST_F(ResultFilesTest, ClassTableRunsAsDeepAsTheLargestClass) {
    // Classes of 2, 0 and 1 members; pairs labels 4.3 (code 23) and 2.0, multicolumn-like 17.
    const std::vector<int> clusters{1, 3, 1};
    const std::vector<double> labels{4.3, 2.0, 17.0};
    std::string error;
    // Units 0 and 2 are in class 1 and unit 1 is in class 3, so class 1 holds 4.3 and 17.0 and the
    // table is two lines deep. Class 2 has no members and its cells are padded with 0.0; labels
    // are printed 4 wide with one decimal.
    ASSERT_TRUE(WriteClassFile(path("psthist.txt"), "PSTH classes", 3, clusters, labels, &error))
        << error;
    EXPECT_EQ(read(path("psthist.txt")), "PSTH classes\n"
                                         "1\t2\t3\n"
                                         "\n"
                                         " 4.3\t 0.0\t 2.0\n"
                                         "17.0\t 0.0\t 0.0\n");
}

TEST_F(ResultFilesTest, OneClassLeavesTheHeaderLineEmpty) {
    const std::vector<int> clusters{1, 1};
    const std::vector<double> labels{1.1, 12.4};
    std::string error;
    ASSERT_TRUE(WriteClassFile(path("c.txt"), "PSTH classes", 1, clusters, labels, &error));
    // The output is title, empty header line, blank line, then one label per line.
    EXPECT_EQ(read(path("c.txt")), "PSTH classes\n\n\n 1.1\n12.4\n");
}

TEST_F(ResultFilesTest, WritersRefuseWhatTheyCannotLayOut) {
    std::string error;
    const std::vector<int> clusters{1, 4};
    const std::vector<double> labels{1.0, 2.0};
    // Class 4 lies outside the three classes asked for, and the error names it.
    EXPECT_FALSE(WriteClassFile(path("c.txt"), "PSTH classes", 3, clusters, labels, &error));
    EXPECT_NE(error.find("class 4"), std::string::npos) << error;
    error.clear();
    // 3 bins by 3 units need nine values but only six are given; the error names the file.
    EXPECT_FALSE(WriteResultMatrixFile(path("m.data"), kThreeUnitsTwoBins, 3, 3, &error));
    EXPECT_NE(error.find("m.data"), std::string::npos) << error;
    error.clear();
    // The directory does not exist, so the file cannot be opened and the error names it.
    EXPECT_FALSE(WriteDimensionFile(path("no/such/dir/param.data"), 1, {}, &error));
    EXPECT_NE(error.find("param.data"), std::string::npos) << error;
}

TEST_F(ResultFilesTest, WrittenFilesReadBackWithTheExtraZeroRow) {
    std::string error;
    const std::vector<int> codes{23, 7, 40};
    ASSERT_TRUE(WriteDimensionFile(path("param.data"), 2, codes, &error));
    ASSERT_TRUE(WriteResultMatrixFile(path("psthm.data"), kThreeUnitsTwoBins, 2, 3, &error));

    const DimensionFileRead dims = ReadDimensionFile(path("param.data"));
    ASSERT_TRUE(dims.ok()) << dims.error->describe();
    EXPECT_EQ(dims.data.rows1, 3);
    EXPECT_EQ(dims.data.columns, 3);
    EXPECT_EQ(dims.data.codes, codes);

    // The final line end makes the reader take a third row, which R1 = 3 has room for.
    const ResultMatrixRead m = ReadResultMatrixFile(path("psthm.data"), 3, 3);
    ASSERT_TRUE(m.ok()) << m.error->describe();
    EXPECT_EQ(m.data.rowsRead, 3);
    EXPECT_EQ(m.data.values,
              (std::vector<double>{1.5, 12.25, 100.0, 0.0, 3.1416, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(m.data.at(2, 2), 3.1416);
}

TEST_F(ResultFilesTest, MatrixReaderTakesRowsWhileTheFileHasNotEnded) {
    struct Case {
        const char* what;
        std::string text;
        int rows1;
        bool ok;
        int rowsRead;
        std::vector<double> values;
    };
    // Rows fill across line breaks. A row is read while the file has not ended, and a row that is
    // short or missing at the end is zero-filled. A final line end after the last allowed row
    // makes the reader want one more row, which fails: with rows1 = 2, "1 2\n3 4\n" reads two rows
    // and is refused.
    const Case cases[] = {
        {"no final line end", "1 2\n3 4", 3, true, 2, {1, 2, 3, 4, 0, 0}},
        {"line breaks inside a row", "1\n2 3\r\n4\r\n", 3, true, 3, {1, 2, 3, 4, 0, 0}},
        {"short last row reads zeros", "1 2\n3", 2, true, 2, {1, 2, 3, 0}},
        {"final line end needs the extra row", "1 2\n3 4\n", 2, false, 2, {1, 2, 3, 4}},
        {"exponent and signs", "-1.5e1 +2\n.5 -0\n", 3, true, 3, {-15, 2, 0.5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file.
        const ResultMatrixRead m = ReadResultMatrixFile(write("m.data", c.text), c.rows1, 2);
        EXPECT_EQ(m.ok(), c.ok) << c.what;
        EXPECT_EQ(m.data.rowsRead, c.rowsRead) << c.what;
        EXPECT_EQ(m.data.values, c.values) << c.what;
    }
}

TEST_F(ResultFilesTest, ReadErrorsNameTheFileAndTheTrouble) {
    const ResultMatrixRead comma = ReadResultMatrixFile(write("m.data", "1.5 2\n3,5 4\n"), 3, 2);
    ASSERT_FALSE(comma.ok());
    EXPECT_EQ(comma.error->file, path("m.data"));
    EXPECT_EQ(comma.error->line, 2);
    EXPECT_NE(comma.error->message.find("3,5"), std::string::npos);
    // What was read before the fault stays.
    EXPECT_EQ(comma.data.values[0], 1.5);

    // A word such as "nan" is refused as a value.
    const ResultMatrixRead word = ReadResultMatrixFile(write("w.data", "1 nan\n"), 2, 2);
    EXPECT_FALSE(word.ok());

    const DimensionFileRead missing = ReadDimensionFile(path("absent.data"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error->message, "File not found");
    EXPECT_NE(missing.error->describe().find("absent.data"), std::string::npos);

    // Codes must be integers, so "2.5" is refused.
    const DimensionFileRead real = ReadDimensionFile(write("param.data", "3 2\n2.5\n"));
    EXPECT_FALSE(real.ok());
}

TEST_F(ResultFilesTest, DimensionReaderTakesOneCodePerLineUntilTheEnd) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::vector<int> codes;
        int codesRead;
    };
    // Text after the numbers on a line is skipped. Missing codes are zero and codesRead counts
    // only those found. A blank last line reads as one more code 0 while there is room for it and
    // is an error once all codes are read, as are extra codes.
    const Case cases[] = {
        {"LF", "3 2\n23\n7\n", true, {23, 7}, 2},
        {"CR LF and trailing text", "3 2 extra\r\n23 x\r\n7\r\n", true, {23, 7}, 2},
        {"no final line end", "3 2\n23\n7", true, {23, 7}, 2},
        {"fewer codes than columns", "3 3\n23\n", true, {23, 0, 0}, 1},
        {"blank line at the end reads one more code 0", "3 3\n23\n7\n\n", true, {23, 7, 0}, 3},
        {"blank line at the end after all codes", "3 2\n23\n7\n\n", false, {23, 7}, 2},
        {"more codes than columns", "3 1\n23\n7\n", false, {23}, 1},
    };
    for (const Case& c : cases) {
        const DimensionFileRead d = ReadDimensionFile(write("param.data", c.text));
        EXPECT_EQ(d.ok(), c.ok) << c.what;
        EXPECT_EQ(d.data.codes, c.codes) << c.what;
        EXPECT_EQ(d.data.codesRead, c.codesRead) << c.what;
    }
}

TEST_F(ResultFilesTest, ClassReaderBorrowsAcrossShortLines) {
    // The first table line lacks a value: it takes 3.0 from the next line and the rest of that
    // line is skipped.
    const std::string text = "PSTH classes\r\n1\t2\t3\r\n\r\n1.0\t2.0\r\n3.0\t4.0\t5.0\r\n"
                             "6.0\t7.0\t8.0\r\n";
    // With 3 classes the reader takes three values per table line; the title, the header and the
    // blank line come before the table.
    const ClassTableRead t = ReadClassFile(write("c.txt", text), 3);
    ASSERT_TRUE(t.ok()) << t.error->describe();
    EXPECT_EQ(t.data.lines, (std::vector<std::vector<double>>{{1.0, 2.0, 3.0}, {6.0, 7.0, 8.0}}));
}

TEST_F(ResultFilesTest, WrittenClassFileReadsBackLineByLine) {
    const std::vector<int> clusters{2, 1, 2, 2};
    const std::vector<double> labels{4.3, 0.1, 4.0, 12.4};
    std::string error;
    ASSERT_TRUE(WriteClassFile(path("c.txt"), "PSTH classes", 2, clusters, labels, &error));
    const ClassTableRead t = ReadClassFile(path("c.txt"), 2);
    ASSERT_TRUE(t.ok()) << t.error->describe();
    // Written with 2 classes: class 1 holds 0.1 and class 2 holds 4.3, 4.0 and 12.4. The 0.0 pads
    // under class 1 come back as values.
    EXPECT_EQ(t.data.lines,
              (std::vector<std::vector<double>>{{0.1, 4.3}, {0.0, 4.0}, {0.0, 12.4}}));
}

namespace {

enum class Reader { Dimension, Matrix, Class };

// Reads `file` with one of the three readers; the matrix as 3 x 2, the class table with 2
// classes, sizes every case below fits.
std::optional<ResultFileError> ReadWith(Reader reader, const std::string& file) {
    switch (reader) {
    case Reader::Dimension: return ReadDimensionFile(file).error;
    case Reader::Matrix: return ReadResultMatrixFile(file, 3, 2).error;
    case Reader::Class: return ReadClassFile(file, 2).error;
    }
    // Reached only by a value outside the enum.
    return std::nullopt;
}

} // namespace

// A byte that is neither part of a number nor white space is refused wherever it stands, in a
// number, between numbers or in a skipped rest of a line, with the line and the text quoted.
TEST_F(ResultFilesTest, BytesThatAreNoNumberNameTheLineAndTheText) {
    struct Case {
        const char* what;
        Reader reader;
        std::string text;
        int line;
        std::string quoted;
    };
    using namespace std::string_literals;
    // Non-printing bytes appear in the quote as \x followed by two upper-case hex digits, and
    // lines count from 1.
    const Case cases[] = {
        {"NULs after a good row", Reader::Matrix, "1 2\n\0\0\0\0"s, 2, "'\\x00\\x00\\x00\\x00'"},
        {"NUL inside a number", Reader::Matrix, "1 2\n3\0" "5 4\n"s, 2, "'3\\x005'"},
        {"control byte as separator", Reader::Matrix, "1\x01" "2 3\n4 5\n"s, 1, "'1\\x012'"},
        {"form feed between rows", Reader::Matrix, "1 2\n\f3 4\n"s, 2, "'\\x0C3'"},
        {"NUL code", Reader::Dimension, "3 2\n23\n\0\n"s, 3, "'\\x00'"},
        {"NUL in the skipped rest of line 1", Reader::Dimension, "3 2 \0\n23\n7\n"s, 1,
         "'\\x00'"},
        {"NUL in the class title", Reader::Class, "PSTH\0classes\n1\t2\n\n 1.0\t 2.0\n"s, 1,
         "'\\x00classes'"},
        {"NUL in the class table", Reader::Class, "PSTH classes\n1\t2\n\n 1.0\t\0\n"s, 4,
         "'\\x00'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write("r.data", c.text);
        const std::optional<ResultFileError> error = ReadWith(c.reader, file);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->file, file);
        EXPECT_EQ(error->line, c.line);
        EXPECT_NE(error->message.find(c.quoted), std::string::npos) << error->message;
    }
}

// The file that froze the window: far more NUL bytes than any matrix could need. The error
// comes from the first bytes, quotes them cut short, and nothing reads as a zero chart.
TEST_F(ResultFilesTest, AFileOfNulBytesIsRefusedFromItsFirstBytes) {
    const std::string file = path("autocm.data");
    { std::ofstream create(file, std::ios::binary); }
    // Sparse: the length of the file that froze the window without its disk space.
    std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
    const ResultMatrixRead m = ReadResultMatrixFile(file, 1001, 385);
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error->line, 1);
    EXPECT_EQ(m.data.rowsRead, 1);
    EXPECT_EQ(m.error->message.rfind("Invalid numeric input: '\\x00\\x00", 0), 0u)
        << m.error->message;
    // The quote is cut short with "...", which keeps the whole message under 150 characters.
    EXPECT_NE(m.error->message.find("...'"), std::string::npos) << m.error->message;
    EXPECT_LT(m.error->message.size(), 150u) << m.error->message;
}

// Sizes that the file's length cannot hold at 2 bytes a value are refused before anything is
// sized from them; sizes at the least length a written file can have still read.
TEST_F(ResultFilesTest, AnnouncedSizesMustFitTheFilesLength) {
    struct Case {
        const char* what;
        Reader reader;
        std::string text;
        int rows1, columns; // the matrix reader's sizes
        int classes;        // the class reader's
        bool ok;
        std::string message;
    };
    // The least length is two bytes a value less one. A 3 x 2 matrix has 2 rows before the extra
    // one, so 2 * 2 values need 2 * 4 - 1 = 7 bytes; a million classes need 1999999. With rows1 =
    // 1 no values are needed, so even an empty file reads.
    const Case cases[] = {
        {"twelve bytes announcing 50 million codes", Reader::Dimension, "1 50000000\r\n", 0, 0, 0,
         false, "50000000 unit codes announced, more than a file of 12 bytes can hold"},
        {"four codes in six bytes", Reader::Dimension, "3 4\n1\n", 0, 0, 0, false,
         "4 unit codes announced"},
        {"three codes in seven bytes", Reader::Dimension, "3 3\n1\n7\n", 0, 0, 0, true, ""},
        {"2 x 2 before the extra row in four bytes", Reader::Matrix, "1 2\n", 3, 2, 0, false,
         "The matrix size 3 x 2 of the dimension file needs at least 7 bytes, the file holds "
         "4 bytes"},
        {"2 x 2 before the extra row in seven bytes", Reader::Matrix, "1 2\n3 4", 3, 2, 0, true,
         ""},
        {"only the extra row in an empty file", Reader::Matrix, "", 1, 5, 0, true, ""},
        {"a million classes in a short file", Reader::Class, "PSTH classes\n1\t2\n\n", 0, 0,
         1000000, false, "1000000 classes need at least 1999999 bytes, the file holds 18 bytes"},
        {"two classes in a short file", Reader::Class, "T\n1\t2\n\n", 0, 0, 2, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write("r.data", c.text);
        std::optional<ResultFileError> error;
        std::size_t allocated = 0;
        if (c.reader == Reader::Dimension) {
            const DimensionFileRead d = ReadDimensionFile(file);
            error = d.error;
            allocated = d.data.codes.size();
        } else if (c.reader == Reader::Matrix) {
            const ResultMatrixRead m = ReadResultMatrixFile(file, c.rows1, c.columns);
            error = m.error;
            allocated = m.data.values.size();
        } else {
            const ClassTableRead t = ReadClassFile(file, c.classes);
            error = t.error;
            allocated = t.data.lines.size();
        }
        // A case passes when the error is absent exactly when it is expected to read.
        EXPECT_EQ(!error, c.ok) << (error ? error->describe() : "read");
        if (!error) continue;
        EXPECT_EQ(error->file, file);
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
        // A refused size must not have sized any container: nothing was allocated from the
        // announced count.
        EXPECT_EQ(allocated, 0u);
    }
}
