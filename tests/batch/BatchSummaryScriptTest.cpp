// scripts/batch-summary.sh over what quorvex-batch leaves: one row per recording, the figures
// taken from its files, empty cells where a recording had no such run.
#include "BatchProcess.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using quorvex::testing::readFile;
using quorvex::testing::RunBatch;
using quorvex::testing::RunCommand;
using quorvex::testing::SampleFile;
using quorvex::testing::writeFile;

namespace {

// Splits on '\n' and drops only one trailing empty piece, so "a\nb\n" gives two lines rather than
// three.
QList<QByteArray> Lines(const QString& path) {
    QList<QByteArray> lines = readFile(path).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

} // namespace

TEST(BatchSummaryScript, OneRowPerRecordingWithEmptyCellsForRunsItLacks) {
    QTemporaryDir scratch;
    const QString out = scratch.filePath("results");
    const QString small = scratch.filePath("small.txt");
    // Time-first pairs on electrodes 1.0, 2.1 and 3.0, which the summary row below expects as 3
    // units and 6 spikes.
    writeFile(small, "0.5 1.0\n0.52 1.0\n0.54 1.0\n1.0 2.1\n2.5 3.0\n4.0 2.1\n");
    const auto culture = RunBatch({"--pairs", SampleFile("culture_pairs.txt"), "--bursts", "mi",
                                   "--sttc", "0.05", "--set", "toff=0.5", "--run", "unitclust",
                                   "--out", out + "/culture"});
    ASSERT_EQ(culture.status, 0) << culture.out << culture.err;
    // Below OUT_DIR as parallel leaves {.}, with a comma the CSV has to quote.
    const auto second = RunBatch({"--pairs", small, "--out", out + "/day 2/well,3"});
    ASSERT_EQ(second.status, 0) << second.out << second.err;

    const auto run = RunCommand("sh", {QUORVEX_SOURCE_DIR "/scripts/batch-summary.sh", out});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const QList<QByteArray> rows = Lines(out + "/summary.csv");
    // One header row, then one row for each of the two recordings.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "recording,units,spikes,duration_s,mean_rate_hz,bursts_per_minute,"
                       "network_bursts_per_minute,mean_sttc,classes");

    // The culture: its own files' figures.
    const QList<QByteArray> cells = rows[1].split(',');
    ASSERT_EQ(cells.size(), 9) << rows[1].toStdString();
    const QList<QByteArray> summary = Lines(out + "/culture/recording-summary.csv")[1].split(',');
    // Duration and mean rate are taken from columns 2 and 3 of the recording's own summary rather
    // than recomputed.
    EXPECT_EQ(cells.mid(0, 5), (QList<QByteArray>{"culture", "60", "36000", summary[2], summary[3]}));
    double bursts = 0.0;
    QByteArray network;
    // The network row's column 6 is copied as it stands; the other rows' column 5 is summed and
    // scaled per minute, e.g. 30 bursts over 600 s is 3 per minute.
    for (const QByteArray& line : Lines(out + "/culture/burst-stats.csv").mid(1)) {
        const QList<QByteArray> stats = line.split(',');
        if (stats[0] == "network")
            network = stats[6];
        else
            bursts += stats[5].toDouble();
    }
    ASSERT_GT(bursts, 0.0);
    EXPECT_NEAR(cells[5].toDouble(), bursts * 60.0 / summary[2].toDouble(), 1e-6);
    EXPECT_EQ(cells[6], network);
    double sttc = 0.0;
    int pairs = 0;
    for (const QByteArray& line : Lines(out + "/culture/sttc.csv").mid(1)) {
        const QByteArray value = line.split(',')[2];
        // Empty STTC values are skipped, but the assertion below needs all 60 units' 1770 pairs to
        // have one.
        if (value.isEmpty()) continue;
        sttc += value.toDouble();
        ++pairs;
    }
    ASSERT_EQ(pairs, 60 * 59 / 2);
    EXPECT_NEAR(cells[7].toDouble(), sttc / pairs, 1e-9);
    EXPECT_EQ(cells[8], "psthist:4");

    // The second: no burst, STTC or classification run, so those cells are empty.
    const QByteArray rate = Lines(out + "/day 2/well,3/recording-summary.csv")[1].split(',')[3];
    // The path holding a comma is quoted, and the four trailing empty cells are bursts, network
    // bursts, STTC and classes.
    EXPECT_EQ(rows[2], "\"day 2/well,3\",3,6,4," + rate + ",,,,");
}
