// The burst result files as spreadsheets read them, and the settings and units the burst
// analyses of a data set take.
#include "BurstAnalysis.h"
#include "BurstTables.h"
#include "FileSizeLimit.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace quorvex;
using namespace quorvex::bursts;
using quorvex::testing::ScratchDirectory;

namespace {

// Runs a writer on table.csv in a fresh scratch directory and returns the file's text, or
// "<failed: error>" when the writer returns false. This lets a single EXPECT_EQ compare both
// written content and failure messages.
std::string Written(const std::function<bool(const std::string&, std::string*)>& write) {
    ScratchDirectory dir;
    const std::string path = dir.File("table.csv");
    std::string error;
    if (!write(path, &error)) return "<failed: " + error + ">";
    return ScratchDirectory::Read(path);
}

// Units 3 (electrode 0.3) and 7 (1.2); unit 12 was dismissed (emptied), so it is left out.
DataSet SmallDataSet() {
    DataSet d;
    d.SpikeTimes[7] = {0.1, 0.15, 0.2, 1.0, 1.05, 1.1, 1.15};
    d.SpikeTimes[3] = {0.3, 2.9};
    d.SpikeTimes[12] = {};
    d.UnitCount = 12;
    d.RecordingTime = 3.0;
    return d;
}

} // namespace

// Unit 12's empty list is dropped, and codes come out ascending although unit 7 was filled first;
// the times are kept as they were.
TEST(BurstAnalysisTest, TrainsAreTheUnitsWithSpikesInCodeOrder) {
    const std::vector<UnitTrain> trains = BurstTrains(SmallDataSet());
    ASSERT_EQ(trains.size(), 2u);
    EXPECT_EQ(trains[0].code, 3);
    EXPECT_EQ(trains[1].code, 7);
    EXPECT_EQ(trains[1].times, SmallDataSet().SpikeTimes[7]);
}

