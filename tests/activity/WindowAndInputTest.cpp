/*
 * Tests in process the steps the activity programs share: choosing the bin window from bin, ton,
 * toff and the recording's length, checking the window's start, reading the nine settings, and
 * reading the spike file into a matrix. Choose captures stdout around ChooseWindow so that tests
 * can see which of muestraon and muestraoff were echoed. ScratchFile writes exact bytes, CR LF
 * included, to a unique temporary file that it removes when destroyed.
 */
#include "ActivitySettings.h"
#include "AnalysisWindow.h"
#include "SpikeMatrixReader.h"

#include "qvrt/Console.h"
#include "qvrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using quorvex::activity::ActivitySettings;
using quorvex::activity::AnalysisWindow;
using quorvex::activity::CheckWindowStart;
using quorvex::activity::ChooseWindow;
using quorvex::activity::ReadActivitySettings;
using quorvex::activity::ReadSpikeMatrix;

namespace {

ActivitySettings Window(double bin, double ton, double toff) {
    ActivitySettings s;
    // A 10 x 10 grid keeps the layout valid, so only the bin and the window vary between tests.
    s.elecx = s.elecy = 10;
    s.bin = bin;
    s.ton = ton;
    s.toff = toff;
    return s;
}

struct Chosen {
    AnalysisWindow window;
    std::string echo;
};

// Capture starts before ChooseWindow and is read right after; tests that expect a throw call
// ChooseWindow directly instead.
Chosen Choose(const ActivitySettings& s, double tiempo_max) {
    ::testing::internal::CaptureStdout();
    const AnalysisWindow w = ChooseWindow(s, tiempo_max);
    return {w, ::testing::internal::GetCapturedStdout()};
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Searching again from at + 1 also counts overlapping occurrences.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ScratchFile {
public:
    explicit ScratchFile(const std::string& bytes) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvex-activity-XXXXXX").string();
        // mkstemp fills in the XXXXXX in place and creates the file, so the name is unique. The
        // descriptor is closed at once and the file is rewritten through a binary stream, which
        // keeps "\r\n" unchanged.
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot create a scratch file");
        close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~ScratchFile() { std::filesystem::remove(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace

TEST(AnalysisWindow, ZeroStartAndStopSpanFirstToLastBinAndEchoBoth) {
    // Zero start and stop become bins 1 and 2.0 / 0.01 = 200, and both are echoed.
    const Chosen c = Choose(Window(0.01, 0, 0), 2.0);
    EXPECT_EQ(c.window.firstBin(), 1);
    EXPECT_EQ(c.window.lastBin(), 200);
    EXPECT_EQ(c.echo,
              qvrt::Console::echoText("muestraon", 1) + qvrt::Console::echoText("muestraoff", 200));
}

TEST(AnalysisWindow, StopBeyondTheLastSpikeEndsThereWithAnEcho) {
    // ton 0.5 / 0.1 gives bin 5; toff 9.0 lies past 2.05 s, so the window ends at floor(2.05 /
    // 0.1) = 20, and only muestraoff is echoed.
    const Chosen c = Choose(Window(0.1, 0.5, 9.0), 2.05);
    EXPECT_EQ(c.window.firstBin(), 5);
    EXPECT_EQ(c.window.lastBin(), 20); // floor(20.5)
    EXPECT_EQ(Occurrences(c.echo, "muestraon"), 0u);
    EXPECT_EQ(Occurrences(c.echo, "muestraoff"), 1u);
}

TEST(AnalysisWindow, StopWithinTheDataIsTakenAsGivenWithoutEcho) {
    // 0.05 / 0.01 = 5 and 0.2 / 0.01 = 20, both inside the data, so nothing is echoed.
    const Chosen c = Choose(Window(0.01, 0.05, 0.2), 2.0);
    EXPECT_EQ(c.window.firstBin(), 5);
    EXPECT_EQ(c.window.lastBin(), 20);
    EXPECT_EQ(c.echo, "");
}

TEST(AnalysisWindow, StartInsideABinBeginsAtTheBinBeforeIt) {
    const Chosen c = Choose(Window(0.01, 0.015, 0), 1.0);
    EXPECT_EQ(c.window.firstBin(), 1); // floor(1.5)
    EXPECT_NO_THROW(CheckWindowStart(c.window, Window(0.01, 0.015, 0)));
}

TEST(AnalysisWindow, StartBetweenZeroAndOneBinIsAnErrorNamingTon) {
    const ActivitySettings s = Window(0.01, 0.005, 0);
    // 0.005 / 0.01 = 0.5, which floors to bin 0; CheckWindowStart then throws, naming the ton
    // value.
    const Chosen c = Choose(s, 1.0);
    EXPECT_EQ(c.window.firstBin(), 0);
    try {
        CheckWindowStart(c.window, s);
        FAIL() << "a window from bin 0 was accepted";
    } catch (const qvrt::RuntimeError& e) {
        EXPECT_NE(std::string(e.what()).find("ton = 0.005"), std::string::npos) << e.what();
    }
    // No bin at all in the window: nothing would be counted, so nothing fails here.
    const ActivitySettings none = Window(0.01, 0.005, -1);
    EXPECT_NO_THROW(CheckWindowStart(Choose(none, 1.0).window, none));
}

TEST(AnalysisWindow, StopBelowOneBinLeavesNoBin) {
    // toff 0.005 ends at bin 0, and ton 0.5 with toff 0.3 runs from bin 50 to bin 30; both windows
    // hold no bin.
    EXPECT_TRUE(Choose(Window(0.01, 0, 0.005), 1.0).window.empty());
    EXPECT_TRUE(Choose(Window(0.01, 0.5, 0.3), 1.0).window.empty());
}

TEST(AnalysisWindow, BinOfZeroIsAnError) {
    // A zero or negative bin is rejected, whatever the window.
    EXPECT_THROW(ChooseWindow(Window(0, 0, 0), 1.0), qvrt::RuntimeError);
    EXPECT_THROW(ChooseWindow(Window(-0.01, 0, 0), 1.0), qvrt::RuntimeError);
}

TEST(ActivitySettings, ReadsNineValuesInFileOrderAndEchoesEach) {
    // Twelve lines, of which nine values are read in file order, grafx to toff; the lines after
    // toff are neither stored nor echoed, as the lag_max check shows.
    const ScratchFile f("3\r\n4\r\n10\r\n8\r\n5\r\n20\r\n 1.00000000000000E-0002\r\n"
                        " 5.00000000000000E-0002\r\n 2.00000000000000E-0001\r\n0\r\n"
                        " 0.00000000000000E+0000\r\n2\r\n");
    ::testing::internal::CaptureStdout();
    const ActivitySettings s = ReadActivitySettings(f.path());
    const std::string echo = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.grafx, 3);
    EXPECT_EQ(s.grafy, 4);
    EXPECT_EQ(s.layout().elecx, 10u);
    EXPECT_EQ(s.layout().elecy, 8u);
    EXPECT_EQ(s.clases, 5);
    EXPECT_EQ(s.spikad, 20);
    // Exact equality: the E-notation text must parse to the same double as the literal.
    EXPECT_EQ(s.bin, 0.01);
    EXPECT_EQ(s.ton, 0.05);
    EXPECT_EQ(s.toff, 0.2);
    std::size_t at = 0;
    // Each search starts just past the previous hit, so the names must be echoed in this order.
    for (const char* name :
         {"grafx", "grafy", "elecx", "elecy", "clases", "spikad", "bin", "ton", "toff"}) {
        const std::size_t next = echo.find(std::string(name) + " =", at);
        ASSERT_NE(next, std::string::npos) << name << " not echoed in order";
        at = next + 1;
    }
    EXPECT_EQ(echo.find("lag_max"), std::string::npos);
}

TEST(ActivitySettings, ShortFileAndBadGridAreErrors) {
    // Three lines fall short of the nine values; layout also rejects a zero elecx and a
    // non-integer one.
    const ScratchFile f("3\r\n4\r\n10\r\n");
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(ReadActivitySettings(f.path()), qvrt::RuntimeError);
    ::testing::internal::GetCapturedStdout();
    ActivitySettings s;
    s.elecx = 0;
    s.elecy = 2;
    EXPECT_THROW(s.layout(), qvrt::RuntimeError);
    s.elecx = 2.5;
    EXPECT_THROW(s.layout(), qvrt::RuntimeError);
}

TEST(SpikeMatrixReader, StoresEachBlockInItsColumnOverAZeroMatrix) {
    // Layout: the unit count, then for each unit its code, its spike count and its times. The
    // matrix has as many rows as the longest unit (2) and as many columns as the highest code
    // (63), with zeros elsewhere, such as (2,4).
    const ScratchFile f("2\r\n63 2  5.00000000000000E-0001  7.50000000000000E-0001 "
                        "4 1  1.25000000000000E+0000 ");
    qvrt::Matrix m;
    ReadSpikeMatrix(f.path(), m);
    ASSERT_EQ(m.size(), (qvrt::Matrix{{2, 63}}));
    EXPECT_EQ(m(1, 63), 0.5);
    EXPECT_EQ(m(2, 63), 0.75);
    EXPECT_EQ(m(1, 4), 1.25);
    EXPECT_EQ(m(2, 4), 0);

    // Second reading: at least the size asked for, the same spikes written again.
    ReadSpikeMatrix(f.path(), m, 5, 600);
    EXPECT_EQ(m.size(), (qvrt::Matrix{{5, 600}}));
    EXPECT_EQ(m(2, 63), 0.75);
    EXPECT_EQ(qvrt::sumAll(m), 2.5);
}

TEST(SpikeMatrixReader, TruncatedOrEmptyFilesAreErrors) {
    const auto message = [](const std::string& bytes) {
        const ScratchFile f(bytes);
        qvrt::Matrix m;
        try {
            ReadSpikeMatrix(f.path(), m);
        } catch (const qvrt::RuntimeError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The message names the unit and how many of its announced times were read; a zero unit count
    // and a unit code of 0 have their own messages.
    EXPECT_NE(message("1\r\n7 3 0.5 0.6 ").find("ends within the spike times of unit 1: 2 of 3 read"), std::string::npos);
    EXPECT_NE(message("0\r\n").find("lists no unit"), std::string::npos);
    EXPECT_NE(message("1\r\n0 1 0.5 ").find("the code of unit 1"), std::string::npos);
    qvrt::Matrix m;
    EXPECT_THROW(ReadSpikeMatrix("/nonexistent/spikes.tvn", m), qvrt::RuntimeError);
}
