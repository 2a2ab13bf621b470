#include "ResultsBrowser.h"
#include "BrowserTexts.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ResultFiles.h"
#include "ResultPageRules.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

using namespace quorvex;
using quorvex::testing::ScratchDirectory;

namespace {

// Result files as unitclust writes them: `columns` units with codes 101, 102, ... and `rows`
// rows where unit k's value in row q is 100 * k + q, so every bar tells where it came from.
struct WrittenResults {
    std::string dimension;
    std::string matrix;
};

WrittenResults WriteResults(const ScratchDirectory& dir, int rows, int columns) {
    std::vector<int> codes(static_cast<std::size_t>(columns));
    std::iota(codes.begin(), codes.end(), 101);
    std::vector<double> values;
    for (int k = 1; k <= columns; ++k)
        for (int q = 1; q <= rows; ++q)
            values.push_back(100.0 * k + q);
    WrittenResults out{dir.File("param.data"), dir.File("psthm.data")};
    std::string error;
    EXPECT_TRUE(WriteDimensionFile(out.dimension, rows, codes, &error)) << error;
    EXPECT_TRUE(WriteResultMatrixFile(out.matrix, values, rows, columns, &error)) << error;
    return out;
}

ResultsBrowser Loaded(const ScratchDirectory& dir, int rows, int columns,
                      Routine routine = Routine::Psth) {
    const WrittenResults files = WriteResults(dir, rows, columns);
    ResultsBrowser browser;
    const auto error = browser.LoadResults(files.dimension, files.matrix, routine);
    EXPECT_FALSE(error) << error->describe();
    return browser;
}

std::vector<int> SlotColumns(const ResultsBrowser& browser) {
    std::vector<int> columns;
    for (const auto& slot : browser.Page(DrawingParameters{0.01, 0.0, 0}, 10.0))
        columns.push_back(slot.column);
    return columns;
}

} // namespace

