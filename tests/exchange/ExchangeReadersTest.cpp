/*
 * Tests the readers of the exchange files (stim.tvn, spikes.tvn and the parameter file) against
 * text written to a scratch directory. Good files must come back number for number. Bad ones must
 * throw ExchangeFileError with a message that names the file and, where the fault lies in a line,
 * that line and what was being read there. ErrorOf turns each throwing read into a string that can
 * be searched. The last test compares reading a large spikes file as one stream with reading its
 * second half ahead, over many broken copies of a single file.
 */
#include "exchange/ExchangeReaders.h"

#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace quorvex;
using quorvex::testing::ScratchDirectory;

namespace {

// Returns the ExchangeFileError message, or "no error" when the read threw nothing; any other
// exception goes on up to the test.
std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const ExchangeFileError& e) {
        return e.what();
    }
    return "no error";
}

// The stream reads a block at a time: every number must come back whole wherever the block
// boundaries fall, under every separator, and a token longer than a block too.
TEST(NumberStream, NumbersAcrossBlockBoundariesComeBackWhole) {
    // A fixed seed, so the same text and the same block boundaries recur on every run.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> digits(1, 16), separator(0, 3);
    const char* separators[] = {" ", "\r\n", "\t", "  \n"};
    std::string text;
    std::vector<double> expected;
    // About three megabytes of text (3 << 20 bytes), so the numbers fall across many block
    // boundaries.
    while (text.size() < 3u << 20) {
        char number[64];
        const double v = std::ldexp(static_cast<double>(random()), -(random() % 40));
        // Between 1 and 16 digits after the point in E notation, so the token lengths vary and the
        // cuts land at many places within a number.
        std::snprintf(number, sizeof number, "%.*E", digits(random), v);
        text += number;
        text += separators[separator(random)];
        // The expected value is whatever strtod makes of the same printed text, so the test checks
        // the reading and not the printing.
        expected.push_back(std::strtod(number, nullptr));
    }
    // One number far longer than a block, then one more after it; whole records.
    if (expected.size() % 2 != 0) {
        text += "8 ";
        expected.push_back(8);
    }
    // A 600,002-character token; its value rounds to the nearest double, 1.5555555555555556, and
    // 7.25 after it must still be read.
    text += "1." + std::string(600000, '5') + " 7.25";
    expected.push_back(1.5555555555555556);
    expected.push_back(7.25);
    ScratchDirectory dir;
    const std::vector<double> read = ReadStimTvn(dir.Write("stim.tvn", text));
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i], expected[i]) << "number " << i;
}

// stim.tvn is read to its last byte: a stray character anywhere, or a record cut in half, is
// an error naming the line, never a table that silently ends early.
TEST(StimTvn, EveryTokenANumberAndEveryRecordWhole) {
    ScratchDirectory dir;
    // Each bad text comes with the words its error must contain; the byte 0x01 is expected to
    // appear in the message as '?'.
    const struct {
        const char* text;
        const char* words;
    } bad[] = {
        {"1 2x 3 4", "line 1: '2x' is not a number (record 1)"},
        {"0.5,1 2", "line 1: '0.5,1' is not a number (record 1)"},
        {"1 10\r\n2 20\r\nx 30\r\n", "line 3: 'x' is not a number (record 3)"},
        {"1 10\r\n2\r\n", "ends within record 2"},
        {"1 10\r\n\x01\r\n", "line 2: '?' is not a number"},
    };
    for (const auto& c : bad) {
        // Every case rewrites stim.tvn, so each error must name that file.
        const std::string error = ErrorOf([&] { ReadStimTvn(dir.Write("stim.tvn", c.text)); });
        EXPECT_NE(error.find(c.words), std::string::npos) << c.text << " gave " << error;
        EXPECT_NE(error.find("stim.tvn"), std::string::npos) << error;
    }
    // A blank or empty file reads as no numbers, and inf and nan are accepted as numbers here.
    const struct {
        const char* text;
        std::vector<double> numbers;
    } cases[] = {
        {"1 2 3 4", {1, 2, 3, 4}},
        {"  \r\n", {}},
        {"", {}},
        {"1e3 inf -nan 4", {1000, INFINITY, NAN, 4}},
    };
    for (const auto& c : cases) {
        const std::vector<double> read = ReadStimTvn(dir.Write("stim.tvn", c.text));
        ASSERT_EQ(read.size(), c.numbers.size()) << c.text;
        for (std::size_t i = 0; i < read.size(); ++i) {
            // NaN never equals itself, so it is checked with isnan instead of EXPECT_EQ.
            if (std::isnan(c.numbers[i]))
                EXPECT_TRUE(std::isnan(read[i])) << c.text;
            else
                EXPECT_EQ(read[i], c.numbers[i]) << c.text;
        }
    }
    // A missing file is refused, and the message names it.
    EXPECT_NE(ErrorOf([&] { ReadStimTvn(dir.File("missing.tvn")); }).find("missing.tvn"),
              std::string::npos);
}

