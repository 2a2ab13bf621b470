// What the setup script learns from quorvex-batch: the exchange directory and the programs.
#include "exchange/RoutineTable.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

struct Printed {
    int status = -1;
    QString out;
};

Printed RunBatch(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QUORVEX_BATCH_PATH, arguments);
    Printed printed;
    if (!p.waitForFinished(60000)) return printed;
    printed.status = p.exitCode();
    printed.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return printed;
}

// The build's list of programs and the routine table are written in two places; the build
// listing quorvex-batch reads must name every routine's program, in the table's order, and
// each must be there to start.
TEST(BatchProgramList, EveryRoutineOfTheTableWasBuilt) {
    const Printed printed =
        RunBatch({"--print-programs"}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(printed.status, 0) << printed.out.toStdString();
    const QStringList lines = printed.out.split('\n', Qt::SkipEmptyParts);
    std::vector<quorvex::RoutineInfo> routines;
    for (const quorvex::RoutineInfo& r : quorvex::Routines())
        if (r.kind == quorvex::RoutineKind::Program) routines.push_back(r);
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), routines.size())
        << printed.out.toStdString();
    for (std::size_t i = 0; i < routines.size(); ++i) {
        const QStringList fields = lines[static_cast<int>(i)].split('\t');
        ASSERT_EQ(fields.size(), 2) << lines[static_cast<int>(i)].toStdString();
        EXPECT_EQ(fields[0].toStdString(), routines[i].program);
        EXPECT_TRUE(std::filesystem::is_regular_file(fields[1].toStdString()))
            << fields[1].toStdString();
    }
}

TEST(BatchProgramList, PrintsTheExchangeDirectoryByTheOneRule) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", "/home/someone");
    env.remove("QUORVEX_EXCHANGE_DIR");
    EXPECT_EQ(RunBatch({"--print-exchange-dir"}, env).out.trimmed().toStdString(),
              "/home/someone/trelvane");
    env.insert("QUORVEX_EXCHANGE_DIR", "/data/exchange here");
    EXPECT_EQ(RunBatch({"--print-exchange-dir"}, env).out.trimmed().toStdString(),
              "/data/exchange here");
}

} // namespace
