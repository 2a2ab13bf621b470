/*
 * Checks three helpers used when the analysis programs are run: picking the line to report from a
 * program's captured output, deciding which routines refuse a window before starting, and building
 * the environment the programs get. Every test is table-driven: an array of cases is run in a
 * loop, and the case's name or values are attached through SCOPED_TRACE or a streamed message so a
 * failure names its row. The runtime-directory test is Linux only. It builds a fresh scratch
 * directory per case, prepares the inherited variables and whatever already lies at the private
 * directory's path, and then checks both the variable handed on and the modes on disk.
 */
#include "AnalysisRun.h"
#include "ProgramEnvironment.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <filesystem>
#include <string>

#if defined(__linux__)
#include <sys/stat.h>
#endif

namespace quorvex {
namespace {

// The rule these rows pin down is this. The last line that starts with the given program's name
// and "error:" wins, even when other lines follow it. Otherwise the last non-blank line is
// reported, passing over lines Qt prints by itself (QStandardPaths warnings, "qt." logging
// categories, plugin notes). Lines are trimmed of blanks and CR. For example, "unitclust: error:
// Cannot form 6 classes from 4 units" is reported although the XDG warning comes after it, and
// output that is all Qt lines gives an empty string.
TEST(ProgramErrorLine, PrefersTheProgramsOwnErrorAndPassesOverWhatQtPrintsByItself) {
    // The warning Qt prints when XDG_RUNTIME_DIR is unset, reused so that the same Qt line can
    // follow different program output.
    const QString xdg =
        QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-me'");
    // An empty expected string means no line is reported at all.
    const struct {
        const char* name;
        QString output;
        const char* expected;
    } cases[] = {
        {"own error before Qt's line",
         "k =\n\n     5\nunitclust: error: Cannot form 6 classes from 4 units\n" + xdg + "\n",
         "unitclust: error: Cannot form 6 classes from 4 units"},
        {"last own error of several",
         "unitclust: error: first\nsome output\nunitclust: error: second\nlater output\n",
         "unitclust: error: second"},
        {"stopped: Qt's line after the last word", "fake analysis diagnostics\n" + xdg + "\n",
         "fake analysis diagnostics"},
        {"runtime directory with wrong permissions",
         "reading spikes.tvn\nQStandardPaths: wrong permissions on runtime directory /run/x, "
         "0755 instead of 0700\n",
         "reading spikes.tvn"},
        {"logging categories and plugin notes",
         "Segmentation in bin 4\nqt.qpa.xcb: could not connect to display\n"
         "This plugin does not support propagateSizeHints()\n",
         "Segmentation in bin 4"},
        {"nothing but Qt", xdg + "\nqt.qpa.fonts: Populating font family aliases\n", ""},
        {"another program's error is just a line", "autoclust: error: not mine\nthe last line\n",
         "the last line"},
        {"CR LF and blanks around", "  unitclust: error: bad stim.tvn  \r\n\r\n",
         "unitclust: error: bad stim.tvn"},
        {"a Qt word inside a line is the program's", "cannot read QStandardPaths: no\n",
         "cannot read QStandardPaths: no"},
        {"no output", "", ""},
    };
    // Only "unitclust" is passed as the program name, which is why "autoclust: error:" is treated
    // as an ordinary line.
    for (const auto& c : cases)
        EXPECT_EQ(ProgramErrorLine(c.output, QStringLiteral("unitclust")).toStdString(), c.expected)
            << c.name;
}

// Only Psth refuses a window. When Start equals Stop the window is empty, and when Stop lies
// before Start it is reversed, so 0.5 to 0 counts as reversed rather than meaning "to the end". No
// row expects both predicates to be true, and every other routine passes any pair of values.
TEST(RunWindow, OnlyTheRoutinesThatHistogramAWindowRefuseAnEmptyOrBackwardOne) {
    const struct {
        Routine routine;
        double ton, toff;
        bool empty, reversed;
    } cases[] = {
        {Routine::Psth, 0, 0, true, false},
        {Routine::Psth, 0.5, 0.5, true, false},
        {Routine::Psth, 1.0, 0.5, false, true},
        // Stop left at 0 with a later Start: no "to the end" for the PSTH window.
        {Routine::Psth, 0.5, 0, false, true},
        {Routine::Psth, -0.2, -0.5, false, true},
        {Routine::Psth, 0, 0.5, false, false},
        {Routine::Psth, -0.1, 0.2, false, false},
        // Not refused before the start: Stop 0 is the end of the recording to ratecurve, Stop
        // at or before Start the default end to freqclust2; the programs judge the rest.
        {Routine::RateCurve, 2.0, 0, false, false},
        {Routine::RateCurve, 1.0, 0.5, false, false},
        {Routine::RateHistogram, 0.5, 0.1, false, false},
        {Routine::RateHistogram, 0, 0, false, false},
        {Routine::Frames, 0.2, 0.1, false, false},
        {Routine::Columns, 0, 0, false, false},
        {Routine::IsiHistogram, 10, 5, false, false},
        {Routine::StimulusCorrelation, 1, 0, false, false},
    };
    // Several rows share a routine, so the trace carries the program name from RoutineAt together
    // with both times.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(RoutineAt(c.routine).program) + " ton=" + std::to_string(c.ton) +
                     " toff=" + std::to_string(c.toff));
        EXPECT_EQ(WindowIsEmpty(c.routine, c.ton, c.toff), c.empty);
        EXPECT_EQ(WindowIsReversed(c.routine, c.ton, c.toff), c.reversed);
    }
}

