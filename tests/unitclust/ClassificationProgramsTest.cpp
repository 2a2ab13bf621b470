#include "ProgramRun.h"

#include "exchange/ResultFiles.h"
#include "exchange/RoutineTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorvex;
using quorvex::testing::ExchangeRun;

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Ten stimuli, at 1 .. 10 s, each an onset and an end record.
std::vector<StimRecord> TenStimuli() {
    std::vector<StimRecord> stim;
    for (int s = 1; s <= 10; ++s) {
        stim.push_back({double(s), 100});
        stim.push_back({s + 0.05, 200});
    }
    return stim;
}

// Four units of a pairs data set with curves of known shape:
//  6 (1.1): every 100 ms from 0.503 s, 100 spikes;
//  7 (1.2): 30 ms and 500 ms after each stimulus;
//  8 (1.3): every 50 ms from 0.5012 s, 200 spikes;
//  9 (1.4): spread over the recording without a rhythm.
std::map<int, std::vector<double>> KnownUnits() {
    std::map<int, std::vector<double>> u;
    for (int k = 0; k < 100; ++k)
        u[6].push_back(0.503 + 0.1 * k);
    for (int s = 1; s <= 10; ++s) {
        u[7].push_back(s + 0.03);
        u[7].push_back(s + 0.5);
    }
    for (int k = 0; k < 200; ++k)
        u[8].push_back(0.5012 + 0.05 * k);
    for (int k = 0; k < 40; ++k)
        u[9].push_back(0.3 + 0.26 * k + 0.013 * ((k * 7) % 5));
    return u;
}
constexpr double kLastTime = 10.5; // unit 7's last spike

ParamRecord BaseParam() {
    return quorvex::testing::ClassificationParam(1, 3, 4, 4, 2, 3, 0.01, 0.0, 0.0, 15);
}

// Where the results browser draws row q (from 1) of a routine's matrix file: the X rule by
// routine index, from parameter file lines 7 (bin), 8 (start) and 10 (L, 0: the recording).
double BrowserX(int routine, const ParamRecord& p, int q) {
    if (routine == 4 || routine == 5) {
        const double lag = p.lag_max != 0 ? p.lag_max : std::trunc(kLastTime / p.bin);
        return (q - lag) * p.bin;
    }
    return p.ton + q * p.bin;
}

struct Results {
    DimensionFileRead dimension;
    ResultMatrixRead matrix;
    ClassTableRead classes;
    std::string classTitle;

    // The value the browser draws for the unit with this code at x.
    double at(int code, double x, int routine, const ParamRecord& p) const {
        int column = 0;
        for (int j = 0; j < dimension.data.columns; ++j)
            if (dimension.data.codes[j] == code) column = j + 1;
        EXPECT_NE(column, 0) << "unit " << code << " not in param.data";
        for (int q = 1; q < matrix.data.rows && column; ++q)
            if (std::abs(BrowserX(routine, p, q) - x) < 1e-9) return matrix.data.at(q, column);
        ADD_FAILURE() << "no row drawn at " << x;
        return std::nan("");
    }
};

Results ReadResults(const ExchangeRun& x, int routine, int clases) {
    const RoutineInfo& r = RoutineAt(static_cast<Routine>(routine));
    Results out;
    out.dimension = ReadDimensionFile(x.File("param.data"));
    out.matrix = ReadResultMatrixFile(x.File(r.matrixFile), out.dimension.data.rows1,
                                      out.dimension.data.columns);
    const QString classFile = QString("Classes/") + r.classFile;
    out.classes = ReadClassFile(x.File(classFile.toStdString()), clases);
    const std::string text = x.read(classFile);
    out.classTitle = text.substr(0, text.find('\n'));
    return out;
}

} // namespace

