// quorvex-batch's burst, STTC and conditioned outputs: the library's and the core's own results,
// written whole, and nothing written when an option is refused.
#include "BatchProcess.h"
#include "BurstAnalysis.h"
#include "ConditionedSpikes.h"
#include "RecordingImport.h"
#include "exchange/ExchangeFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <charconv>
#include <optional>

using namespace quorvex;
using namespace quorvex::bursts;
using quorvex::testing::FilesUnder;
using quorvex::testing::readFile;
using quorvex::testing::RunBatch;
using quorvex::testing::SampleFile;
using quorvex::testing::writeFile;

namespace {

// Unit 1.0 (code 5) bursts three times, 2.1 (code 11) twice with one spike alone between,
// 3.0 (code 15) fires near 1.0's bursts; 4.2 (code 22) has one spike, 1000 is a stimulus.
const char kRecording[] =
    "0.1 1.0\n0.12 3.0\n0.15 1.0\n0.2 1.0\n0.25 1.0\n0.5 2.1\n0.55 2.1\n0.6 2.1\n"
    "1.3 4.2\n2.0 1.0\n2.05 1.0\n2.07 3.0\n2.1 1.0\n2.5 1000\n3.0 2.1\n4.0 2.1\n4.02 2.1\n"
    "4.04 2.1\n4.06 2.1\n5.0 1.0\n5.01 1.0\n5.02 1.0\n5.03 3.0\n6.0 3.0\n";

// Splits the file on '\n' and each line on ',' with no quoting, so a cell can never hold a comma.
// Empty lines are skipped, which drops the piece after the final newline. An empty cell stays an
// empty string, so "a,,b" gives three cells.
std::vector<std::vector<std::string>> CsvRows(const QString& path) {
    std::vector<std::vector<std::string>> rows;
    for (const QByteArray& line : readFile(path).split('\n')) {
        if (line.isEmpty()) continue;
        std::vector<std::string> cells;
        for (const QByteArray& cell : line.split(','))
            cells.push_back(cell.toStdString());
        rows.push_back(std::move(cells));
    }
    return rows;
}

// An empty cell reads as nullopt, so it matches an optional value that is undefined. Text that
// from_chars cannot take whole, such as "1.5x", gives -1e300 so that it matches no expected value.
// A number must parse to exactly the library's double, so the file has to print values that read
// back unchanged.
std::optional<double> Cell(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return -1e300; // never equal
    return value;
}

// Reads the recording with 1000 and 2000 as the two identifiers, the same way the batch run reads
// it. The library results are then computed on the same data set. A failed import is reported, but
// the test still returns whatever data came back.
DataSet Imported(const std::string& path) {
    ImportOptions options;
    options.identifier1 = "1000";
    options.identifier2 = "2000";
    const ImportOutcome read = ImportRecording(SpikeFileLayout::Pairs, path, options);
    EXPECT_TRUE(read.ok()) << read.error->describe();
    return read.data;
}

} // namespace