// Paging through 17 and 16 columns: labels, the columns of each page, and the refusals at
// both ends.
TEST(ResultsBrowserPaging, LabelsColumnsAndEnds) {
    struct Case {
        int columns;
        std::vector<std::string> labels;
        std::vector<std::vector<int>> pages;
    };
    const std::vector<Case> cases = {
        {17,
         {"Page 0/2", "Page 1/2", "Page 2/2"},
         {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}, {17, 0, 0, 0, 0, 0, 0, 0}}},
        {16, {"Page 0/2", "Page 1/2"}, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}}},
        {3, {"Page 0/0"}, {{1, 2, 3, 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        ScratchDirectory dir;
        ResultsBrowser browser = Loaded(dir, 2, c.columns);
        EXPECT_FALSE(browser.PreviousResultPage());
        for (std::size_t page = 0; page < c.labels.size(); ++page) {
            if (page > 0) {
                ASSERT_TRUE(browser.NextResultPage());
            }
            EXPECT_EQ(browser.PageLabel(), c.labels[page]);
            EXPECT_EQ(SlotColumns(browser), c.pages[page]);
        }
        const int lastOffset = browser.PageOffset();
        EXPECT_FALSE(browser.NextResultPage());
        EXPECT_EQ(browser.PageOffset(), lastOffset);
        EXPECT_EQ(browser.PageLabel(), c.labels.back());
        // And back to the first page, where Previous is refused again.
        for (std::size_t page = c.labels.size() - 1; page > 0; --page)
            ASSERT_TRUE(browser.PreviousResultPage());
        EXPECT_EQ(browser.PageLabel(), "Page 0/" + std::to_string(c.columns / 8));
        EXPECT_FALSE(browser.PreviousResultPage());
    }
}

TEST(ResultsBrowserPaging, NothingLoadedHasNoPages) {
    ResultsBrowser browser;
    EXPECT_EQ(browser.PageLabel(), "Page 0 of 0");
    EXPECT_FALSE(browser.NextResultPage());
    EXPECT_FALSE(browser.PreviousResultPage());
    for (const auto& slot : browser.Page(DrawingParameters{0.01, 0.0, 0}, 10.0))
        EXPECT_TRUE(slot.x.empty());
    std::string error;
    EXPECT_FALSE(browser.SelectUnit(1, &error));
    EXPECT_EQ(error, "No results are loaded: press Plot first.");
    EXPECT_TRUE(browser.DismissList().empty());
}

// A page's bars: the right column's values at the X of the loaded routine's rule, the unit
// code of the column, and the extra all-zero row that the file's final line end yields.
TEST(ResultsBrowserPage, BarsOfTheRightColumnAtTheRoutinesX) {
    ScratchDirectory dir;
    ResultsBrowser browser = Loaded(dir, 3, 10);
    ASSERT_TRUE(browser.NextResultPage());
    const DrawingParameters p{0.05, 0.2, 0};
    const auto page = browser.Page(p, 10.0);
    const auto& slot = page[1]; // column 10
    EXPECT_EQ(slot.column, 10);
    EXPECT_EQ(slot.code, 110);
    ASSERT_EQ(slot.y.size(), 4u);
    EXPECT_EQ(slot.y, (std::vector<double>{1001, 1002, 1003, 0}));
    for (int q = 1; q <= 4; ++q)
        EXPECT_NEAR(slot.x[static_cast<std::size_t>(q - 1)], 0.2 + q * 0.05, 1e-12);
}

// The X rules: the histograms start at the window start; the correlations are centred on
// lag 0, and L = 0 in param.tvn stands for the lag that spans the recording.
TEST(ResultRowX, RulesOfTheRoutines) {
    struct Case {
        Routine routine;
        DrawingParameters params;
        double recordingTime;
        int q;
        double x;
    };
    const std::vector<Case> cases = {
        {Routine::Psth, {0.01, 0.0, 0}, 100.0, 1, 0.01},
        {Routine::Psth, {0.01, 0.5, 7}, 100.0, 20, 0.7},
        {Routine::Autocorrelation, {0.01, 0.5, 0}, 2.5, 1, (1 - 250) * 0.01},
        // Trunc of the quotient as the machine computes it: 0.3 / 0.1 is just below 3.
        {Routine::Autocorrelation, {0.1, 0.0, 0}, 0.3, 1, (1 - 2) * 0.1},
        {Routine::Autocorrelation, {0.1, 0.0, 0}, 12.34, 1, (1 - 123) * 0.1},
        {Routine::Autocorrelation, {0.1, 0.0, 0}, 12.34, 123, 0.0},
        {Routine::Autocorrelation, {0.1, 0.0, 5}, 12.34, 1, -0.4},
        {Routine::StimulusCorrelation, {0.02, 9.0, 0}, 1.0, 51, 0.02},
        {Routine::IsiHistogram, {2.0, 10.0, 0}, 1.0, 3, 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("routine " + std::string(RoutineAt(c.routine).program) + " q " + std::to_string(c.q));
        EXPECT_NEAR(ResultRowX(c.routine, c.q, c.params, c.recordingTime), c.x, 1e-9);
    }
}

// The drawing parameters come from param.tvn as the workbench writes it (lines 7, 8, 10),
// also after a program has overwritten the completion mark.
TEST(DrawingParameters, ReadFromTheParameterFile) {
    ScratchDirectory dir;
    ParamRecord record;
    record.bin = 0.025;
    record.ton = -0.5;
    record.toff = 1.5;
    record.lag_max = 12;
    std::string error;
    ASSERT_TRUE(WriteParamFile(dir.File("param.tvn"), record, &error)) << error;
    ResultFileError failure;
    const auto p = ReadDrawingParameters(dir.File("param.tvn"), &failure);
    ASSERT_TRUE(p) << failure.describe();
    EXPECT_DOUBLE_EQ(p->bin, 0.025);
    EXPECT_DOUBLE_EQ(p->start, -0.5);
    EXPECT_EQ(p->lag, 12);
}

TEST(DrawingParameters, BadFilesNameTheLine) {
    ScratchDirectory dir;
    const std::string head = "10\n10\n10\n10\n4\n20\n";
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"short.tvn", head + " 1.0E-0002\n", "short.tvn, line 8: The file ends before line 10"},
        {"comma.tvn", head + "0,01\n0\n1\n0\n", "comma.tvn, line 7: Invalid numeric input: '0,01'"},
        {"reallag.tvn", head + "0.01\n0\n1\n2.5\n",
         "reallag.tvn, line 10: Invalid integer input: '2.5'"},
        {"zerobin.tvn", head + "0\n0\n1\n0\n", "zerobin.tvn, line 7: The bin size is 0"},
    };
    for (const Case& c : cases) {
        ResultFileError failure;
        EXPECT_FALSE(ReadDrawingParameters(dir.Write(c.name, c.text), &failure));
        EXPECT_EQ(failure.describe(), dir.File(c.error)) << c.name;
    }
    ResultFileError missing;
    EXPECT_FALSE(ReadDrawingParameters(dir.File("none.tvn"), &missing));
    EXPECT_EQ(missing.describe(), dir.File("none.tvn") + ": File not found");
}

