// The first start's setup of the exchange directory, from a fake installation (the layout
// cmake --install makes, under a temporary prefix) and from a fake build tree.
#include "ExchangeSetup.h"
#include "exchange/ProgramLocator.h"
#include "exchange/RoutineTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

using quorvex::ExchangeSetupOutcome;
using quorvex::ExchangeSources;
using quorvex::FindExchangeSources;
using quorvex::SetUpExchangeDirectory;

namespace {

QStringList ProgramNames() {
    QStringList names;
    for (const quorvex::RoutineInfo& routine : quorvex::Routines())
        if (routine.kind == quorvex::RoutineKind::Program)
            names << QString::fromStdString(routine.program);
    return names;
}

void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file under dir, relative to it, with its bytes: what a test compares before and after.
std::map<QString, QByteArray> Tree(const QString& dir) {
    std::map<QString, QByteArray> tree;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree[QDir(dir).relativeFilePath(path)] =
            QFileInfo(path).isDir() ? QByteArray("<dir>") : ReadFile(path);
    }
    return tree;
}

class ExchangeSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        previous_ = qgetenv("QUORVEX_EXCHANGE_DIR");
        useExchange(scratch_.filePath("exchange"));
    }
    void TearDown() override { qputenv("QUORVEX_EXCHANGE_DIR", previous_); }

    void useExchange(const QString& dir) {
        exchange_ = dir;
        qputenv("QUORVEX_EXCHANGE_DIR", dir.toLocal8Bit());
    }

    // prefix/bin, the programs (each file naming itself), two help texts and two samples, one
    // of them in a folder as a sorter folder is.
    QString installTree(const QStringList& programs, bool withSamples = true) {
        const QString prefix = scratch_.filePath("usr");
        QDir().mkpath(prefix + "/bin");
        for (const QString& name : programs)
            WriteFile(prefix + "/" QUORVEX_INSTALL_PROGRAMS_DIR "/" + name,
                      "program " + name.toUtf8(), true);
        const QString data = prefix + "/" QUORVEX_INSTALL_DATA_DIR;
        WriteFile(data + "/help/gettingstarted.txt", "getting started");
        WriteFile(data + "/help/events.txt", "events");
        WriteFile(data + "/help/README", "not a help text");
        if (withSamples) {
            WriteFile(data + "/samples/culture_pairs.txt", "0.5 12.3\n");
            WriteFile(data + "/samples/culture_sorter/params.py", "sample_rate = 10000.0\n");
        }
        return prefix + "/bin";
    }

    QTemporaryDir scratch_;
    QString exchange_;
    QByteArray previous_;
};

// A directory that is not there, and one that is there but empty (made by hand, or by a
// first start that found nothing to copy), are set up alike.
TEST_F(ExchangeSetupTest, MissingOrEmptyDirectoryGetsProgramsHelpAndSamples) {
    const QString bin = installTree(ProgramNames());
    for (const bool existsEmpty : {false, true}) {
        SCOPED_TRACE(existsEmpty ? "empty" : "missing");
        useExchange(scratch_.filePath(existsEmpty ? "empty" : "missing"));
        if (existsEmpty) QDir().mkpath(exchange_);

        const ExchangeSetupOutcome outcome = SetUpExchangeDirectory(FindExchangeSources(bin));
        EXPECT_TRUE(outcome.setUp);
        EXPECT_FALSE(outcome.failed);
        for (const QString& name : ProgramNames()) {
            const QString program = exchange_ + "/" + name;
            EXPECT_EQ(ReadFile(program), "program " + name.toUtf8());
            EXPECT_TRUE(QFileInfo(program).isExecutable()) << name.toStdString();
        }
        EXPECT_TRUE(QFileInfo(exchange_ + "/Classes").isDir());
        EXPECT_EQ(ReadFile(exchange_ + "/help files/gettingstarted.txt"), "getting started");
        EXPECT_EQ(ReadFile(exchange_ + "/help files/events.txt"), "events");
        EXPECT_FALSE(QFileInfo::exists(exchange_ + "/help files/README"));
        EXPECT_EQ(ReadFile(exchange_ + "/samples/culture_pairs.txt"), "0.5 12.3\n");
        EXPECT_EQ(ReadFile(exchange_ + "/samples/culture_sorter/params.py"),
                  "sample_rate = 10000.0\n");
        ASSERT_EQ(outcome.logLines.size(), 1) << outcome.logLines.join('\n').toStdString();
        EXPECT_EQ(outcome.logLines[0],
                  QString("First start: set up the exchange directory %1 from the installation "
                          "in %2: 10 analysis programs, 2 help texts, 2 sample files")
                      .arg(exchange_, QDir::cleanPath(scratch_.filePath("usr"))));
    }
}