// The files hold exactly the library's results on the data set read: bursts by the chosen
// method with its --set parameters, every pair's STTC (empty where it is undefined) with its
// significance, and the network line.
TEST(BatchBurstOutputs, TablesHoldTheLibrarysResultsForTheRecordingRead) {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("small.txt");
    writeFile(file, kRecording);
    const QString out = scratch.filePath("out");
    // mi_start_isi is written with a decimal comma. The library call below uses 0.06, so the
    // tables only match if the run reads "0,06" as 0.06.
    const auto run = RunBatch({"--pairs", file, "--bursts", "mi", "--set", "mi_start_isi=0,06",
                               "--set", "isin_spikes=3", "--set", "isin_min_units=2", "--sttc",
                               "0.05", "--set", "sttc_connections=1", "--set",
                               "sttc_surrogates=50", "--out", out});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");

    const DataSet data = Imported(file.toStdString());
    const std::vector<UnitTrain> trains = BurstTrains(data);
    // Units 1.0, 2.1, 3.0 and 4.2; the 1000 lines are the stimulus and make no unit.
    ASSERT_EQ(trains.size(), 4u);
    MaxIntervalParameters mi;
    mi.startIsi = 0.06;
    // The same maximum-interval parameters the run was given, so bursts.csv must hold exactly
    // these bursts in this order.
    const std::vector<UnitBursts> found = DetectAllBursts(trains, mi, 1);
    IsiNParameters isiN;
    isiN.spikes = 3;
    isiN.minUnits = 2;
    const NetworkBurstResult network = DetectIsiNBursts(trains, isiN, 1);
    SttcParameters sttc;
    sttc.connections = true;
    sttc.surrogates = 50;
    const ConnectionsOutcome pairs = FunctionalConnections(trains, sttc, data.RecordingTime);

    // bursts.csv
    std::vector<std::vector<std::string>> expected{{"unit", "electrode", "burst", "start_s", "end_s", "spikes"}};
    std::size_t total = 0;
    for (const UnitBursts& unit : found) {
        int number = 0;
        for (const Burst& b : unit.bursts) {
            ++total;
            // The electrode label is the code's quotient and remainder by 5: code 11 gives "2.1",
            // code 22 gives "4.2" and code 5 gives "1.0".
            const std::string label = std::to_string(unit.code / 5) + "." + std::to_string(unit.code % 5);
            // Start and end are left empty here because they are compared as numbers through Cell
            // below, not as text.
            expected.push_back({std::to_string(unit.code), label, std::to_string(++number), "",
                                "", std::to_string(b.spikes())});
        }
    }
    ASSERT_GE(total, 4u); // 1.0 thrice, 2.1 at least once: the fixture shows something
    const auto burstRows = CsvRows(out + "/bursts.csv");
    // A header plus one row per burst, in the order DetectAllBursts returns units and their
    // bursts.
    ASSERT_EQ(burstRows.size(), expected.size());
    // Row 0 is the header, checked after the loop.
    std::size_t row = 1;
    for (const UnitBursts& unit : found)
        for (const Burst& b : unit.bursts) {
            SCOPED_TRACE(row);
            EXPECT_EQ(burstRows[row][0], expected[row][0]);
            EXPECT_EQ(burstRows[row][1], expected[row][1]);
            EXPECT_EQ(burstRows[row][2], expected[row][2]);
            EXPECT_EQ(Cell(burstRows[row][3]), b.start);
            EXPECT_EQ(Cell(burstRows[row][4]), b.end);
            EXPECT_EQ(burstRows[row][5], expected[row][5]);
            ++row;
        }
    EXPECT_EQ(burstRows[0], expected[0]);
    // Counts the exact text "0.1," so the first burst's start must be printed as the short "0.1".
    EXPECT_EQ(readFile(out + "/bursts.csv").count("0.1,"), 1) << "0.1 stays 0.1";

    // network-bursts.csv
    const auto networkRows = CsvRows(out + "/network-bursts.csv");
    // A header and one row per network burst. The check that there is at least one burst comes
    // after, so the loop below is never vacuous.
    ASSERT_EQ(networkRows.size(), network.bursts.size() + 1);
    ASSERT_FALSE(network.bursts.empty());
    for (std::size_t k = 0; k < network.bursts.size(); ++k) {
        const NetworkBurst& b = network.bursts[k];
        // Start and end are copied from the file's own row so the vector comparison skips them.
        // They are checked numerically on the next two lines.
        EXPECT_EQ(networkRows[k + 1],
                  (std::vector<std::string>{std::to_string(k + 1), networkRows[k + 1][1],
                                            networkRows[k + 1][2], std::to_string(b.units.size()),
                                            std::to_string(b.spikes), std::to_string(b.peakUnits)}));
        EXPECT_EQ(Cell(networkRows[k + 1][1]), b.start);
        EXPECT_EQ(Cell(networkRows[k + 1][2]), b.end);
    }

    // burst-stats.csv: a row per unit, the network line last.
    const auto statsRows = CsvRows(out + "/burst-stats.csv");
    // A header, one row per unit, and the network line.
    ASSERT_EQ(statsRows.size(), trains.size() + 2);
    const std::vector<BurstStatistics> stats = ComputeBurstStatistics(trains, found, data.RecordingTime);
    for (std::size_t u = 0; u < stats.size(); ++u) {
        // values[0] is the file's column 0, and values[c] for c ≥ 1 is column c + 1. The file's
        // column 1 has no counterpart in these values and is not checked.
        const std::vector<std::optional<double>> values = BurstStatisticsValues(stats[u]);
        EXPECT_EQ(Cell(statsRows[u + 1][0]), values[0]);
        for (std::size_t c = 1; c < values.size(); ++c)
            EXPECT_EQ(Cell(statsRows[u + 1][c + 1]), values[c]) << "unit " << stats[u].code << " column " << c;
    }
    const NetworkBurstSummary summary =
        SummariseNetworkBursts(network.bursts, data.RecordingTime, data.TotalSpikes());
    // The network line is the last row. Its count is in column 5, its rate per minute in column 6
    // and its mean unit count in the last column.
    EXPECT_EQ(statsRows.back()[0], "network");
    EXPECT_EQ(Cell(statsRows.back()[5]), static_cast<double>(summary.count));
    EXPECT_EQ(Cell(statsRows.back()[6]), summary.perMinute);
    EXPECT_EQ(Cell(statsRows.back().back()), summary.meanUnits);

    // sttc.csv: every pair a < b, with its significance.
    const auto sttcRows = CsvRows(out + "/sttc.csv");
    // 4 units give 4·3/2 = 6 pairs, plus the header.
    ASSERT_EQ(sttcRows.size(), 7u); // 6 pairs of 4 units
    EXPECT_EQ(sttcRows[0], (std::vector<std::string>{"unit_a", "unit_b", "sttc", "significant"}));
    ASSERT_EQ(pairs.pairs.size(), 6u);
    const SttcMatrix matrix = AllPairsSttc(trains, 0.05, data.RecordingTime, 1);
    std::size_t k = 0;
    // k walks the pairs with a < b, row by row: (0,1), (0,2), (0,3), (1,2), (1,3), (2,3). The file
    // and FunctionalConnections must list the pairs in that same order.
    for (std::size_t a = 0; a < matrix.size(); ++a)
        for (std::size_t b = a + 1; b < matrix.size(); ++b, ++k) {
        const FunctionalConnection& p = pairs.pairs[k];
        const std::vector<std::string>& cells = sttcRows[k + 1];
        SCOPED_TRACE(cells[0] + "," + cells[1]);
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_EQ(cells[0], std::to_string(p.codeA));
        EXPECT_EQ(cells[1], std::to_string(p.codeB));
        EXPECT_LT(p.codeA, p.codeB);
        EXPECT_EQ(Cell(cells[2]), p.sttc);
        // The connection result and the plain all-pairs matrix must agree on every value,
        // undefined ones included.
        EXPECT_EQ(Cell(cells[2]), matrix.at(a, b));
        // An undefined STTC leaves both the value cell and the significance cell empty; otherwise
        // significance is "1" or "0".
        EXPECT_EQ(cells[3], p.sttc ? (p.significant ? "1" : "0") : "");
    }

    // What only the run knows, for the summary script.
    const auto summaryRows = CsvRows(out + "/recording-summary.csv");
    // A header and one data row: the unit count, the total spikes and the recording time.
    ASSERT_EQ(summaryRows.size(), 2u);
    EXPECT_EQ(summaryRows[1][0], "4");
    EXPECT_EQ(summaryRows[1][1], std::to_string(data.TotalSpikes()));
    EXPECT_EQ(Cell(summaryRows[1][2]), data.RecordingTime);
}