// A result file that cannot be read leaves the browser as the last Plot left it.
TEST(ResultsBrowserLoad, UnreadableFilesKeepTheLoadedResults) {
    ScratchDirectory dir;
    ResultsBrowser browser = Loaded(dir, 2, 12);
    ASSERT_TRUE(browser.NextResultPage());
    std::string error;
    ASSERT_TRUE(browser.SelectUnit(2, &error)) << error;

    struct Case {
        std::string dimension;
        std::string matrix;
        std::string error;
    };
    const std::string goodDimension = "3 2\n23\n7\n";
    const std::vector<Case> cases = {
        {"", "", "missing.data: File not found"},
        {goodDimension, " 1.0 2.0\n 3,5 4.0\n", "bad.data, line 2: Invalid numeric input: '3,5'"},
        {"3 2\n23\n7\n9\n", " 1.0 2.0\n",
         "dim.data, line 4: More unit codes than the 2 "
         "columns announced in line 1"},
        {goodDimension, "1 2\n3 4\n5 6\n7 8\n",
         "bad.data, line 3: More rows than the 3 allowed "
         "by the dimension file"},
        // Twelve bytes that once gave charts titled "0" and kept 714 MB.
        {"1 50000000\r\n", "",
         "dim.data, line 1: 50000000 unit codes announced, more than a file of 12 bytes"},
        {goodDimension, std::string(4096, '\0'),
         "bad.data, line 1: Invalid numeric input: '\\x00\\x00"},
        {goodDimension, "1 2\n", "bad.data: The matrix size 3 x 2 of the dimension file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::string dimension = dir.File("missing.data");
        if (!c.dimension.empty()) dimension = dir.Write("dim.data", c.dimension);
        const std::string matrix = dir.Write("bad.data", c.matrix);
        const auto failure = browser.LoadResults(dimension, matrix, Routine::Autocorrelation);
        ASSERT_TRUE(failure);
        const std::string described = failure->describe();
        EXPECT_NE(described.find(c.error), std::string::npos) << described;
        EXPECT_EQ(browser.ResultColumns(), 12);
        EXPECT_EQ(browser.loadedRoutine(), Routine::Psth);
        EXPECT_EQ(browser.PageLabel(), "Page 1/1");
        EXPECT_EQ(browser.DismissList(), std::vector<int>{110});
        EXPECT_EQ(browser.Page({0.01, 0.0, 0}, 1.0)[0].y.front(), 901.0);
    }
    // A good Plot replaces everything and starts a new list.
    const WrittenResults files = WriteResults(dir, 2, 3);
    ASSERT_FALSE(browser.LoadResults(files.dimension, files.matrix, Routine::Psth));
    EXPECT_EQ(browser.PageLabel(), "Page 0/0");
    EXPECT_TRUE(browser.DismissList().empty());
}

// Choosing units for dismissal: an empty chart, an impossible code and a full list are
// refused without changing the list; a unit may be chosen twice.
TEST(ResultsBrowserSelection, RefusalsLeaveTheListAlone) {
    ScratchDirectory dir;
    ResultsBrowser browser = Loaded(dir, 2, 9);
    std::string error;
    EXPECT_TRUE(browser.SelectUnit(3, &error));
    EXPECT_TRUE(browser.SelectUnit(3, &error));
    ASSERT_TRUE(browser.NextResultPage());
    EXPECT_TRUE(browser.SelectUnit(1, &error));
    EXPECT_FALSE(browser.SelectUnit(2, &error));
    EXPECT_EQ(error, "Chart 2 of this page shows no unit: the results have 9 unit columns.");
    EXPECT_FALSE(browser.UnitOfSlot(8, &error));
    EXPECT_EQ(browser.DismissList(), (std::vector<int>{103, 103, 109}));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(browser.SelectUnit(1, &error));
    EXPECT_FALSE(browser.SelectUnit(1, &error));
    EXPECT_EQ(error, "The list of units to dismiss already holds 9 entries, as many as there are "
                     "result columns.");
    EXPECT_EQ(browser.DismissList().size(), 9u);

    // A dimension file with fewer codes than columns leaves code 0 in the last columns.
    const std::string dimension = dir.Write("short.data", "2 3\n23\n");
    const std::string matrix = dir.Write("m.data", "1 2 3\n");
    ASSERT_FALSE(browser.LoadResults(dimension, matrix, Routine::Psth));
    EXPECT_EQ(browser.UnitOfSlot(1, &error), 23);
    EXPECT_FALSE(browser.SelectUnit(2, &error));
    EXPECT_EQ(error, "Result column 2 holds the unit code 0, which names no unit of a data set "
                     "(1 to 500).");
    EXPECT_TRUE(browser.DismissList().empty());
}

TEST(ResultsBrowserDismiss, EmptiesTheChosenUnitsOnly) {
    ScratchDirectory dir;
    const std::string dimension = dir.Write("dim.data", "2 3\n23\n7\n40\n");
    const std::string matrix = dir.Write("m.data", "1 2 3\n");
    ResultsBrowser browser;
    ASSERT_FALSE(browser.LoadResults(dimension, matrix, Routine::Psth));
    DataSet data;
    data.SpikeTimes[7] = {0.5, 0.7};
    data.SpikeTimes[23] = {0.1, 0.2, 0.3};
    data.SpikeTimes[40] = {1.0};
    std::string error;
    ASSERT_TRUE(browser.SelectUnit(1, &error));
    ASSERT_TRUE(browser.SelectUnit(3, &error));
    browser.DismissUnits(data);
    EXPECT_EQ(data.SpikeCount(23), 0);
    EXPECT_EQ(data.SpikeCount(40), 0);
    EXPECT_EQ(data.SpikeTimes[7], (std::vector<double>{0.5, 0.7}));
    // The list stays for a second dismissal.
    EXPECT_EQ(browser.DismissList(), (std::vector<int>{23, 40}));
}

TEST(BrowserTexts, UnitLabels) {
    const QLocale comma(QLocale::German, QLocale::Germany);
    const QLocale point(QLocale::C);
    EXPECT_EQ(UnitLabel(23, false, comma), "4,3");
    EXPECT_EQ(UnitLabel(23, false, point), "4.3");
    EXPECT_EQ(UnitLabel(20, false, comma), "4");
    EXPECT_EQ(UnitLabel(499, false, comma), "99,4");
    EXPECT_EQ(UnitLabel(23, true, comma), "23");
    EXPECT_EQ(UnitLabel(1234, true, comma), "1234");
}

// The class list lines up the class labels: whole labels keep a decimal, one-character
// labels stand further right, and nothing in the table is lost.
TEST(BrowserTexts, ClusterListAlignment) {
    const QLocale comma(QLocale::German, QLocale::Germany);
    struct Case {
        std::vector<double> labels;
        QLocale locale;
        QString line;
    };
    const std::vector<Case> cases = {
        {{12.0}, comma, "    12,0"},
        {{5.0}, comma, "        5"},
        {{4.3}, comma, "     4,3"},
        {{99.4}, comma, "   99,4"},
        {{0.0}, comma, "        0"},
        {{123.25}, comma, " 123,25"},
        {{1234.125}, comma, " 1234,125"},
        {{12.0, 4.3, 0.0}, QLocale(QLocale::C), "    12.0     4.3        0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClusterListLine(c.labels, c.locale), c.line) << c.line.toStdString();
}

// The class file as unitclust writes it, read back and listed with a decimal comma.
TEST(BrowserTexts, ClassFileListedWithDecimalComma) {
    ScratchDirectory dir;
    const std::string path = dir.File("psthist.txt");
    std::string error;
    // Units 4.3, 12.0 and 5.0 (codes 23, 60, 25): two in class 1, one in class 2.
    ASSERT_TRUE(WriteClassFile(path, "PSTH classes", 2, std::vector<int>{1, 2, 1},
                               std::vector<double>{4.3, 12.0, 5.0}, &error))
        << error;
    const ClassTableRead table = ReadClassFile(path, 2);
    ASSERT_TRUE(table.ok()) << table.error->describe();
    const QLocale comma(QLocale::German, QLocale::Germany);
    std::vector<QString> lines;
    for (const auto& line : table.data.lines)
        lines.push_back(ClusterListLine(line, comma));
    EXPECT_EQ(lines, (std::vector<QString>{"     4,3    12,0", "        5        0"}));
}