// The copies of an installation's programs show their figures through the windows' module
// beside them, so it is copied with them; the log line stays the programs' count.
TEST_F(ExchangeSetupTest, AnInstallationsFigureWindowsModuleGoesBesideThePrograms) {
    const QString bin = installTree(ProgramNames());
    const QString module = scratch_.filePath("usr") + "/" QUORVEX_INSTALL_PROGRAMS_DIR "/" +
                           QUORVEX_FIGURE_WINDOWS_FILE;
    WriteFile(module, "the module");
    const ExchangeSetupOutcome outcome = SetUpExchangeDirectory(FindExchangeSources(bin));
    EXPECT_FALSE(outcome.failed) << outcome.logLines.join('\n').toStdString();
    EXPECT_EQ(ReadFile(exchange_ + "/" + QUORVEX_FIGURE_WINDOWS_FILE), "the module");
    ASSERT_FALSE(outcome.logLines.isEmpty());
    EXPECT_TRUE(outcome.logLines[0].contains("10 analysis programs"))
        << outcome.logLines[0].toStdString();

    // Without one (a build tree's programs find theirs where it was built), nothing is missed.
    QFile::remove(module);
    useExchange(scratch_.filePath("second"));
    EXPECT_FALSE(SetUpExchangeDirectory(FindExchangeSources(bin)).failed);
    EXPECT_FALSE(QFileInfo::exists(exchange_ + "/" + QUORVEX_FIGURE_WINDOWS_FILE));
}

// The user's directory, with anything in it, is never written to: not a file replaced, not
// one added, even where the setup would have put one of its own.
TEST_F(ExchangeSetupTest, DirectoryHoldingAnythingIsLeftAsItIs) {
    const QString bin = installTree(ProgramNames());
    const std::map<QString, QByteArray> cases[] = {
        {{"help files", "<dir>"}, {"help files/gettingstarted.txt", "my own notes"}},
        {{"unitclust", "#!/bin/sh\necho an older build\n"}},
        {{".hidden", "x"}},
        {{"Classes", "<dir>"}},
    };
    int n = 0;
    for (const auto& files : cases) {
        SCOPED_TRACE(files.rbegin()->first.toStdString());
        useExchange(scratch_.filePath("user" + QString::number(++n)));
        QDir().mkpath(exchange_);
        for (const auto& [name, bytes] : files) {
            if (bytes == "<dir>")
                QDir().mkpath(exchange_ + "/" + name);
            else
                WriteFile(exchange_ + "/" + name, bytes);
        }
        const ExchangeSetupOutcome outcome = SetUpExchangeDirectory(FindExchangeSources(bin));
        EXPECT_FALSE(outcome.setUp);
        EXPECT_TRUE(outcome.logLines.isEmpty());
        EXPECT_EQ(Tree(exchange_), files);
    }
}