// Refused before the spike file is read, exit status 2 naming the option: an older directory
// keeps exactly what it held.
TEST(BatchBurstOutputs, RefusedOptionsNameTheirFaultAndWriteNothing) {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("small.txt");
    writeFile(file, kRecording);
    const QString out = scratch.filePath("out");
    QDir().mkpath(out);
    // A stale file from an earlier run. Every refused case must leave it, and only it, in place
    // and unchanged.
    writeFile(out + "/bursts.csv", "older\n");
    struct Case {
        QStringList arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--bursts", "maxint"}, "--bursts maxint: the methods are mi (maximum interval), logisi and surprise"},
        {{"--sttc", "0"}, "--sttc 0: the tiling window DT is a positive number of seconds"},
        {{"--sttc", "-0.05"}, "--sttc -0.05: the tiling window DT is a positive number"},
        {{"--sttc", "1e-3"}, "--sttc 1e-3: the tiling window DT"},
        {{"--sttc", "0.0000000005"}, "--sttc 0.0000000005: the tiling window DT"},
        {{"--one-window", "20-40"}, "--one-window 20-40: MAX-MIN in whole hertz with MAX above MIN"},
        {{"--one-window", "40-40"}, "--one-window 40-40: MAX-MIN"},
        {{"--one-window", "40.5-20"}, "--one-window 40.5-20: MAX-MIN"},
        {{"--bursts", "mi", "--set", "mi_min_spikes=1"}, "--set mi_min_spikes=1: Minimum spikes"},
        {{"--bursts", "mi", "--set", "logisi_cutoff=0.2"},
         "--set logisi_cutoff=0.2: this setting counts only with --bursts logisi"},
        {{"--set", "isin_spikes=5"}, "--set isin_spikes=5: this setting counts only with --bursts"},
        {{"--bursts", "surprise", "--set", "network_method=units_together", "--set", "isin_spikes=5"},
         "--set isin_spikes=5: this setting counts only with --set network_method=isi_n"},
        {{"--bursts", "surprise", "--set", "network_method=waves"},
         "--set network_method=waves: the network burst methods are isi_n and units_together"},
        {{"--set", "sttc_surrogates=10"}, "--set sttc_surrogates=10: this setting counts only with --sttc DT"},
        {{"--sttc", "0.05", "--set", "sttc_dt=0.01"}, "--set sttc_dt=0.01: the tiling window is given as --sttc DT"},
    };
    // Each case runs against the same directory, so a case that wrote anything would also fail
    // every case after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto run = RunBatch(QStringList{"--pairs", file} + c.arguments + QStringList{"--out", out});
        EXPECT_EQ(run.status, 2) << run.out;
        // The message must begin stderr, right after the program name. The listed texts are
        // prefixes, so more explanation may follow them.
        EXPECT_EQ(run.err.rfind(std::string("quorvex-batch: ") + c.message, 0), 0u) << run.err;
        // Nothing reaches stdout, not even a line about the import.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FilesUnder(out), QStringList{"bursts.csv"});
        EXPECT_EQ(readFile(out + "/bursts.csv"), "older\n");
    }
}