// Every program of the Classification menu runs end to end on the same small recording: its
// files carry the names the workbench looks for, read back with the workbench's readers, and
// the browser's X rule finds each curve's known feature at its place.
TEST(ClassificationPrograms, EachCurveMeetsTheBrowserAtItsKnownFeature) {
    struct Case {
        const char* program;
        int routine;
        const char* title;
        std::function<void(ParamRecord&)> settings;
        int unit;
        double x, value;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"unitclust", 3, "PSTH classes", [](ParamRecord& p) { p.toff = 0.1; }, 7, 0.04,
         // 10 spikes in the 10-ms bin 30 ms after the stimulus, n = 10.5 / 0.1, drawn at
         // start + q bin, one bin after the bin's centre
         10 / (0.01 * 105), "PSTH bin at 30 ms (drawn one bin late)"},
        // 99 pairs one period apart over what a Poisson train of 100 spikes in 10.5 s would
        // give in the 10-ms bin at 0.1 s.
        {"autoclust", 4, "Autocorrelation classes", {}, 6, 0.1,
         99 / (100 * 99 / (10.5 * 10.5) * 0.01 * (10.5 - 0.1)), "99 pairs one period apart"},
        {"autoclust", 4, "Autocorrelation classes", {}, 6, -0.1,
         99 / (100 * 99 / (10.5 * 10.5) * 0.01 * (10.5 - 0.1)), "mirrored"},
        {"autoclust", 4, "Autocorrelation classes", {}, 6, 0.0, 0.0,
         "no two spikes within half a bin at lag 0"},
        {"stimclust",
         5,
         "Crosscorrelation classes",
         {},
         7,
         0.03,
         1.0,
         "one spike per stimulus 30 ms after it"},
        {"freqclust", 6, "Frequency histogram classes",
         [](ParamRecord& p) { p.bin = 5, p.ton = 5, p.toff = 30; }, 8, 25.0, 199,
         "199 intervals of 50 ms: 20 Hz, in the row 20-25 Hz drawn at its upper edge"},
        {"intervclust", 7, "ISI histogram classes",
         [](ParamRecord& p) { p.bin = 10, p.ton = 10, p.toff = 120; }, 6, 110.0, 99,
         "99 intervals of 100 ms, in the row 100-110 ms"},
        {"ratecurve", 8, "Rate vs Time classes", [](ParamRecord& p) { p.bin = 1; }, 7, 2.0, 2,
         "1.03 and 1.5 s in the row 1-2 s"},
        {"ratecurve", 8, "Rate vs Time classes", [](ParamRecord& p) { p.bin = 1; }, 7, 11.0, 4,
         "10.03 and 10.5 s, the last spike, in the last row 10-10.5 s, over its 0.5 s"},
        {"freqclust2", 9, "Rate histogram classes",
         [](ParamRecord& p) { p.bin = 0.02, p.toff = 0.2; }, 6, 0.12, 1 / 0.02,
         "every interval ends at 100 ms, in the row 100-120 ms: rate 1 / bin there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.program << ": " << c.why);
        ExchangeRun x;
        x.program = c.program;
        ParamRecord p = BaseParam();
        if (c.settings) c.settings(p);
        x.writeInputs(KnownUnits(), TenStimuli(), p);
        const auto run = x.run("3");
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(EndsWith(x.read("param.tvn"), "3.000000"));
        EXPECT_EQ(x.savedFigures(), 3); // a page of three, a page of one, the class map

        const Results r = ReadResults(x, c.routine, p.clases);
        ASSERT_TRUE(r.dimension.ok()) << r.dimension.error->describe();
        ASSERT_TRUE(r.matrix.ok()) << r.matrix.error->describe();
        ASSERT_TRUE(r.classes.ok()) << r.classes.error->describe();
        EXPECT_EQ(r.dimension.data.codes, (std::vector<int>{6, 7, 8, 9}));
        // The final line end gives the reader the extra row the dimension file makes room for.
        EXPECT_EQ(r.matrix.data.rowsRead, r.dimension.data.rows1);
        EXPECT_EQ(r.classTitle, c.title);
        int members = 0;
        for (const auto& line : r.classes.data.lines)
            for (const double label : line)
                members += label != 0.0;
        EXPECT_EQ(members, 4);
        EXPECT_NEAR(r.at(c.unit, c.x, c.routine, p), c.value, 5e-5); // written with 4 decimals
    }
}