// An installation without some programs or without samples: the rest is set up, and the
// logger names what is missing rather than leaving the user to find out at the first run.
TEST_F(ExchangeSetupTest, WhatTheInstallationLacksIsNamed) {
    QStringList programs = ProgramNames();
    programs.removeAll("rowactivity");
    programs.removeAll("freqclust2");
    const QString bin = installTree(programs, /*withSamples=*/false);
    const ExchangeSources sources = FindExchangeSources(bin);
    EXPECT_EQ(sources.missingPrograms, (QStringList{"rowactivity", "freqclust2"}));

    const ExchangeSetupOutcome outcome = SetUpExchangeDirectory(sources);
    EXPECT_TRUE(outcome.setUp);
    EXPECT_FALSE(outcome.failed);
    EXPECT_TRUE(QFileInfo(exchange_ + "/unitclust").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(exchange_ + "/rowactivity"));
    // No empty samples/ either: the first screen would point to it instead of the source
    // tree's samples.
    EXPECT_FALSE(QFileInfo::exists(exchange_ + "/samples"));
    const QString origin = "the installation in " + QDir::cleanPath(scratch_.filePath("usr"));
    EXPECT_EQ(outcome.logLines,
              (QStringList{QString("First start: set up the exchange directory %1 from %2: 8 "
                                   "analysis programs, 2 help texts, 0 sample files")
                               .arg(exchange_, origin),
                           "Not set up: rowactivity, freqclust2 (not found in " + origin + ")",
                           "Not set up: no sample recordings were found in " + origin}));
}

// Run from the build tree (the build listing beside the executable), the programs come from
// the listing and the help texts and samples from the source tree; nothing is looked for in
// an installation beside it.
TEST_F(ExchangeSetupTest, FromTheBuildTreeTheListingAndTheSourceDataAreUsed) {
    const QString build = scratch_.filePath("build/workbench");
    QByteArray listing;
    for (const QString& name : ProgramNames()) {
        const QString path = scratch_.filePath("build/programs/" + name);
        WriteFile(path, "built " + name.toUtf8(), true);
        listing += name.toUtf8() + '\t' + path.toUtf8() + '\n';
    }
    WriteFile(build + "/" + quorvex::ProgramLocator::kBuildListing, listing);
    // An installed tree next to the build tree must not be taken instead.
    installTree({"unitclust"});

    const ExchangeSources sources = FindExchangeSources(build);
    EXPECT_EQ(sources.origin, "the build tree");
    EXPECT_TRUE(sources.missingPrograms.isEmpty());
    EXPECT_EQ(sources.helpDirectory, QDir::cleanPath(QUORVEX_SOURCE_DIR "/data/help"));
    EXPECT_EQ(sources.samplesDirectory, QDir::cleanPath(QUORVEX_SOURCE_DIR "/data/samples"));

    const ExchangeSetupOutcome outcome = SetUpExchangeDirectory(sources);
    ASSERT_FALSE(outcome.failed) << outcome.logLines.join('\n').toStdString();
    EXPECT_EQ(ReadFile(exchange_ + "/unitclust"), "built unitclust");
    EXPECT_EQ(ReadFile(exchange_ + "/help files/gettingstarted.txt"),
              ReadFile(QUORVEX_SOURCE_DIR "/data/help/gettingstarted.txt"));
    EXPECT_EQ(ReadFile(exchange_ + "/samples/culture_sorter/params.py"),
              ReadFile(QUORVEX_SOURCE_DIR "/data/samples/culture_sorter/params.py"));
}

// A directory that cannot be made stops the setup with a line naming the place.
TEST_F(ExchangeSetupTest, DirectoryThatCannotBeMadeIsReported) {
    const QString bin = installTree(ProgramNames());
    WriteFile(scratch_.filePath("a file"), "x");
    useExchange(scratch_.filePath("a file/exchange"));
    const ExchangeSetupOutcome outcome = SetUpExchangeDirectory(FindExchangeSources(bin));
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.logLines,
              QStringList{"Setting up the exchange directory " + exchange_ +
                          " stopped: cannot create " + exchange_ + "/Classes"});
}

} // namespace
