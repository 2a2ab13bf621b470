#include "exchange/ExchangeReaders.h"

#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace quorvex;
using quorvex::testing::ScratchDirectory;

namespace {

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
    std::mt19937 random(5);
    std::uniform_int_distribution<int> digits(1, 16), separator(0, 3);
    const char* separators[] = {" ", "\r\n", "\t", "  \n"};
    std::string text;
    std::vector<double> expected;
    while (text.size() < 3u << 20) {
        char number[64];
        const double v = std::ldexp(static_cast<double>(random()), -(random() % 40));
        std::snprintf(number, sizeof number, "%.*E", digits(random), v);
        text += number;
        text += separators[separator(random)];
        expected.push_back(std::strtod(number, nullptr));
    }
    // One number far longer than a block, then one more after it; whole records.
    if (expected.size() % 2 != 0) {
        text += "8 ";
        expected.push_back(8);
    }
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
        const std::string error = ErrorOf([&] { ReadStimTvn(dir.Write("stim.tvn", c.text)); });
        EXPECT_NE(error.find(c.words), std::string::npos) << c.text << " gave " << error;
        EXPECT_NE(error.find("stim.tvn"), std::string::npos) << error;
    }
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
            if (std::isnan(c.numbers[i]))
                EXPECT_TRUE(std::isnan(read[i])) << c.text;
            else
                EXPECT_EQ(read[i], c.numbers[i]) << c.text;
        }
    }
    EXPECT_NE(ErrorOf([&] { ReadStimTvn(dir.File("missing.tvn")); }).find("missing.tvn"),
              std::string::npos);
}