// Maximum Lag 0 stands for the whole recording: L = Trunc(recording time / bin), rows for the
// lags 1 - L .. L, and the browser's rule with that L still puts lag 0 at x = 0.
TEST(ClassificationPrograms, AutocorrelogramsOverTheWholeRecording) {
    ExchangeRun x;
    x.program = "autoclust";
    ParamRecord p = BaseParam();
    p.bin = 0.1;
    p.lag_max = 0;
    x.writeInputs(KnownUnits(), TenStimuli(), p);
    const auto run = x.run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("L =\n\n     105\n"), std::string::npos) << run.out;
    const Results r = ReadResults(x, 4, p.clases);
    ASSERT_TRUE(r.matrix.ok());
    EXPECT_EQ(r.dimension.data.rows1, 2 * 105 + 1);
    // No unit has two spikes within 50 ms of each other; unit 8's pairs exactly 50 ms apart
    // are half way and go to lag 1.
    for (const int unit : {6, 7, 8, 9})
        EXPECT_EQ(r.at(unit, 0.0, 4, p), 0.0) << unit;
    EXPECT_GT(r.at(8, 0.1, 4, p), 1.0);
    // Unit 6 every 100 ms: 99 pairs one bin apart, 98 two bins apart, over the Poisson
    // expectation of 100 spikes in 10.5 s.
    const double perArea = 100 * 99 / (10.5 * 10.5);
    EXPECT_NEAR(r.at(6, 0.1, 4, p), 99 / (perArea * 0.1 * (10.5 - 0.1)), 5e-5);
    EXPECT_NEAR(r.at(6, -0.2, 4, p), 98 / (perArea * 0.1 * (10.5 - 0.2)), 5e-5);
}

