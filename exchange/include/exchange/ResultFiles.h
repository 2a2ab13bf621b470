#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvex {

// The three files a classification program hands back to the results browser: the dimension
// file param.data, a result matrix file (<x>m.data) and a class file (Classes/<x>.txt).
// Writers put LF line ends; readers take LF and CR LF alike and parse with "." as decimal
// mark whatever the process locale is.

// The most values a result matrix may announce, its extra all-zero row included (R1 x N). The
// programs refuse settings that would ask for more and the readers refuse files that announce
// more, so that whatever a program reports as finished the browser can also read; one limit
// for both, or the two drift apart. 50 million values are 400 MB once read.
inline constexpr long long kMaxResultValues = 50'000'000;

struct ResultFileError {
    std::string file;
    int line = 0;        // 1-based line where reading stopped; 0 when the file itself failed
    std::string message; // "File not found", "Invalid numeric input: '1,5'", ...
    std::string describe() const;
};

// --- Writers. Each creates or truncates its file, writes it whole and closes it; on failure
// it returns false and puts the reason, naming the file, into *error (when not null).
// A matrix of more than kMaxResultValues (rows + 1) x columns is refused unwritten.

// One line per row: the columns' values as "%7.4f" separated by one blank. values is
// column-major rows x columns (one column per unit, each unit's curve contiguous).
bool WriteResultMatrixFile(const std::string& path, std::span<const double> values, int rows,
                           int columns, std::string* error);
// The same in steps, so that the text can be made on several threads: whether the matrix can
// be written (else false with *error set), and the text of rows [firstRow, endRow) appended to
// text; the whole text is then written as the file (WriteFileAtomically).
bool CheckResultMatrix(const std::string& path, std::span<const double> values, int rows,
                       int columns, std::string* error);
void AppendResultMatrixRows(std::string& text, std::span<const double> values, int rows,
                            int columns, int firstRow, int endRow);

// "%d %d\n" with rows + 1 and the number of codes, then one code per line. The extra row
// makes room for the all-zero row that the reader takes after the matrix file's final line end.
bool WriteDimensionFile(const std::string& path, int rows, std::span<const int> codes,
                        std::string* error);

// Title line, the class numbers 1..classes tab-separated (empty for one class), an empty
// line, then the class table: line m holds the m-th member of every class as "%4.1f",
// tab-separated, 0.0 where a class has fewer members. clusters gives each unit's class
// (1..classes) and labels its label, both in column order of the matrix file.
bool WriteClassFile(const std::string& path, const std::string& title, int classes,
                    std::span<const int> clusters, std::span<const double> labels,
                    std::string* error);

// --- Readers. Numbers are read as tokens: blanks, tabs and line ends before them are
// skipped, and at the end of the file a number reads as 0. Any other byte (a NUL, a control
// byte, a letter) where a number stands is an error naming the line and quoting the text,
// cut short. Skipped rests of lines may hold printable text but no NUL or control byte. Every
// size a file announces, or a caller passes, must fit the file's length at 2 bytes a value
// (a digit and its separator; the very last value may lack its separator), checked before
// anything is allocated: a cut-short or overwritten file is refused instead of read as zeros.
// The file is read in pieces, never whole. On an error the data read so far are kept.

struct DimensionFile {
    int rows1 = 0;          // R1: result rows + 1
    int columns = 0;        // N
    std::vector<int> codes; // N codes, 0 where the file gave fewer
    int codesRead = 0;
};

struct DimensionFileRead {
    DimensionFile data;
    std::optional<ResultFileError> error;
    bool ok() const { return !error.has_value(); }
};

// Line 1 gives R1 and N (rest of the line skipped); then one code per line until the end of
// the file. A blank line at the end yields one more code 0; more codes than N is an error,
// and so are N codes that 2 N bytes could not hold.
DimensionFileRead ReadDimensionFile(const std::string& path);

struct ResultMatrix {
    int rows = 0;               // R1 as allocated
    int columns = 0;            // N
    int rowsRead = 0;           // rows the reader took, the extra all-zero one included
    std::vector<double> values; // row-major rows x columns, zero-filled

    // 1-based (row, column).
    double at(int row, int column) const {
        return values[static_cast<std::size_t>(row - 1) * columns + (column - 1)];
    }
};

struct ResultMatrixRead {
    ResultMatrix data;
    std::optional<ResultFileError> error;
    bool ok() const { return !error.has_value(); }
};

// rows1 x columns, filled row after row: a row is read (N numbers, line breaks ignored)
// whenever the file has not ended at its start, so a final line end adds one all-zero row.
// More rows than rows1 is an error, and so is a file shorter than the (rows1 - 1) x columns
// values it must hold before the extra row.
ResultMatrixRead ReadResultMatrixFile(const std::string& path, int rows1, int columns);

struct ClassTable {
    int classes = 0;
    std::vector<std::vector<double>> lines; // each line holds `classes` values
};

struct ClassTableRead {
    ClassTable data;
    std::optional<ResultFileError> error;
    bool ok() const { return !error.has_value(); }
};

// Skips lines 1 and 2, then until the end of the file reads `classes` numbers (line breaks
// skipped, so a short line borrows from the next) and skips the rest of the line. A file too
// short for the class numbers 1..classes of line 2 is an error.
ClassTableRead ReadClassFile(const std::string& path, int classes);

} // namespace quorvex
