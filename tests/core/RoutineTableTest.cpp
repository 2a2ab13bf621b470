/*
 * Checks that the completion mark is read from line twelve of param.tvn in each form a program
 * leaves it, that a missing file's error names its path, and that the routine table maps an index
 * to its program and throws past the end.
 */
#include "RoutineTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvex;

namespace {

// Eleven lines, each ending in CRLF, so whatever tail a case appends starts on line twelve, where
// the mark is read.
constexpr char kParamHead[] = "10\r\n10\r\n10\r\n10\r\n4\r\n20\r\n 1.00000000000000E-0002\r\n"
                              " 0.00000000000000E+0000\r\n 0.00000000000000E+0000\r\n0\r\n"
                              " 0.00000000000000E+0000\r\n";

} // namespace

TEST(CompletionMark, ReadsLineTwelveInEveryFormAProgramLeavesIt) {
    struct Case {
        const char* tail;
        bool ok;
        double mark;
    } cases[] = {
        {"2\r\n", true, 2.0},          // as the workbench writes it
        {"3.000000", true, 3.0},       // overwritten by a finished program
        {"  \r\n3.000000", true, 3.0}, // blanks and line breaks are skipped
        {"3e0\r\n", true, 3.0},
        {"", false, 0},
        {"x\r\n", false, 0},
        {"2,0\r\n", false, 0},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("param.tvn");
    for (const Case& c : cases) {
        // Truncate makes each case rewrite the whole file, so no bytes of an earlier, longer tail
        // carry into the next case.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(kParamHead) + c.tail);
        f.close();
        // Starts at -1 so that a read reporting success without storing a value would fail the
        // comparison below.
        double mark = -1;
        QString error;
        EXPECT_EQ(ReadCompletionMark(path, &mark, &error), c.ok) << c.tail;
        if (c.ok)
            EXPECT_EQ(mark, c.mark) << c.tail;
        else
            EXPECT_TRUE(error.contains("param.tvn")) << error.toStdString();
    }
}

TEST(CompletionMark, MissingFileNamesTheFile) {
    double mark = 0;
    QString error;
    EXPECT_FALSE(ReadCompletionMark("/nonexistent/dir/param.tvn", &mark, &error));
    EXPECT_TRUE(error.contains("/nonexistent/dir/param.tvn"));
}

TEST(RoutineTable, ProgramsByIndex) {
    EXPECT_STREQ(RoutineAt(0).program, "frameactivity");
    EXPECT_STREQ(RoutineAt(3).program, "unitclust");
    EXPECT_STREQ(RoutineAt(3).classFile, "psthist.txt");
    EXPECT_FALSE(RoutineAt(2).enablesEditPlotMode);
    EXPECT_TRUE(RoutineAt(9).enablesEditPlotMode);
    // Indices 0 to 9 are valid; 10 must throw std::out_of_range rather than read past the table.
    EXPECT_THROW(RoutineAt(10), std::out_of_range);
}
