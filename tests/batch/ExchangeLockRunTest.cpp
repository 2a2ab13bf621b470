// Two runs into one output directory, as two real processes: the second is refused while the
// first (or a program it started) holds the directory, and a killed run leaves no holder.
#include "exchange/ExchangeLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using quorvex::ExchangeLock;

// Waits until pred holds or ms have passed.
template <typename Pred> bool WaitFor(Pred pred, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > ms) return false;
        QThread::msleep(20);
    }
    return true;
}

class BatchLock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        // A stand-in for unitclust that takes its time, then marks the run finished.
        programs_ = scratch_.filePath("programs");
        ASSERT_TRUE(QDir().mkpath(programs_));
        ASSERT_TRUE(QFile::copy(FAKE_ANALYSIS_PATH, programs_ + "/unitclust"));
        QFile(programs_ + "/unitclust")
            .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
        out_ = scratch_.filePath("out");
    }

    void start(QProcess& p, const QString& behaviour) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_FAKE_BEHAVIOUR", behaviour);
        p.setProcessEnvironment(env);
        p.start(QUORVEX_BATCH_PATH,
                {"--pairs", QUORVEX_SOURCE_DIR "/data/samples/culture_pairs.txt", "--set",
                 "toff=0.5", "--run", "unitclust", "--programs", programs_, "--out", out_});
        ASSERT_TRUE(p.waitForStarted());
    }

    bool directoryBusy() const {
        return ExchangeLock::Acquire(out_.toStdString(), "test").state() ==
               ExchangeLock::State::Busy;
    }
    bool programRunning() const { return QFile::exists(out_ + "/fake-run.txt"); }

    QTemporaryDir scratch_;
    QString programs_, out_;
};

TEST_F(BatchLock, ASecondRunIntoTheSameDirectoryIsRefusedWithItsOwnStatus) {
    QProcess first;
    start(first, "wait:4000");
    ASSERT_TRUE(WaitFor([&] { return programRunning(); }, 20000));

    QProcess second;
    start(second, "mark");
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 5);
    const std::string said = second.readAllStandardError().toStdString();
    EXPECT_NE(said.find("is in use by process " + std::to_string(first.processId()) +
                        " (quorvex-batch)"),
              std::string::npos)
        << said;

    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardOutput().toStdString();
    // The first run's results are its own: its mark, and no trace of the refused run.
    QFile param(out_ + "/param.tvn");
    ASSERT_TRUE(param.open(QIODevice::ReadOnly));
    EXPECT_TRUE(param.readAll().endsWith("3.000000"));
}

TEST_F(BatchLock, AKilledRunTakesItsProgramAndItsHoldWithIt) {
    QProcess first;
    start(first, "wait:30000");
    ASSERT_TRUE(WaitFor([&] { return programRunning(); }, 20000));
    ASSERT_TRUE(directoryBusy());
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));
    // The program ends with quorvex-batch; with it goes the last hold on the directory.
    EXPECT_TRUE(WaitFor([&] { return !directoryBusy(); }, 5000));

    QFile::remove(out_ + "/fake-run.txt");
    QProcess rerun;
    start(rerun, "mark");
    ASSERT_TRUE(rerun.waitForFinished(60000));
    EXPECT_EQ(rerun.exitCode(), 0) << rerun.readAllStandardError().toStdString();
}

} // namespace
