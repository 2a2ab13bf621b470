// quorvex-batch runs the analyses of the window on the data set it read, as the window does.
#include "PopulationResponse.h"
#include "RecordingImport.h"
#include "exchange/ExchangeFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace quorvex;

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BatchRun {
    // Stays -1 when the run times out or does not exit normally; out and err then stay empty on a
    // timeout.
    int status = -1;
    std::string out, err;
};

BatchRun RunBatch(const QStringList& arguments) {
    QProcess p;
    p.start(QUORVEX_BATCH_PATH, arguments);
    BatchRun run;
    // Waits up to five minutes for the run.
    if (!p.waitForFinished(300000)) return run;
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput().toStdString();
    run.err = p.readAllStandardError().toStdString();
    return run;
}

TEST(BatchInWindowStep, PopulationResponseIsTheWindowsOwnComputation) {
    const std::string sample = QUORVEX_SOURCE_DIR "/data/samples/culture_pairs.txt";
    QTemporaryDir out, reference;
    ASSERT_TRUE(out.isValid() && reference.isValid());
    // Before and after a program: the data set is kept until the last analysis of the window.
    const BatchRun run = RunBatch({"--pairs", QString::fromStdString(sample), "--set", "toff=0.5",
                              "--run", "population", "--run", "colactivity", "--run",
                              "population", "--out", out.path()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("population: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("colactivity: finished"), std::string::npos) << run.out;

    ImportOptions options;
    // The decimal point is given as "." so the sample's times are read the same way the batch run
    // reads them.
    options.decimalPoint = ".";
    const ImportOutcome read = ImportRecording(SpikeFileLayout::Pairs, sample, options);
    ASSERT_TRUE(read.ok()) << read.error->describe();
    const PopulationResponseOutcome response =
        ComputePopulationResponse(read.data.SpikeTimes, read.data.PopBinCount);
    ASSERT_FALSE(response.bins.empty());
    const std::string expected = reference.filePath("popspikes.tvn").toStdString();
    std::string error;
    ASSERT_TRUE(WritePopSpikesFile(expected, response.bins, &error)) << error;
    // The expected popspikes.tvn comes from the core's own writer, so the comparison is byte for
    // byte.
    EXPECT_EQ(ReadAll(out.filePath("popspikes.tvn").toStdString()), ReadAll(expected));
    EXPECT_NE(run.out.find("peak " + std::to_string(response.peak) + " spikes"),
              std::string::npos)
        << run.out;
}

TEST(BatchInWindowStep, UnknownStepsNameBothKinds) {
    QTemporaryDir out;
    // "populations" names no step. The refusal must list both kinds of step, the programs
    // (unitclust) and the in-window ones (population).
    const BatchRun run = RunBatch({"--pairs", QUORVEX_SOURCE_DIR "/data/samples/culture_pairs.txt",
                              "--run", "populations", "--out", out.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unitclust"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("population"), std::string::npos) << run.err;
}

} // namespace
