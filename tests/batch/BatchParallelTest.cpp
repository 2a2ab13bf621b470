#include "BatchProcess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

using quorvex::testing::FilesUnder;
using quorvex::testing::readFile;
using quorvex::testing::RunBatch;
using quorvex::testing::RunCommand;
using quorvex::testing::SampleFile;
using quorvex::testing::writeFile;

namespace {

// Job log rows (without the header) as Exitval by the recording's output directory.
std::map<QString, QStringList> ExitValuesByRecording(const QString& joblog) {
    std::map<QString, QStringList> rows;
    const QList<QByteArray> lines = readFile(joblog).split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() < 9) continue;
        const QString command = QString::fromUtf8(fields[8]);
        const QString out = command.mid(command.lastIndexOf("/") + 1).remove('\'');
        rows[out] << QString::fromUtf8(fields[6]);
    }
    return rows;
}

} // namespace

// Three recordings and a broken one through the folder script, two jobs at a time. Each good
// recording gets a complete directory with exactly the bytes a run of its own gives; the broken
// one fails alone. Started again, the script resumes: only the failed job runs.
TEST(BatchParallel, RecordingsOfAFolderRunTwoAtATimeAndResume) {
    if (QStandardPaths::findExecutable("parallel").isEmpty())
        GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir scratch;
    const QString in = scratch.filePath("recordings");
    QDir().mkpath(in);
    QFile::copy(SampleFile("planted_responses_pairs.txt"), in + "/plate 1.txt");
    QFile::copy(SampleFile("culture_pairs.txt"), in + "/culture.txt");
    // The first half of the planted recording: a third data set, different from the others.
    const QByteArray planted = readFile(SampleFile("planted_responses_pairs.txt"));
    writeFile(in + "/half.txt", planted.left(planted.indexOf('\n', planted.size() / 2) + 1));
    writeFile(in + "/broken.txt", "0.5 12.3\n0.75 x\n");
    const QStringList good{"culture", "half", "plate 1"};

    const QString out = scratch.filePath("results");
    const std::map<QString, QString> env{
        {"QUORVEX_SEED", "1"}, {"JOBS", "2"}, {"QUORVEX_BATCH", QUORVEX_BATCH_PATH}};
    const QString script = QUORVEX_SOURCE_DIR "/scripts/batch-example.sh";
    const auto run = RunCommand("bash", {script, in, out}, env);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1) << run.out << run.err; // parallel: the number of failed jobs
    EXPECT_TRUE(run.err.find("broken\tquorvex-batch: ") != std::string::npos) << run.err;

    std::map<QString, QStringList> exits = ExitValuesByRecording(out + "/joblog.txt");
    EXPECT_EQ(exits,
              (std::map<QString, QStringList>{
                  {"broken", {"3"}}, {"culture", {"0"}}, {"half", {"0"}}, {"plate 1", {"0"}}}));
    EXPECT_FALSE(QFileInfo::exists(out + "/broken"));

    for (const QString& name : good) {
        SCOPED_TRACE(name.toStdString());
        const QString dir = out + "/" + name;
        const QStringList files = FilesUnder(dir);
        for (const char* expected :
             {"Classes/psthist.txt", "param.data", "param.tvn", "psthm.data", "spikes.tvn",
              "stim.tvn", "unitclust.log", "figures/unitclust/figure-1.png",
              "figures/unitclust/figure-1.svg"})
            EXPECT_TRUE(files.contains(expected)) << expected;
        EXPECT_TRUE(readFile(dir + "/param.tvn").endsWith("\r\n3.000000"));

        // The same recording alone: nothing a neighbouring job did shows in its files.
        const QString alone = scratch.filePath("alone/" + name);
        const auto single = RunBatch({"--pairs", in + "/" + name + ".txt", "--set", "toff=0.5",
                                      "--run", "unitclust", "--out", alone});
        ASSERT_EQ(single.status, 0) << single.err;
        EXPECT_EQ(FilesUnder(alone), files);
        for (const QString& f : files) {
            // The console names the directory it ran in, the lock the process that held it.
            if (!f.endsWith(".log") && f != "quorvex.lock") {
                EXPECT_TRUE(readFile(alone + "/" + f) == readFile(dir + "/" + f))
                    << f.toStdString();
            }
        }
    }
    EXPECT_FALSE(readFile(out + "/half/psthm.data") == readFile(out + "/plate 1/psthm.data"));

    // Resume: a finished recording is not run again (its removed result stays away), the
    // failed one is.
    QFile::remove(out + "/half/psthm.data");
    const auto again = RunCommand("bash", {script, in, out}, env);
    EXPECT_EQ(again.status, 1) << again.err;
    exits = ExitValuesByRecording(out + "/joblog.txt");
    EXPECT_EQ(exits["broken"], (QStringList{"3", "3"}));
    EXPECT_EQ(exits["half"], QStringList{"0"});
    EXPECT_FALSE(QFileInfo::exists(out + "/half/psthm.data"));
}