// Conditioned Spikes as the window runs them: the list Save List writes and the last pass's
// spikes, from the core's own functions.
TEST(BatchBurstOutputs, ConditionedOutputsAreTheCoresOwn) {
    const QString sample = SampleFile("culture_pairs.txt");
    QTemporaryDir scratch;
    const QString out = scratch.filePath("out");
    // The steps run in the order given. The second window's "60,0-30" uses a decimal comma and
    // must be read as 60 and 30.
    const auto run = RunBatch({"--pairs", sample, "--one-window", "40-20", "--sweep", "--one-window",
                               "60,0-30", "--population", "--out", out});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const DataSet data = Imported(sample.toStdString());
    RateMatrix rates;
    // The rates are computed once and shared by both passes and the sweep, just as the run uses
    // one data set for all its steps.
    ComputeRates(data, rates);
    const ConditionedPassOutcome first = ConditionedPass(data, rates, 40, 20);
    const SweepOutcome sweep = SweepWindows(data, rates);
    const ConditionedPassOutcome last = ConditionedPass(data, rates, 60, 30);
    // Confirms the sample gives a first pass with correlated units, so the list compares real
    // lines.
    ASSERT_GT(first.correlated, 0);
    // Rebuilds the list in step order: the title, the 40-20 window, the sweep's lines, then the
    // 60-30 window, with a blank line between sections.
    std::string list = std::string(kConditionedListTitle) + "\n\n" +
                       OneWindowListHeader("culture_pairs.txt", {40, 20}) + "\n" + kOneWindowHeader +
                       "\n" + ConditionedReportLine(40, 20, first.correlated, first.columns) +
                       "\n\n" + SweepListHeader("culture_pairs.txt") + "\n" + kSweepHeader + "\n";
    for (const std::string& line : SweepReportLines(sweep))
        list += line + "\n";
    list += "\n" + OneWindowListHeader("culture_pairs.txt", {60, 30}) + "\n" + kOneWindowHeader +
            "\n" + ConditionedReportLine(60, 30, last.correlated, last.columns) + "\n";
    EXPECT_EQ(readFile(out + "/conditioned-list.txt").toStdString(), list);

    QTemporaryDir reference;
    std::string error;
    const QString cspikes = reference.filePath("cspikes.tvn");
    // The reference file is written by the core's writer from the last pass only. The run's
    // cspikes.tvn must match it byte for byte, so the later window replaces the earlier one's
    // spikes.
    ASSERT_TRUE(WriteSpikesFile(cspikes.toStdString(), last.times, &error)) << error;
    EXPECT_TRUE(readFile(out + "/cspikes.tvn") == readFile(cspikes));
    // Only its presence is checked; --population produced it.
    EXPECT_TRUE(QFileInfo::exists(out + "/popspikes.tvn"));
}

// A table that cannot be written stops the run with exit status 4 naming the file.
TEST(BatchBurstOutputs, ATableThatCannotBeWrittenIsAnErrorNamingIt) {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("small.txt");
    writeFile(file, kRecording);
    const QString out = scratch.filePath("out");
    // A directory where the table goes: no rename can put a file over it, root or not.
    QDir().mkpath(out + "/sttc.csv");
    const auto run = RunBatch({"--pairs", file, "--sttc", "0.05", "--out", out});
    EXPECT_EQ(run.status, 4) << run.out;
    // The error gives the output directory as an absolute path.
    EXPECT_NE(run.err.find("quorvex-batch: Cannot write " + QDir(out).absolutePath().toStdString() +
                           "/sttc.csv"),
              std::string::npos)
        << run.err;
    // The run prints no "sttc: " line for a table it could not write.
    EXPECT_EQ(run.out.find("sttc: "), std::string::npos) << run.out;
}
