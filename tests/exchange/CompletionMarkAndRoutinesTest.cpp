/*
 * Checks the completion mark kept in the twelfth line of a parameter file, and the table of
 * analysis routines. Each mark case writes a fixed eleven-line head plus its own tail to a scratch
 * directory. ReadCompletionMark must then return the twelfth value or fail with an error that
 * names the file. WriteCompletionMark must turn only a final "2" line into "3.000000" and leave
 * the file untouched whenever it refuses. The routine tests walk the whole table through
 * Routines() and look each program up again by its name.
 */
#include "exchange/CompletionMark.h"
#include "exchange/RoutineTable.h"

#include "ScratchDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace quorvex;
using quorvex::testing::ScratchDirectory;

namespace {

// Eleven lines, each ending in CR LF, so whatever tail a case appends begins line twelve, the line
// the mark is read from and written to.
constexpr char kParamHead[] = "10\r\n10\r\n10\r\n10\r\n4\r\n20\r\n 1.00000000000000E-0002\r\n"
                              " 0.00000000000000E+0000\r\n 0.00000000000000E+0000\r\n0\r\n"
                              " 0.00000000000000E+0000\r\n";

// Binary mode, so the CR LF endings come back exactly as written and can be compared byte for
// byte.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(CompletionMark, ReadsLineTwelveInEveryFormAProgramLeavesIt) {
    // The tail is appended to the head; ok says whether a mark must be read, and mark is the value
    // expected then. A comma decimal, a letter or an empty twelfth line is refused.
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
    ScratchDirectory dir;
    for (const Case& c : cases) {
        // The same name is rewritten in every round, so each case reads a file that holds only its
        // own tail.
        const std::string path = dir.Write("param.tvn", std::string(kParamHead) + c.tail);
        std::string error;
        const std::optional<double> mark = ReadCompletionMark(path, &error);
        // The tail is streamed with each failure so a failing case can be told apart in the log.
        EXPECT_EQ(mark.has_value(), c.ok) << c.tail;
        if (c.ok)
            EXPECT_EQ(*mark, c.mark) << c.tail;
        else
            EXPECT_NE(error.find("param.tvn"), std::string::npos) << error;
    }
}

// Even when the directory itself does not exist, the error must carry the full path given.
TEST(CompletionMark, MissingFileNamesTheFile) {
    std::string error;
    EXPECT_FALSE(ReadCompletionMark("/nonexistent/dir/param.tvn", &error));
    EXPECT_NE(error.find("/nonexistent/dir/param.tvn"), std::string::npos);
}

// The mark replaces the final "2" line and nothing else, whichever line ends it has; any
// other ending is refused and the file is left as it was.
TEST(CompletionMark, WrittenInPlaceOfTheLastLineOnly) {
    // after is the whole tail expected once written. A last line holding something other than 2, a
    // 2 with no line ending, or a line that merely ends in 2 is refused.
    const struct {
        const char* tail;
        const char* after; // nullptr: refused
    } cases[] = {
        {"2\r\n", "3.000000"},
        {"2\n", "3.000000"},
        {"3.000000", nullptr}, // already marked
        {"2", nullptr},        // cut short
        {"12\r\n", nullptr},
    };
    ScratchDirectory dir;
    for (const auto& c : cases) {
        const std::string head = std::string(kParamHead);
        const std::string path = dir.Write("param.tvn", head + c.tail);
        std::string error;
        // The return value says whether the mark was put in; the file contents are checked
        // separately below.
        const bool written = WriteCompletionMark(path, &error);
        EXPECT_EQ(written, c.after != nullptr) << c.tail;
        const std::string now = ReadAll(path);
        if (c.after) {
            // The whole file is compared, so the head must come through unchanged and the line
            // ending after the 2 must be gone.
            EXPECT_EQ(now, head + c.after) << c.tail;
            std::string readError;
            // The mark just written is read back and must count as finished for MarksFinished.
            const auto mark = ReadCompletionMark(path, &readError);
            ASSERT_TRUE(mark) << readError;
            EXPECT_TRUE(MarksFinished(*mark));
        } else {
            // A refused write leaves every byte in place, its own line ending included.
            EXPECT_EQ(now, head + c.tail);
            EXPECT_NE(error.find("param.tvn"), std::string::npos) << error;
        }
    }
}

TEST(RoutineTable, ProgramsFilesAndNeedsByRoutine) {
    EXPECT_STREQ(RoutineAt(Routine::Frames).program, "frameactivity");
    EXPECT_STREQ(RoutineAt(Routine::Psth).program, "unitclust");
    EXPECT_STREQ(RoutineAt(Routine::Psth).classFile, "psthist.txt");
    EXPECT_FALSE(RoutineAt(Routine::Rows).hasClassificationResults());
    EXPECT_TRUE(RoutineAt(Routine::RateHistogram).hasClassificationResults());
    // One past the last index must throw std::out_of_range rather than read outside the table.
    EXPECT_THROW(RoutineAt(static_cast<Routine>(Routines().size())), std::out_of_range);
    // Only the PSTH histograms a window; the PSTH and the stimulus correlogram align on the
    // stimulus.
    std::set<std::string> window, stimulus;
    // The programs go into sets, so a program that serves several routines is counted once; the
    // sets say which programs, not how many routines.
    for (const RoutineInfo& r : Routines()) {
        if (r.needsWindow) window.insert(r.program);
        if (r.needsStimulus) stimulus.insert(r.program);
    }
    EXPECT_EQ(window, (std::set<std::string>{"unitclust"}));
    EXPECT_EQ(stimulus, (std::set<std::string>{"unitclust", "stimclust"}));
}

TEST(RoutineTable, EveryProgramIsFoundByItsName) {
    for (const RoutineInfo& r : Routines()) {
        const RoutineInfo* found = FindRoutineByProgram(r.program);
        ASSERT_NE(found, nullptr) << r.program;
        EXPECT_EQ(found->routine, r.routine);
        EXPECT_NE(RoutineNames().find(r.program), std::string_view::npos);
        // A program appears in the ProgramNames text exactly when its routine is of kind Program.
        EXPECT_EQ(ProgramNames().find(r.program) != std::string_view::npos,
                  r.kind == RoutineKind::Program)
            << r.program;
        // Every classification has all it needs to be browsed.
        if (r.hasClassificationResults()) {
            EXPECT_NE(r.classFile, nullptr);
            EXPECT_NE(r.classListTitle, nullptr);
            EXPECT_NE(r.xRule, ResultXRule::None);
        }
    }
    // A shell path and the empty string match no routine.
    EXPECT_EQ(FindRoutineByProgram("/bin/sh"), nullptr);
    EXPECT_EQ(FindRoutineByProgram(""), nullptr);
}