#if defined(__linux__)

// Returns the permission bits of the path itself, because lstat does not follow a link; the 07777
// mask drops the file-type bits. It returns 0 when lstat fails, so a missing path never matches an
// expected 0700.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The programs' runtime directory: the one inherited when Qt would take it without a word,
// else a private one in the exchange directory; never a link followed or another directory's
// mode changed.
TEST(RunEnvironment, GivesTheProgramsAPrivateRuntimeDirectory) {
    // Inherited is what XDG_RUNTIME_DIR in the base environment names: nothing, a directory at
    // 0700, one at 0755, or a path that was never created. Before is what already sits at the
    // private directory's name. Expect is whether the programs get that private directory, the
    // inherited one, or no variable.
    enum class Inherited { None, Private, Open, Missing };
    enum class Before { Nothing, OpenDirectory, LinkToADirectory, File };
    enum class Expect { Own, Inherited, Unset };
    const struct {
        const char* name;
        Inherited inherited;
        Before before;
        Expect expect;
    } cases[] = {
        {"none inherited", Inherited::None, Before::Nothing, Expect::Own},
        {"a private one inherited", Inherited::Private, Before::Nothing, Expect::Inherited},
        {"an open one inherited", Inherited::Open, Before::Nothing, Expect::Own},
        {"a missing one inherited", Inherited::Missing, Before::Nothing, Expect::Own},
        {"ours left open", Inherited::None, Before::OpenDirectory, Expect::Own},
        {"ours a link", Inherited::None, Before::LinkToADirectory, Expect::Unset},
        {"ours a file", Inherited::None, Before::File, Expect::Unset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ScratchDirectory per row, so that no directory, mode or link made for one case can
        // reach the next.
        testing::ScratchDirectory scratch;
        const std::filesystem::path exchange = scratch.path() / "exchange";
        const std::filesystem::path elsewhere = scratch.path() / "elsewhere";
        std::filesystem::create_directories(exchange);
        std::filesystem::create_directories(elsewhere);
        const std::filesystem::path own = exchange / kRuntimeDirectoryName;

        QProcessEnvironment base;
        base.insert("HOME", "/home/me");
        switch (c.inherited) {
        case Inherited::None:
            break;
        case Inherited::Private:
            ::chmod(elsewhere.c_str(), 0700);
            base.insert("XDG_RUNTIME_DIR", QString::fromStdString(elsewhere.string()));
            break;
        case Inherited::Open:
            ::chmod(elsewhere.c_str(), 0755);
            base.insert("XDG_RUNTIME_DIR", QString::fromStdString(elsewhere.string()));
            break;
        case Inherited::Missing:
            base.insert("XDG_RUNTIME_DIR",
                        QString::fromStdString((scratch.path() / "gone").string()));
            break;
        }
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::OpenDirectory:
            std::filesystem::create_directory(own);
            ::chmod(own.c_str(), 0777);
            break;
        case Before::LinkToADirectory:
            ::chmod(elsewhere.c_str(), 0755);
            std::filesystem::create_directory_symlink(elsewhere, own);
            break;
        case Before::File:
            // A regular file takes the name; the expectation is that the variable is left out
            // entirely rather than the file being used.
            scratch.Write(std::string("exchange/") + kRuntimeDirectoryName, "not a directory");
            break;
        }

        // The two optionals and the braced argument are left empty; only the exchange directory
        // and the inherited environment are varied.
        const QProcessEnvironment env = RunEnvironment(QString::fromStdString(exchange.string()),
                                                       std::nullopt, std::nullopt, {}, base);
        const QString given = env.value("XDG_RUNTIME_DIR");
        switch (c.expect) {
        case Expect::Own:
            // Besides the path and the mode, symlink_status confirms a real directory and not a
            // link to one.
            EXPECT_EQ(given.toStdString(), own.string());
            EXPECT_EQ(ModeOf(own), 0700u);
            EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(own)));
            break;
        case Expect::Inherited:
            EXPECT_EQ(given.toStdString(), elsewhere.string());
            EXPECT_FALSE(std::filesystem::exists(own)); // nothing made that is not used
            break;
        case Expect::Unset:
            // Checks that the variable is absent, not merely empty; if it is present, its value is
            // printed.
            EXPECT_FALSE(env.contains("XDG_RUNTIME_DIR")) << given.toStdString();
            break;
        }
        // A link is neither followed nor changed; the directory it names keeps its mode.
        if (c.before == Before::LinkToADirectory) {
            EXPECT_TRUE(std::filesystem::is_symlink(own));
            EXPECT_EQ(ModeOf(elsewhere), 0755u);
        }
        EXPECT_EQ(env.value("HOME").toStdString(), "/home/me");
        // Every case, whatever happens to the runtime directory, also exports the exchange
        // directory under QUORVEX_EXCHANGE_DIR.
        EXPECT_EQ(env.value("QUORVEX_EXCHANGE_DIR").toStdString(), exchange.string());
    }
}

#endif

} // namespace
} // namespace quorvex
