// quorvex-batch on the recordings of other tools: NWB files, sorter folders and CSV files, and
// the options that say how their electrodes are numbered and placed.
#include "BatchProcess.h"
#include "SpikeFileImport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace quorvex;
using quorvex::testing::Contains;
using quorvex::testing::readFile;
using quorvex::testing::RunBatch;
using quorvex::testing::SampleFile;
using quorvex::testing::writeFile;

namespace {

std::string Std(const QString& s) {
    return s.toStdString();
}

} // namespace

// The culture recording written in each format gives the same exchange files as the pairs
// file it came from: the same units with the same spikes, the stimulus where the format
// holds one, and cols=0, as its units are named by electrode.
TEST(BatchFormats, EachFormatGivesTheRecordingOfThePairsFile) {
    QTemporaryDir scratch;
    const QString culture = SampleFile("culture_pairs.txt");
    const ImportOutcome pairs = ReadPairsFile(Std(culture), {});
    ASSERT_TRUE(pairs.ok());
    const QString nwb = scratch.filePath("culture.nwb");
    const QString folder = scratch.filePath("sorted");
    const QString csv = scratch.filePath("culture.csv");
    std::string error;
    ASSERT_TRUE(WriteNwbFile(Std(nwb), pairs.data, {}, nullptr, &error)) << error;
    ASSERT_TRUE(WriteSorterFolder(Std(folder), pairs.data, 10000.0, &error)) << error;
    ASSERT_TRUE(WriteSpikesCsv(Std(csv), pairs.data, nullptr, &error)) << error;

    const QString reference = scratch.filePath("pairs-out");
    ASSERT_EQ(RunBatch({"--pairs", culture, "--out", reference}).status, 0);
    struct Case {
        const char* option;
        QString input;
        const char* layout;
        bool stimulus;
    };
    const Case cases[] = {
        {"--nwb", nwb, "NWB", true},
        {"--sorter-folder", folder, "sorter folder", false},
        {"--csv", csv, "CSV", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const QString out = scratch.filePath(QString::fromLatin1(c.option).mid(2));
        const auto run = RunBatch({c.option, c.input, "--out", out});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(readFile(out + "/spikes.tvn") == readFile(reference + "/spikes.tvn"));
        if (c.stimulus)
            EXPECT_TRUE(readFile(out + "/stim.tvn") == readFile(reference + "/stim.tvn"));
        else
            EXPECT_EQ(readFile(out + "/stim.tvn"), QByteArray());
        EXPECT_TRUE(Contains(run.out, "import: " + Std(c.input) + " (" + c.layout + "): 60 active "
                                      "cells, " + std::to_string(pairs.data.TotalSpikes()) +
                                      " spikes"))
            << run.out;
        EXPECT_TRUE(Contains(run.out, " cols=0\n")) << run.out;
    }
}

// Electrodes from 0 on a pairs file, and a channel map that turns a multicolumn file's columns
// into units on electrodes (cols=0 then), with their notes printed.
TEST(BatchFormats, NumberingOptionsReachTheImport) {
    QTemporaryDir scratch;
    const QString pairs = scratch.filePath("dense.txt");
    writeFile(pairs, "0.5 0.0\n0.6 0.1\n0.7 1000\n");
    const QString zero = scratch.filePath("zero");
    const auto fromZero = RunBatch({"--pairs", pairs, "--electrodes-from-0", "--out", zero});
    ASSERT_EQ(fromZero.status, 0) << fromZero.err;
    // Electrode 0's sub-units 0 and 1 are units 5 and 6, one spike each.
    const QByteArray spikes = readFile(zero + "/spikes.tvn");
    EXPECT_TRUE(spikes.startsWith("2\r\n5 1 ") && spikes.contains(" 6 1 ")) << spikes.toStdString();

    const QString multi = scratch.filePath("multi.txt");
    writeFile(multi, "ch_12A\tSweep_Start\t\r\n0.5\t0.1\t\r\n");
    const QString map = scratch.filePath("map.csv");
    writeFile(map, "name,row,column\n12,2,1\n");
    const QString mapped = scratch.filePath("mapped");
    const auto run = RunBatch({"--multicolumn", multi, "--channel-map", map, "--set", "elecx=8",
                               "--out", mapped});
    ASSERT_EQ(run.status, 0) << run.err;
    // Row 2, column 1 of rows of 8: electrode 8, unit 40.
    EXPECT_TRUE(readFile(mapped + "/spikes.tvn").startsWith("1\r\n40 1 ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "import: 1 unit got no code and is left out with its 1 spike "
                                  "(the channel map does not name them): column 2 "
                                  "(\"Sweep_Start\")\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, " cols=0\n")) << run.out;
}

// A sorter folder whose array the sorter left short is refused naming that file, and nothing is
// written.
TEST(BatchFormats, ADamagedSorterFolderIsRefusedNamingItsFile) {
    QTemporaryDir scratch;
    DataSet d;
    d.SpikeTimes[16] = {0.5, 0.75};
    std::string error;
    const QString folder = scratch.filePath("sorted");
    ASSERT_TRUE(WriteSorterFolder(Std(folder), d, 30000.0, &error)) << error;
    const QString times = folder + "/spike_times.npy";
    const QByteArray whole = readFile(times);
    writeFile(times, whole.left(whole.size() - 3));
    const QString out = scratch.filePath("out");
    const auto run = RunBatch({"--sorter-folder", folder, "--out", out});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(Contains(run.err, "quorvex-batch: " + Std(times) + ": truncated")) << run.err;
    EXPECT_FALSE(QFileInfo::exists(out));
}