// The layout read here: a unit count, then for each unit a code, a spike count and that many
// times.
TEST(SpikesTvn, ReadsEveryUnitAndRefusesWhatCannotBeOne) {
    ScratchDirectory dir;
    const std::string good = dir.Write(
        "spikes.tvn", "2\r\n63 2  5.00000000000000E-0001  7.50000000000000E-0001 4 0 ");
    // Unit 63 has two times; unit 4 has a count of 0 and comes back with no times.
    const std::vector<SpikeTrain> units = ReadSpikesTvn(good);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].code, 63);
    EXPECT_EQ(units[0].times, (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(units[1].code, 4);
    EXPECT_TRUE(units[1].times.empty());
    // A count of zero units is a valid file that yields no units.
    EXPECT_TRUE(ReadSpikesTvn(dir.Write("none.tvn", "0\r\n")).empty());

    // Counts and codes must be whole numbers in range, and times must be finite. A count of 40 is
    // refused as a count, while 4 over three times is reported as a file cut short. Anything after
    // the last unit is an error.
    const struct {
        const char* text;
        const char* words;
    } bad[] = {
        {"", "ends before the number of units"},
        {"3\r\n1 1 0.5 ", "ends before the code of unit 2"},
        {"1e9\r\n1 1 0.5 ", "the number of units is 1000000000"},
        {"1\r\n0 1 0.5 ", "the code of unit 1 is 0"},
        {"1\r\n2.5 1 0.5 ", "the code of unit 1 is 2.5"},
        {"1\r\n1 -1 0.5 ", "the spike count of unit 1 is -1"},
        {"1\r\n1 4 0.5 0.6 0.7 ", "ends within the spike times of unit 1: 3 of 4 read"},
        {"1\r\n1 40 0.5 0.6 0.7 ", "the spike count of unit 1 is 40"},
        {"2\r\n1 1 0.5 2 2 0.5 ", "ends within the spike times of unit 2: 1 of 2 read"},
        {"1\r\n1 2 0.5 inf ", "value 2 of the spike times of unit 1 is Inf"},
        {"1\r\n1 2 0.5 x ", "line 2: 'x' is not a number (the spike times of unit 1)"},
        {"1\r\n1 2 0.5 0.6x ", "line 2: '0.6x' is not a number (the spike times of unit 1)"},
        {"1\r\n1 1 0.5 \r\n2 1 0.7 ", "line 3: '2' follows the last of the 1 units"},
        {"1\r\n1 1 0.5 \r\n\x02", "line 3: '?' follows the last of the 1 units"},
        {"1\r\nx 1 0.5 ", "line 2: 'x' is not a number (the code of unit 1)"},
    };
    for (const auto& c : bad) {
        const std::string error =
            ErrorOf([&] { ReadSpikesTvn(dir.Write("spikes.tvn", c.text)); });
        EXPECT_NE(error.find(c.words), std::string::npos) << c.text << " gave " << error;
        EXPECT_NE(error.find("spikes.tvn"), std::string::npos) << error;
    }
}

// One number per line; a line is only parsed when values asks for it, so a fault is named by its
// line and its parameter.
TEST(ParamFile, EachLineOneNumberAndTheFaultNamedByLine) {
    ScratchDirectory dir;
    const std::string head = "10\r\n10\r\n10\r\n10\r\n4\r\n20\r\n 1.00000000000000E-0002\r\n";
    const ParamFile whole = ReadParamFile(dir.Write(
        "param.tvn", head + " 0.00000000000000E+0000\r\n 5.00000000000000E-0001\r\n0\r\n"
                            " 1.00000000000000E+0000\r\n2\r\n"));
    // values(n) returns the first n lines as numbers, here all twelve, with the last one the 2 of
    // the completion mark.
    EXPECT_EQ(whole.values(12), (std::vector<double>{10, 10, 10, 10, 4, 20, 0.01, 0, 0.5, 0, 1, 2}));

    // A seven-line file reads without error. Asking for nine values fails at the first missing
    // line, the eighth, which is named ton.
    const ParamFile shorter = ReadParamFile(dir.Write("short.tvn", head));
    EXPECT_EQ(shorter.values(7).back(), 0.01);
    EXPECT_NE(ErrorOf([&] { shorter.values(9); }).find("ends before ton"), std::string::npos);

    const ParamFile comma = ReadParamFile(dir.Write("comma.tvn", head + "0,5\r\n"));
    const std::string error = ErrorOf([&] { comma.values(8); });
    EXPECT_NE(error.find("line 8: ton is not a number: '0,5'"), std::string::npos) << error;
    EXPECT_NE(error.find("comma.tvn"), std::string::npos) << error;
    // A missing file throws at ReadParamFile itself, before any values are asked for.
    EXPECT_THROW(ReadParamFile(dir.File("missing.tvn")), ExchangeFileError);
}

} // namespace