// Settings the curves cannot be built from end the run with words naming them, before any
// result file, and leave the completion mark at 2.
TEST(ClassificationPrograms, UnusableSettingsEndTheRunWithoutResults) {
    struct Case {
        const char* program;
        std::function<void(ParamRecord&)> settings;
        bool stimuli;
        const char* starts;
        const char* message;
        const char* normalisation = nullptr;
    };
    const std::vector<Case> cases = {
        {"freqclust", [](ParamRecord& p) { p.bin = 5, p.ton = 50, p.toff = 20; }, true, nullptr,
         "the maximum 20 Hz must be above the minimum 50 Hz"},
        {"intervclust", [](ParamRecord& p) { p.bin = 0, p.ton = 1, p.toff = 20; }, true, nullptr,
         "ISI histograms step must be a number above 0, not 0"},
        {"stimclust", {}, false, nullptr, "stim.tvn holds no stimulus"},
        {"autoclust", [](ParamRecord& p) { p.lag_max = -4; }, true, nullptr,
         "Maximum Lag must be 0 (the whole recording) or a number of bins above 0, not -4"},
        {"autoclust", [](ParamRecord& p) { p.lag_max = 0, p.bin = 1e-7; }, true, nullptr,
         "The autocorrelograms would take 210000001 rows for 4 units, more than 50000000 "
         "values, with Maximum Lag 0 (the whole recording, 105000000 bins) and Bin size 1e-07 s"},
        // 2 L rows for 4 units are exactly the limit; the dimension file's extra row is one
        // row too many for the browser.
        {"autoclust", [](ParamRecord& p) { p.lag_max = 6250000; }, true, nullptr,
         "would take 12500001 rows for 4 units, more than 50000000 values, with Maximum Lag "
         "6250000 and Bin size 0.01 s: choose a larger bin or a smaller Maximum Lag."},
        {"unitclust", [](ParamRecord& p) { p.bin = 1e-9, p.toff = 0.1; }, true, nullptr,
         "The histograms would take 100000002 rows for 4 units, more than 50000000 values, "
         "with Bin size 1e-09 s from Start Time 0 s to Stop Time 0.1 s: choose a larger bin"},
        // More bins than an int counts: the message says so rather than asking for a longer
        // range.
        {"ratecurve", [](ParamRecord& p) { p.bin = 1e-9, p.toff = 100; }, true, nullptr,
         "The rate curves would take 100000000001 rows for 4 units, more than 50000000 "
         "values, with Bin size 1e-09 s from Start Time 0 s to Stop Time 100 s"},
        // Rows are decided on a grid of 1e-9 of the setting's unit.
        {"ratecurve", [](ParamRecord& p) { p.bin = 1e-12, p.toff = 100; }, true, nullptr,
         "Bin size 1e-12 s is finer than the grid of 0.000000001 s the times and settings are "
         "compared on: choose a larger bin."},
        {"freqclust", [](ParamRecord& p) { p.bin = 1e-9, p.toff = 50; }, true, nullptr,
         "with Bin size (step) 1e-09 Hz from the minimum 0 Hz to the maximum 50 Hz: choose a "
         "larger step"},
        {"freqclust2", [](ParamRecord& p) { p.bin = 1e-9, p.toff = 100; }, true, nullptr,
         "The rate histograms would take 100000000001 rows for 4 units, more than 50000000 "
         "values, with Bin size 1e-09 s from Start Time 0 s to Stop Time 100 s"},
        {"ratecurve", [](ParamRecord& p) { p.ton = 5, p.toff = 4, p.bin = 1; }, true, nullptr,
         "The rate curves need a Stop Time after the Start Time 5 s, not 4 s"},
        {"freqclust2", {}, true, nullptr,
         "QUORVEX_NORMALISATION must be one of none, peak, area, z-score, not \"shape\"",
         "shape"},
        {"freqclust2", {}, true, "0", "QUORVEX_KMEANS_STARTS must be a whole number from 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ExchangeRun x;
        x.program = c.program;
        x.normalisation = c.normalisation;
        ParamRecord p = BaseParam();
        if (c.settings) c.settings(p);
        x.writeInputs(KnownUnits(), c.stimuli ? TenStimuli() : std::vector<StimRecord>{}, p);
        const auto run = x.run("1", c.starts);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err.rfind(std::string(c.program) + ": error: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(EndsWith(x.read("param.tvn"), "\r\n2\r\n"));
        EXPECT_FALSE(x.exists("param.data"));
        EXPECT_TRUE(x.savedFiles("*").isEmpty());
    }
}

// Several starts: the console says how many and which error was kept, and more starts never
// keep a worse classification than the first of them (the first start is the same run).
TEST(ClassificationPrograms, TheConsoleShowsTheStartsAndTheErrorKept) {
    auto errorOf = [](const std::string& out) {
        const auto at = out.find("err =\n\n");
        EXPECT_NE(at, std::string::npos) << out;
        return at == std::string::npos ? std::nan("") : std::stod(out.substr(at + 7));
    };
    ExchangeRun x;
    ParamRecord p = BaseParam();
    p.toff = 0.6;
    p.clases = 3;
    x.writeInputs(KnownUnits(), TenStimuli(), p);
    const auto one = x.run("7");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.out.find("starts =\n\n     1\n"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("normalisation =\n\nnone\n"), std::string::npos) << one.out;
    x.writeParam(p);
    const auto many = x.run("7", "12");
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_NE(many.out.find("starts =\n\n     12\n"), std::string::npos) << many.out;
    EXPECT_LE(errorOf(many.out), errorOf(one.out));
    // The normalisation is echoed by its own name however it was spelled.
    x.normalisation = "Z score";
    x.writeParam(p);
    const auto scaled = x.run("7");
    ASSERT_EQ(scaled.status, 0) << scaled.err;
    EXPECT_NE(scaled.out.find("normalisation =\n\nz-score\n"), std::string::npos) << scaled.out;
}