TEST(SpikesTvn, ReadsEveryUnitAndRefusesWhatCannotBeOne) {
    ScratchDirectory dir;
    const std::string good = dir.Write(
        "spikes.tvn", "2\r\n63 2  5.00000000000000E-0001  7.50000000000000E-0001 4 0 ");
    const std::vector<SpikeTrain> units = ReadSpikesTvn(good);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].code, 63);
    EXPECT_EQ(units[0].times, (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(units[1].code, 4);
    EXPECT_TRUE(units[1].times.empty());
    EXPECT_TRUE(ReadSpikesTvn(dir.Write("none.tvn", "0\r\n")).empty());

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

TEST(ParamFile, EachLineOneNumberAndTheFaultNamedByLine) {
    ScratchDirectory dir;
    const std::string head = "10\r\n10\r\n10\r\n10\r\n4\r\n20\r\n 1.00000000000000E-0002\r\n";
    const ParamFile whole = ReadParamFile(dir.Write(
        "param.tvn", head + " 0.00000000000000E+0000\r\n 5.00000000000000E-0001\r\n0\r\n"
                            " 1.00000000000000E+0000\r\n2\r\n"));
    EXPECT_EQ(whole.values(12), (std::vector<double>{10, 10, 10, 10, 4, 20, 0.01, 0, 0.5, 0, 1, 2}));

    const ParamFile shorter = ReadParamFile(dir.Write("short.tvn", head));
    EXPECT_EQ(shorter.values(7).back(), 0.01);
    EXPECT_NE(ErrorOf([&] { shorter.values(9); }).find("ends before ton"), std::string::npos);

    const ParamFile comma = ReadParamFile(dir.Write("comma.tvn", head + "0,5\r\n"));
    const std::string error = ErrorOf([&] { comma.values(8); });
    EXPECT_NE(error.find("line 8: ton is not a number: '0,5'"), std::string::npos) << error;
    EXPECT_NE(error.find("comma.tvn"), std::string::npos) << error;
    EXPECT_THROW(ReadParamFile(dir.File("missing.tvn")), ExchangeFileError);
}

} // namespace

// Stretches of a file that meet read every token once, whether a boundary falls inside a
// token, on its first byte, on the separator after it, or between the two bytes of a CR LF.
TEST(NumberStream, StretchesThatMeetReadEveryTokenOnce) {
    const std::string text = "12 3.5\r\n-7.25E+0002\t0.001  \r\n99 1e3 42";
    const std::vector<double> all{12, 3.5, -725, 0.001, 99, 1000, 42};
    ScratchDirectory dir;
    const std::string file = dir.Write("numbers.tvn", text);
    auto readRange = [&](std::uintmax_t begin, std::uintmax_t end) {
        NumberStream stretch(file, begin, end);
        std::vector<double> out;
        for (double v; stretch.next(v);)
            out.push_back(v);
        return out;
    };
    for (std::uintmax_t cut = 0; cut <= text.size(); ++cut) {
        for (std::uintmax_t second = cut; second <= text.size(); second += 5) {
            std::vector<double> read = readRange(0, cut);
            for (const auto& [b, e] : {std::pair{cut, second}, std::pair{second, UINTMAX_MAX}}) {
                const std::vector<double> part = readRange(b, e);
                read.insert(read.end(), part.begin(), part.end());
            }
            ASSERT_EQ(read, all) << "cuts at " << cut << " and " << second;
        }
    }
}

// A file of full-recording size is scanned on all cores; the units must come back the same,
// and every fault must still be reported as the reader in order reports it, with its line.
TEST(SpikesTvn, ALargeFileReadsTheSameAndItsFaultsAreNamedByLine) {
    std::mt19937 random(9);
    std::uniform_real_distribution<double> time(0.0, 500.0);
    const int units = 60, spikes = 3500; // some 5 MB, past the size read on all cores
    std::vector<SpikeTrain> expected;
    std::vector<std::string> lines{std::to_string(units)};
    for (int u = 1; u <= units; ++u) {
        SpikeTrain train;
        train.code = 6 * u + 1;
        lines.push_back(std::to_string(6 * u + 1));
        lines.push_back(std::to_string(spikes));
        for (int k = 0; k < spikes; ++k) {
            char number[40];
            std::snprintf(number, sizeof number, "%22.14E", time(random));
            lines.emplace_back(number);
            train.times.push_back(std::strtod(number, nullptr));
        }
        expected.push_back(std::move(train));
    }
    auto joined = [](const std::vector<std::string>& all) {
        std::string text;
        for (const std::string& line : all)
            text += line + "\r\n";
        return text;
    };
    ScratchDirectory dir;
    const std::string text = joined(lines);
    ASSERT_GT(text.size(), 4u << 20);
    const std::vector<SpikeTrain> read = ReadSpikesTvn(dir.Write("spikes.tvn", text));
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t u = 0; u < read.size(); ++u) {
        EXPECT_EQ(read[u].code, expected[u].code) << "unit " << u + 1;
        ASSERT_EQ(read[u].times, expected[u].times) << "unit " << u + 1;
    }

    // Line numbers count from 1: the unit count is line 1, unit u's code is line
    // 2 + (u - 1) * (spikes + 2), its count the next line, its times the lines after.
    const std::size_t lastUnitTimes = 2 + std::size_t(units - 1) * (spikes + 2) + 2;
    const struct {
        const char* name;
        std::function<void(std::vector<std::string>&)> spoil;
        std::string words;
    } faults[] = {
        {"text late in the file",
         [&](auto& l) { l[lastUnitTimes + 100 - 1] = "0.5x"; },
         "line " + std::to_string(lastUnitTimes + 100) +
             ": '0.5x' is not a number (the spike times of unit 60)"},
        {"a number after the last unit", [](auto& l) { l.push_back("7"); },
         "follows the last of the 60 units"},
        {"one unit more declared than written", [](auto& l) { l[0] = "61"; },
         "ends before the code of unit 61"},
        {"a spike count one too many",
         [&](auto& l) { l[lastUnitTimes - 2] = std::to_string(spikes + 1); },
         "ends within the spike times of unit 60: 3500 of 3501 read"},
        {"an infinite time", [&](auto& l) { l[lastUnitTimes] = "inf"; },
         "value 2 of the spike times of unit 60 is Inf"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> spoilt = lines;
        f.spoil(spoilt);
        const std::string error =
            ErrorOf([&] { ReadSpikesTvn(dir.Write("spikes.tvn", joined(spoilt))); });
        EXPECT_NE(error.find(f.words), std::string::npos) << error;
    }
}