// A large file has its second half read ahead on another thread. Whatever the file holds, and
// wherever it goes wrong (before the split, after it, right at it), the units or the error
// must be those one stream from the start gives: the same numbers, lines and bounds.
TEST(SpikesTvn, ReadingAheadGivesWhatOneStreamGives) {
    // Four units with 30, 1, 0 and 45 times, three times to a line, so a fault can fall in many
    // different lines for the error to name.
    std::string base = "4\r\n";
    std::mt19937 random(3);
    const int counts[] = {30, 1, 0, 45};
    for (int unit = 0; unit < 4; ++unit) {
        base += std::to_string(unit + 1) + " " + std::to_string(counts[unit]) + "\r\n";
        for (int k = 0; k < counts[unit]; ++k) {
            char number[40];
            std::snprintf(number, sizeof number, "%.14E", (random() % 100000) / 997.0);
            base += number;
            base += k % 3 == 2 ? "\r\n" : "  ";
        }
        base += "\r\n";
    }
    // Each fault at every ninth byte: a letter in place of the byte, the file cut there, and
    // a stray token after the units.
    std::vector<std::string> files{base, base + "9 ", base + "\r\n\r\nx\r\n", base + "1e400"};
    // For every ninth byte, one copy with that byte turned into 'q' and one cut just before it;
    // the cut at 0 gives an empty file.
    for (std::size_t at = 0; at < base.size(); at += 9) {
        std::string spoilt = base;
        spoilt[at] = 'q';
        files.push_back(spoilt);
        files.push_back(base.substr(0, at));
    }
    ScratchDirectory dir;
    // Turns a read into text: each unit's code and times in to_chars' shortest round-trip form, or
    // the error message, so that two readings compare as one string.
    const auto outcome = [](const std::string& path, std::uintmax_t readAheadFrom) {
        try {
            std::string text;
            char number[32];
            for (const SpikeTrain& unit : ReadSpikesTvn(path, readAheadFrom)) {
                text.append(number, std::to_chars(number, number + 32, unit.code).ptr);
                for (const double t : unit.times) {
                    text += ' ';
                    text.append(number, std::to_chars(number, number + 32, t).ptr);
                }
                text += '\n';
            }
            return text;
        } catch (const ExchangeFileError& e) {
            return std::string("error: ") + e.what();
        }
    };
    int errors = 0;
    for (const std::string& text : files) {
        const std::string path = dir.Write("spikes.tvn", text);
        // The largest offset gives the single-stream reading; 0 below gives the read-ahead one,
        // and the two must match whatever the file holds.
        const std::string whole = outcome(path, std::numeric_limits<std::uintmax_t>::max());
        // Counts the files whose single-stream reading ends in an error.
        errors += whole.rfind("error: ", 0) == 0;
        ASSERT_EQ(outcome(path, 0), whole) << "file of " << text.size() << " bytes";
    }
    // The table is not all one kind of outcome.
    EXPECT_GT(errors, 20);
    // More than 20 errors, and fewer errors than files, so both outcomes are exercised.
    EXPECT_LT(errors, int(files.size()));
}