// SetBurstSetting returns "" when it accepts and otherwise a message; a refusal leaves the
// settings at their defaults. "0,05" shows that a decimal comma is read as a point, while "0.1x"
// shows that trailing characters make the value refused.
TEST(BurstAnalysisTest, SettingsByNameKeepEachMethodsOwnValuesAndRefuseWithoutChange) {
    struct Case {
        const char* name;
        const char* value;
        const char* problem; // part of the refusal; empty: accepted
        std::function<bool(const BurstSettings&)> took;
    };
    // Each accepted row's took predicate checks the field the name should land in, starting from
    // fresh defaults.
    const Case cases[] = {
        {"mi_start_isi", "0,05", "", [](const BurstSettings& s) { return s.maxInterval.startIsi == 0.05; }},
        // Another method's parameter is kept for it; the chosen method stays.
        {"logisi_cutoff", "0.2", "",
         [](const BurstSettings& s) {
             return s.logIsi.cutoff == 0.2 && s.method == BurstMethod::MaxInterval;
         }},
        {"ps_min_surprise", "3", "", [](const BurstSettings& s) { return s.surprise.minSurprise == 3.0; }},
        {"network_method", "units_together", "",
         [](const BurstSettings& s) { return s.networkMethod == NetworkBurstMethod::UnitsTogether; }},
        {"isin_spikes", "20", "", [](const BurstSettings& s) { return s.isiN.spikes == 20; }},
        {"together_join", "0.25", "", [](const BurstSettings& s) { return s.together.joinGap == 0.25; }},
        {"sttc_connections", "1", "", [](const BurstSettings& s) { return s.sttc.connections; }},
        {"mi_min_spikes", "2.5", "whole number", nullptr},
        {"logisi_void", "1.5", "logisi_void", nullptr},
        {"isin_spikes", "1", "isin_spikes", nullptr},
        {"sttc_percentile", "ninety", "takes a number", nullptr},
        {"mi_start_isi", "0.1x", "takes a number", nullptr},
        {"network_method", "bursty", "isi_n and units_together", nullptr},
        {"bin", "0.1", "no burst setting bin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        BurstSettings settings;
        const std::string problem = SetBurstSetting(settings, c.name, c.value);
        // An empty problem string, tested through its first character, marks a row that must be
        // accepted.
        if (!*c.problem) {
            EXPECT_EQ(problem, "");
            EXPECT_TRUE(c.took(settings));
            continue;
        }
        // Only part of the message is matched, so wording around it can change without breaking
        // the test.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        // Nothing changed: the defaults are intact.
        const BurstSettings defaults;
        // The method parameters are compared as a whole through BurstParameterValues; three other
        // fields a refused row could touch are compared one by one.
        EXPECT_EQ(BurstParameterValues(settings.unitParameters()),
                  BurstParameterValues(defaults.unitParameters()));
        EXPECT_EQ(settings.logIsi.voidThreshold, defaults.logIsi.voidThreshold);
        EXPECT_EQ(settings.isiN.spikes, defaults.isiN.spikes);
        EXPECT_EQ(settings.networkMethod, defaults.networkMethod);
    }
    // Names map to their group, and a name that is not a burst setting, such as toff, gives
    // nullopt.
    EXPECT_EQ(BurstSettingKindOf("logisi_cutoff"), BurstSettingKind::LogIsi);
    EXPECT_EQ(BurstSettingKindOf("toff"), std::nullopt);
}

TEST(BurstTablesTest, BurstsCsvHasOneRowPerBurstWithLabelsAndRoundTripTimes) {
    const DataSet d = SmallDataSet();
    const std::vector<UnitTrain> trains = BurstTrains(d);
    // The default MaxIntervalParameters are used over the 3-s recording time, so the expected rows
    // follow from those defaults.
    const UnitBurstRun run = RunUnitBursts(trains, MaxIntervalParameters{}, d.RecordingTime);
    const auto write = [&](bool multicolumn) {
        return Written([&](const std::string& path, std::string* error) {
            return WriteBurstsCsv(path, run.bursts, multicolumn, error);
        });
    };
    // Unit 3 has two spikes and no burst: no row. Unit 7's bursts end at the 0.8-s gap.
    EXPECT_EQ(write(false), "unit,electrode,burst,start_s,end_s,spikes\n"
                            "7,1.2,1,0.1,0.2,3\n"
                            "7,1.2,2,1,1.15,4\n");
    // In the multicolumn layout the electrode column repeats the unit code (7) instead of 1.2.
    // Times are written in shortest form, so 1.0 becomes "1".
    EXPECT_EQ(write(true), "unit,electrode,burst,start_s,end_s,spikes\n"
                           "7,7,1,0.1,0.2,3\n"
                           "7,7,2,1,1.15,4\n");
}

TEST(BurstTablesTest, StatisticsCsvLeavesUndefinedFiguresEmptyAndEndsWithTheNetworkLine) {
    // Fields left unset come out as empty cells, while those set to 0 print 0. In the
    // single-column layout, unit 12's electrode column reads 2.2 and unit 23's reads 4.3.
    BurstStatistics quiet;
    quiet.code = 12;
    quiet.spikes = 1;
    quiet.rate = 0.1;
    quiet.burstsPerMinute = 0.0; // defined and 0: written as 0
    quiet.percentSpikesInBursts = 0.0;
    BurstStatistics busy;
    busy.code = 23;
    busy.spikes = 40;
    busy.rate = 4.0;
    busy.isiCv = 1.25;
    busy.bursts = 3;
    busy.burstsPerMinute = 18.0;
    busy.meanDuration = 0.1;
    busy.meanSpikesPerBurst = 5.0;
    busy.percentSpikesInBursts = 37.5;
    busy.meanInterBurstInterval = 2.3;
    busy.meanIntraBurstRate = 40.0;
    NetworkBurstSummary network;
    network.count = 2;
    network.perMinute = 12.0;
    network.meanDuration = 0.3;
    network.meanUnits = 2.5;
    network.percentOfSpikes = 10.0;

    const std::string header =
        "unit,electrode,spikes,rate,isi_cv,bursts,bursts_per_minute,mean_duration,"
        "mean_spikes_per_burst,percent_spikes_in_bursts,mean_interburst_interval,"
        "mean_intraburst_rate,mean_units\n";
    // The header function gives the line without its newline.
    EXPECT_EQ(BurstStatisticsCsvHeader() + "\n", header);
    EXPECT_EQ(Written([&](const std::string& path, std::string* error) {
                  return WriteBurstStatisticsCsv(path, {quiet, busy}, network, false, error);
              }),
              header + "12,2.2,1,0.1,,0,0,,,0,,,\n"
                       "23,4.3,40,4,1.25,3,18,0.1,5,37.5,2.3,40,\n"
                       "network,,,,,2,12,0.3,,10,,,2.5\n");
    // No network bursts found: the means are empty, the count 0. Without a summary, no line.
    NetworkBurstSummary none;
    // Only perMinute and percentOfSpikes are set, to 0; count keeps its default 0, and the unset
    // means stay empty.
    none.perMinute = 0.0;
    none.percentOfSpikes = 0.0;
    EXPECT_EQ(Written([&](const std::string& path, std::string* error) {
                  return WriteBurstStatisticsCsv(path, {}, none, true, error);
              }),
              header + "network,,,,,0,0,,,0,,,\n");
    // With nullopt in place of a summary, no network line is written.
    EXPECT_EQ(Written([&](const std::string& path, std::string* error) {
                  return WriteBurstStatisticsCsv(path, {busy}, std::nullopt, true, error);
              }),
              header + "23,23,40,4,1.25,3,18,0.1,5,37.5,2.3,40,\n");
}

TEST(BurstTablesTest, NetworkAndSttcTables) {
    // The fields are start, end, unit list, spikes and peak units. The units column is the size of
    // the list (3, then 2), and 2.5001 keeps its four decimals.
    const std::vector<NetworkBurst> list = {{0.1, 0.35, {3, 7, 9}, 31, 3}, {2.5, 2.5001, {3, 9}, 4, 2}};
    EXPECT_EQ(Written([&](const std::string& path, std::string* error) {
                  return WriteNetworkBurstsCsv(path, list, error);
              }),
              "burst,start_s,end_s,units,spikes,peak_units\n"
              "1,0.1,0.35,3,31,3\n"
              "2,2.5,2.5001,2,4,2\n");

    SttcMatrix matrix;
    matrix.codes = {3, 7, 9};
    // The matrix is row-major, three codes by three. Only pairs above the diagonal are written
    // (3-7, 3-9, 7-9), and a nullopt value becomes an empty cell.
    matrix.values = {1.0, 0.1, std::nullopt,     //
                     0.1, 1.0, -0.25,            //
                     std::nullopt, -0.25, 1.0};
    EXPECT_EQ(Written([&](const std::string& path, std::string* error) {
                  return WriteSttcCsv(path, matrix, error);
              }),
              "unit_a,unit_b,sttc\n3,7,0.1\n3,9,\n7,9,-0.25\n");

    ConnectionsOutcome connections;
    // The fourth field of each pair is not written. The significant flag prints as 1 or 0, and is
    // empty when the pair has no STTC value.
    connections.pairs = {{3, 7, 0.1, 0.05, true}, {3, 9, std::nullopt, std::nullopt, false},
                         {7, 9, -0.25, 0.2, false}};
    EXPECT_EQ(Written([&](const std::string& path, std::string* error) {
                  return WriteSttcCsv(path, connections, error);
              }),
              "unit_a,unit_b,sttc,significant\n3,7,0.1,1\n3,9,,\n7,9,-0.25,0\n");
    // A stopped outcome is refused: the message starts "Cannot write " and mentions "stopped".
    connections.stopped = true;
    const std::string stopped = Written([&](const std::string& path, std::string* error) {
        return WriteSttcCsv(path, connections, error);
    });
    EXPECT_NE(stopped.find("<failed: Cannot write "), std::string::npos) << stopped;
    EXPECT_NE(stopped.find("stopped"), std::string::npos) << stopped;
}

// Every writer: a write that fails names the file, returns false, and the older file is whole.
// A directory without write permission stops everyone but root; for root, a disk that fills
// up (a file size limit in a child process) stands in for it.
TEST(BurstTablesTest, AFailedWriteNamesTheFileAndKeepsTheOlderOne) {
    const DataSet d = SmallDataSet();
    const std::vector<UnitTrain> trains = BurstTrains(d);
    UnitBurstRun run = RunUnitBursts(trains, MaxIntervalParameters{}, d.RecordingTime);
    // Large enough to pass any limit below.
    for (int k = 0; k < 2000; ++k)
        run.bursts[1].bursts.push_back(run.bursts[1].bursts.front());
    std::vector<NetworkBurst> list(3000, NetworkBurst{0.1, 0.2, {3, 7}, 5, 2});
    SttcMatrix matrix;
    for (int c = 1; c <= 100; ++c)
        matrix.codes.push_back(c);
    matrix.values.assign(100 * 100, 0.123456789);
    const std::vector<BurstStatistics> rows(1000, run.statistics.front());

    using Writer = std::function<bool(const std::string&, std::string*)>;
    const std::pair<const char*, Writer> writers[] = {
        {"bursts.csv", [&](const std::string& p, std::string* e) { return WriteBurstsCsv(p, run.bursts, false, e); }},
        {"burst-stats.csv",
         [&](const std::string& p, std::string* e) {
             return WriteBurstStatisticsCsv(p, rows, NetworkBurstSummary{}, false, e);
         }},
        {"network-bursts.csv", [&](const std::string& p, std::string* e) { return WriteNetworkBurstsCsv(p, list, e); }},
        {"sttc.csv", [&](const std::string& p, std::string* e) { return WriteSttcCsv(p, matrix, e); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        ScratchDirectory dir;
        const std::string path = dir.Write(name, "older table\n");
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        // Whether the process can still write despite the mode, as root can, decides how the
        // failure is brought about.
        const bool rootWrites = ::access(dir.path().c_str(), W_OK) == 0;
        std::string error;
        bool wrote = true;
        if (!rootWrites) {
            wrote = write(path, &error);
        } else {
            // The writer runs in a child process with a 4096-byte file size limit. It reports
            // "wrote" or its error text as output, and the child must have exited for that output
            // to count.
            const auto child = quorvex::testing::RunWithFileSizeLimit(4096, [&] {
                std::string e;
                return write(path, &e) ? QByteArray("wrote") : QByteArray::fromStdString(e);
            });
            ASSERT_TRUE(child.exited);
            wrote = child.output == "wrote";
            error = child.output.toStdString();
        }
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_FALSE(wrote);
        // The message must contain the full path of the file that could not be written.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(ScratchDirectory::Read(path), "older table\n");
        // Nothing left beside it.
        std::size_t files = 0;
        // Exactly one entry, the older file, so nothing the writer made was left behind.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 1u);
    }
}
