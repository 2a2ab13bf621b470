#include "BatchProcess.h"
#include "SettingsConversion.h"
#include "SpikeFileImport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sstream>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace quorvex;
using quorvex::testing::Contains;
using quorvex::testing::FilesUnder;
using quorvex::testing::readFile;
using quorvex::testing::RunBatch;
using quorvex::testing::SampleFile;
using quorvex::testing::ScratchExchange;
using quorvex::testing::writeFile;

namespace {

bool EndsWith(const QByteArray& s, const char* tail) {
    return s.endsWith(tail);
}

} // namespace

// The batch run against a run started the way the workbench starts one: the file imported with
// the panel's identifiers in a decimal-comma locale, the exchange files written by the
// workbench's writers, param.tvn from the panel texts, unitclust started with no arguments in
// the exchange directory. Same file and seed: the same bytes in every file and figure.
TEST(BatchRun, OneRecordingMatchesAWorkbenchRunByteForByte) {
    struct Case {
        const char* layoutOption;
        const char* sample;
        bool multicolumn;
        bool timeFirst;
    };
    // The culture recording with each record written electrode first.
    QTemporaryDir swappedDir;
    const QString swapped = swappedDir.filePath("culture_electrode_first.txt");
    {
        QByteArray text;
        for (const QByteArray& line : readFile(SampleFile("culture_pairs.txt")).split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() == 2) text += fields[1] + "\t" + fields[0] + "\r\n";
        }
        writeFile(swapped, text);
    }
    const Case cases[] = {
        {"--pairs", "planted_responses_pairs.txt", false, true},
        {"--multicolumn", "culture_multicolumn.txt", true, true},
        {"--pairs-electrode-first", nullptr, false, false},
    };
    const QLocale comma(QLocale::German, QLocale::Germany);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layoutOption);
        const QString file = c.sample ? SampleFile(c.sample) : swapped;

        SettingsTexts panel = SettingsTexts::Defaults(comma);
        panel.toff = "0,5";
        panel.grafx = "5";
        panel.grafy = "8";
        ImportOptions io;
        io.identifier1 = panel.identifier1.toStdString();
        io.identifier2 = panel.identifier2.toStdString();
        io.decimalPoint = ',';
        io.timeFirst = c.timeFirst;
        const ImportOutcome imported = c.multicolumn ? ReadMulticolumnFile(file.toStdString(), io)
                                                     : ReadPairsFile(file.toStdString(), io);
        ASSERT_TRUE(imported.ok());
        ScratchExchange workbench;
        workbench.writeSpikes(imported.data.SpikeTimes);
        workbench.writeStim(imported.data.StimTable);
        const SettingsConversion converted = ConvertSettings(panel, c.multicolumn, comma);
        ASSERT_EQ(converted.status, SettingsConversion::Status::Ok);
        workbench.writeParam(converted.params);
        // The workbench names the open file to the program, for the figures' titles.
        const QByteArray recording = QFileInfo(file).fileName().toUtf8();
        const auto reference = workbench.runProgram(
            UNITCLUST_PATH,
            {{"QUORVEX_SEED", "1"}, {"QUORVEX_RECORDING_NAME", recording.constData()}});
        ASSERT_EQ(reference.status, 0) << reference.err;

        QTemporaryDir outRoot;
        const QString out = outRoot.filePath("recording");
        const auto batch = RunBatch({c.layoutOption, file, "--set", "toff=0.5", "--set", "grafx=5",
                                     "--set", "grafy=8", "--run", "unitclust", "--out", out});
        ASSERT_EQ(batch.status, 0) << batch.out << batch.err;

        for (const char* name : {"spikes.tvn", "stim.tvn", "param.tvn", "psthm.data", "param.data",
                                 "Classes/psthist.txt"}) {
            SCOPED_TRACE(name);
            const QByteArray expected = readFile(workbench.filePath(name));
            ASSERT_NE(expected, "<missing>");
            EXPECT_TRUE(readFile(out + "/" + name) == expected);
        }
        EXPECT_TRUE(EndsWith(readFile(out + "/param.tvn"), "\r\n3.000000"));

        const QStringList figures = FilesUnder(workbench.figureDirectory());
        ASSERT_FALSE(figures.isEmpty());
        EXPECT_EQ(FilesUnder(out + "/figures/unitclust"), figures);
        for (const QString& figure : figures)
            EXPECT_TRUE(readFile(out + "/figures/unitclust/" + figure) ==
                        readFile(workbench.figurePath(figure)))
                << figure.toStdString();

        // One line per step, with what the import found.
        std::ostringstream importLine;
        importLine << "import: " << file.toStdString() << " ("
                   << (c.multicolumn ? "multicolumn"
                       : c.timeFirst ? "pairs, time first"
                                     : "pairs, electrode first")
                   << "): " << imported.data.ActiveCells() << " active cells, "
                   << imported.data.TotalSpikes() << " spikes, " << imported.data.StimTable.size()
                   << " stimulus records";
        EXPECT_TRUE(Contains(batch.out, importLine.str())) << batch.out;
        EXPECT_TRUE(Contains(batch.out, std::string("cols=") + (c.multicolumn ? "1" : "0")))
            << batch.out;
        EXPECT_TRUE(Contains(batch.out, "unitclust: finished in ")) << batch.out;
        // The import's notes (a multicolumn file's header) each on a line of their own.
        EXPECT_EQ(std::count(batch.out.begin(), batch.out.end(), '\n'),
                  3 + static_cast<long>(imported.notes.size()))
            << batch.out;
        for (const std::string& note : imported.notes)
            EXPECT_TRUE(Contains(batch.out, "\nimport: " + note + "\n")) << batch.out;
        EXPECT_EQ(batch.err, "");
    }
}

// Refused before the spike file is read: nothing is written, not even the output directory.
TEST(BatchRun, RefusedSettingsAndCommandLinesNameTheirFaultAndWriteNothing) {
    QTemporaryDir scratch;
    const QString out = scratch.filePath("out");
    const QString emptyPrograms = scratch.filePath("programs");
    QDir().mkpath(emptyPrograms);
    const QString pairs = SampleFile("planted_responses_pairs.txt");
    struct Case {
        QStringList arguments;
        const char* message;
    };
    const QStringList base{"--pairs", pairs, "--out", out};
    const Case cases[] = {
        {base + QStringList{"--set", "bin=0"}, "--set bin=0: Bin \"0.0\" is not allowed"},
        {base + QStringList{"--set", "bin=0,000"}, "--set bin=0,000: Bin \"0.0\" is not allowed"},
        {base + QStringList{"--set", "toff=abc"},
         "--set toff=abc (Stop Time): 'abc' is not a valid floating point value"},
        {base + QStringList{"--set", "toff=1,000.5"},
         "--set toff=1,000.5 (Stop Time): '1,000.5' is not a valid floating point value"},
        {base + QStringList{"--set", "grafx=1.5"},
         "--set grafx=1.5 (Matlab Figures_X): '1.5' is not a valid integer value"},
        {base + QStringList{"--set", "lag_max="},
         "--set lag_max= (Maximum Lag): '' is not a valid integer value"},
        {base + QStringList{"--set", "cols=1"}, "cols follows the layout of the spike file"},
        {base + QStringList{"--set", "Bin=0.1"}, "no setting is called \"Bin\""},
        {base + QStringList{"--set", "starts=10"},
         "--set starts=10: no setting is called \"starts\"; the settings are grafx, grafy, "
         "elecx, elecy, clases, spikad, bin, ton, toff, lag_max, identifier1, identifier2, "
         "kmeans_starts, normalisation, and those of the burst analyses mi_start_isi, "
         "mi_end_isi, mi_min_interval, mi_min_duration, mi_min_spikes, logisi_cutoff, "
         "logisi_void, logisi_min_spikes, logisi_bins_per_decade, ps_min_surprise, "
         "network_method, isin_spikes, isin_threshold, isin_min_units, together_min_units, "
         "together_join, sttc_dt, sttc_connections, sttc_surrogates, sttc_percentile, "
         "sttc_seed\n"},
        // Refused before the first write although no program reads them from param.tvn.
        {base + QStringList{"--set", "normalisation=shape"},
         "--set normalisation=shape: the normalisations are none, peak, area, z-score\n"},
        {base + QStringList{"--set", "normalisation="},
         "--set normalisation=: the normalisations are none, peak, area, z-score\n"},
        {base + QStringList{"--set", "normalisation=peak = 1"},
         "--set normalisation=peak = 1: the normalisations are"},
        {base + QStringList{"--set", "kmeans_starts=10", "--set", "kmeans_starts=0"},
         "--set kmeans_starts=0: K-Means Starts are a whole number from 1 to 1000\n"},
        {base + QStringList{"--set", "kmeans_starts=1001"},
         "--set kmeans_starts=1001: K-Means Starts are a whole number from 1 to 1000\n"},
        {base + QStringList{"--set", "kmeans_starts=2.5"}, "--set kmeans_starts=2.5: K-Means"},
        {base + QStringList{"--set", "kmeans_starts=ten"}, "--set kmeans_starts=ten: K-Means"},
        {base + QStringList{"--set", "kmeans_starts=-3"}, "--set kmeans_starts=-3: K-Means"},
        {base + QStringList{"--set", "kmeans_starts=99999999999"},
         "--set kmeans_starts=99999999999: K-Means"},
        {base + QStringList{"--set", "kmeans_starts="}, "--set kmeans_starts=: K-Means"},
        {base + QStringList{"--set", "bin"}, "--set bin: expected NAME=VALUE"},
        {base + QStringList{"--run", "../unitclust"},
         "--run ../unitclust: not an analysis program"},
        {base + QStringList{"--run", "/bin/true"}, "--run /bin/true: not an analysis program"},
        {base + QStringList{"--run", "unitclust"},
         "--run unitclust: the window ton=0 to toff=0 is empty"},
        {base + QStringList{"--set", "ton=1", "--set", "toff=0,5", "--run", "unitclust"},
         "--run unitclust: the window ton=1 to toff=0.5 runs backwards; Stop time must be "
         "later than Start time (--set toff=...)\n"},
        {base + QStringList{"--set", "ton=0.5", "--run", "unitclust"},
         "--run unitclust: the window ton=0.5 to toff=0 runs backwards"},
        // Stop 0 after a Start is the end of the recording to ratecurve: it passes the
        // window check and is refused only for want of the program.
        {base + QStringList{"--set", "ton=1", "--run", "ratecurve", "--programs", emptyPrograms},
         "--run ratecurve: ratecurve is not in"},
        {base + QStringList{"--set", "toff=0.5", "--run", "unitclust", "--programs", emptyPrograms},
         "unitclust is not in"},
        {QStringList{"--pairs", pairs}, "no output directory"},
        {QStringList{"--out", out}, "no spike file"},
        {base + QStringList{"--multicolumn", pairs}, "exclude each other"},
        {base + QStringList{"--nwb", pairs}, "exclude each other"},
        {base + QStringList{"--keep-noise"},
         "--keep-noise chooses the clusters of a sorter folder: give it with --sorter-folder"},
        {QStringList{"--sorter-folder", scratch.path(), "--only-good", "--keep-noise", "--out", out},
         "--keep-noise and --only-good exclude each other"},
        {base + QStringList{"--channel-map", pairs},
         "--channel-map places multicolumn columns and NWB electrodes by name: give it with "
         "--multicolumn or --nwb"},
        {base + QStringList{"--seed", "1"}, "unknown option \"--seed\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto run = RunBatch(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("quorvex-batch: ", 0), 0u) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// K-Means Starts and Curve Normalisation are no lines of param.tvn: given with --set they
// reach the program in its environment over what quorvex-batch inherited, and the settings
// line shows them; not given, whatever quorvex-batch inherited passes through as it was.
TEST(BatchRun, KmeansStartsAndNormalisationReachTheProgramInItsEnvironment) {
    QTemporaryDir scratch;
    const QString programs = scratch.filePath("programs");
    ASSERT_TRUE(QDir().mkpath(programs));
    ASSERT_TRUE(QFile::copy(FAKE_ANALYSIS_PATH, programs + "/unitclust"));
    QFile(programs + "/unitclust").setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    struct Case {
        QStringList sets;
        const char* inheritedStarts; // nullptr: not in quorvex-batch's environment
        const char* inheritedNormalisation;
        const char* seen; // the program's record of the two variables
        const char* settingsEnd;
    };
    const Case cases[] = {
        {{}, nullptr, nullptr, "kmeans-starts unset\nnormalisation unset\n", " cols=0\n"},
        {{}, "7", "Peak", "kmeans-starts 7\nnormalisation Peak\n", " cols=0\n"},
        {{"--set", "normalisation=Z score", "--set", "kmeans_starts= 010 "}, "7", "peak",
         "kmeans-starts 10\nnormalisation z-score\n",
         " cols=0 kmeans_starts=10 normalisation=z-score\n"},
        {{"--set", "normalisation=AREA"}, "7", nullptr, "kmeans-starts 7\nnormalisation area\n",
         " cols=0 normalisation=area\n"},
        // The last of two is taken, as for the param.tvn settings.
        {{"--set", "kmeans_starts=1000", "--set", "kmeans_starts=1", "--set",
          "normalisation=none"},
         nullptr, "z-score", "kmeans-starts 1\nnormalisation none\n",
         " cols=0 kmeans_starts=1 normalisation=none\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets.join(' ').toStdString() + " inherited " +
                     (c.inheritedStarts ? c.inheritedStarts : "-") + " " +
                     (c.inheritedNormalisation ? c.inheritedNormalisation : "-"));
        const QString out = scratch.filePath("out");
        const auto run = quorvex::testing::RunProcess(
            QUORVEX_BATCH_PATH,
            QStringList{"--pairs", SampleFile("planted_responses_pairs.txt"), "--set", "toff=0.5"} +
                c.sets + QStringList{"--run", "unitclust", "--programs", programs, "--out", out},
            quorvex::testing::EnvironmentWith(
                {{"QUORVEX_FAKE_BEHAVIOUR", "mark"},
                 {"QUORVEX_KMEANS_STARTS", c.inheritedStarts},
                 {"QUORVEX_NORMALISATION", c.inheritedNormalisation}}),
            {}, 300000);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(readFile(out + "/fake-run.txt").contains(c.seen))
            << readFile(out + "/fake-run.txt").toStdString();
        const std::size_t settings = run.out.find("\nsettings: ");
        ASSERT_NE(settings, std::string::npos) << run.out;
        const std::size_t lineEnd = run.out.find('\n', settings + 1);
        const std::string line = run.out.substr(settings, lineEnd - settings + 1);
        EXPECT_TRUE(EndsWith(QByteArray::fromStdString(line), c.settingsEnd)) << line;
        QDir(out).removeRecursively();
    }
}

// The program is told the name of the recording it analyses, without its folder, whatever
// name quorvex-batch itself inherited: its figures say which recording they show.
TEST(BatchRun, TheRecordingsNameReachesTheProgram) {
    QTemporaryDir scratch;
    const QString programs = scratch.filePath("programs");
    ASSERT_TRUE(QDir().mkpath(programs));
    ASSERT_TRUE(QFile::copy(FAKE_ANALYSIS_PATH, programs + "/unitclust"));
    QFile(programs + "/unitclust").setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const QString recording = scratch.filePath("day 3 slice.txt");
    ASSERT_TRUE(QFile::copy(SampleFile("planted_responses_pairs.txt"), recording));
    for (const char* inherited : {static_cast<const char*>(nullptr), "other.txt"}) {
        SCOPED_TRACE(inherited ? inherited : "none inherited");
        const QString out = scratch.filePath("out");
        const auto run = quorvex::testing::RunProcess(
            QUORVEX_BATCH_PATH,
            {"--pairs", recording, "--set", "toff=0.5", "--run", "unitclust", "--programs",
             programs, "--out", out},
            quorvex::testing::EnvironmentWith(
                {{"QUORVEX_FAKE_BEHAVIOUR", "mark"}, {"QUORVEX_RECORDING_NAME", inherited}}),
            {}, 300000);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(readFile(out + "/fake-run.txt").contains("recording day 3 slice.txt\n"))
            << readFile(out + "/fake-run.txt").toStdString();
        QDir(out).removeRecursively();
    }
}

// A file the import cannot read, or one without the stimulus the program needs, stops the run
// with the import's own words and exit status 3, and the directory of an earlier run of the
// same recording keeps what it had.
TEST(BatchRun, BadFilesStopWithTheImportErrorAndLoseNothing) {
    QTemporaryDir scratch;
    const QString badPairs = scratch.filePath("bad pairs.txt");
    writeFile(badPairs, "0.5 12.3\r\n0.75 1x2.3\r\n1.0 1000\r\n");
    const QString badCells = scratch.filePath("cells.txt");
    writeFile(badCells, "1000\tu1\t\r\n1.0\t0,5\t\r\n2.0\tabc\t\r\n");
    const QString noStimulus = scratch.filePath("nostim.txt");
    writeFile(noStimulus, "0.5 12.3\n0.75 12.3\n");
    const QString missing = scratch.filePath("missing.txt");
    struct Case {
        QStringList arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--pairs", badPairs},
         badPairs.toStdString() + ", line 2: Invalid numeric input: \"1x2.3\""},
        {{"--multicolumn", badCells},
         badCells.toStdString() + ", line 3: 'abc' is not a valid floating point value"},
        {{"--pairs", missing}, missing.toStdString() + ": File not found"},
        {{"--nwb", badPairs}, badPairs.toStdString() + ": Not an HDF5 file, as every NWB 2 file is"},
        {{"--sorter-folder", missing}, missing.toStdString() + ": Folder not found"},
        // Its first line of names is skipped as a header; the cells after it are no CSV row.
        {{"--csv", badCells},
         badCells.toStdString() +
             ", line 2: Expected 3 fields (unit,electrode,time_s), found 2: \"1.0\t0,5\t\""},
        {{"--pairs", noStimulus, "--set", "toff=0.5", "--run", "unitclust"},
         noStimulus.toStdString() + ": no stimulus information found, which unitclust needs; "
                                    "verify the User Identifiers (identifier1=1000, "
                                    "identifier2=2000)"},
    };
    const QString out = scratch.filePath("out");
    QDir().mkpath(out);
    writeFile(out + "/psthm.data", "earlier results\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto run = RunBatch(c.arguments + QStringList{"--out", out});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "quorvex-batch: " + c.message + "\n");
        EXPECT_EQ(FilesUnder(out), QStringList{"psthm.data"});
        EXPECT_EQ(readFile(out + "/psthm.data"), "earlier results\n");
    }
}

// A file that contradicts the layout given, pairs in the other order or pairs given as
// multicolumn, is refused with the option that fits it, and nothing is written; given with that
// option, it runs.
TEST(BatchRun, AFileAgainstItsLayoutIsRefusedWithTheOptionThatFits) {
    QTemporaryDir scratch;
    // Read the other way round, the codes 12.3, 12.3, 1000, 3.1 are times that go back on line 4.
    const QString timeFirst = scratch.filePath("time first.txt");
    writeFile(timeFirst, "0.5\t12.3\r\n0.75\t12.3\r\n1.0\t1000\r\n1.25\t3.1\r\n");
    const QString electrodeFirst = scratch.filePath("electrode first.txt");
    writeFile(electrodeFirst, "12.3 0.5\n12.3 0.75\n1000 1.0\n3.1 1.25\n");
    const QString culture = SampleFile("culture_pairs.txt");
    ImportOptions electrodeFirstOptions;
    electrodeFirstOptions.timeFirst = false;
    const ImportOutcome reversed = ReadPairsFile(culture.toStdString(), electrodeFirstOptions);
    ASSERT_TRUE(reversed.ok());
    ASSERT_TRUE(reversed.timeOrderBreak);
    const TimeOrderBreak& back = *reversed.timeOrderBreak;

    struct Case {
        const char* option;
        QString file;
        std::string message;
        const char* fits;
    };
    const std::string layoutMessage =
        ": every line holds two numbers, the second an electrode code or a stimulus identifier: a "
        "pairs file, which read as multicolumn would give one unit of all its times; give it "
        "with --pairs";
    const Case cases[] = {
        {"--pairs-electrode-first", timeFirst,
         timeFirst.toStdString() + ", line 4: the time 3.1 follows 1000: the times go back, as "
                                   "when the file is written time first; give it with --pairs",
         "--pairs"},
        {"--pairs", electrodeFirst,
         electrodeFirst.toStdString() +
             ", line 4: the time 3.1 follows 1000: the times go back, as when the file is "
             "written electrode first; give it with --pairs-electrode-first",
         "--pairs-electrode-first"},
        {"--pairs-electrode-first", culture,
         culture.toStdString() + ", line " + std::to_string(back.line) + ": the time " +
             GeneralNumberText(back.time, '.') + " follows " +
             GeneralNumberText(back.before, '.') +
             ": the times go back, as when the file is written time first; give it with --pairs",
         "--pairs"},
        {"--multicolumn", timeFirst, timeFirst.toStdString() + layoutMessage, "--pairs"},
        {"--multicolumn", culture, culture.toStdString() + layoutMessage, "--pairs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.file.toStdString());
        const QString out = scratch.filePath("out");
        const auto run = RunBatch({c.option, c.file, "--out", out});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "quorvex-batch: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(QFileInfo::exists(out));

        const auto fitting = RunBatch({c.fits, c.file, "--out", out});
        EXPECT_EQ(fitting.status, 0) << fitting.err;
        EXPECT_EQ(fitting.err, "");
        QDir(out).removeRecursively();
    }
}

// What the import reports besides the data: the records it dropped, in the workbench's words,
// and a file without stimulus, which is no error when no program needs one.
TEST(BatchRun, ImportNotesAreReported) {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("codes.txt");
    writeFile(file, "0.5 0.0\n0.6 12.3\n0.7 -3.1\n0.8 0.0\n");
    const ImportOutcome imported = ReadPairsFile(file.toStdString(), ImportOptions{});
    ASSERT_EQ(imported.notes.size(), 1u);
    const auto run = RunBatch({"--pairs", file, "--out", scratch.filePath("out")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "\nimport: " + imported.notes[0] + "\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "import: No stimulus information found")) << run.out;
    EXPECT_TRUE(QFileInfo::exists(scratch.filePath("out/param.tvn")));
}

// A program that ends without the completion mark makes the run unfinished (status 1), says
// why in the program's own words, and the next program still runs on the same inputs.
TEST(BatchRun, AnUnfinishedProgramIsReportedAndTheNextOneRuns) {
    QTemporaryDir scratch;
    const QString out = scratch.filePath("out");
    const auto run = RunBatch({"--pairs", SampleFile("planted_responses_pairs.txt"), "--set",
                               "toff=0.5", "--set", "clases=50", "--run", "unitclust", "--run",
                               "colactivity", "--out", out});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "unitclust: did not finish in ")) << run.out;
    EXPECT_TRUE(
        Contains(run.out, "(completion mark 2, exit status 1): unitclust: error: Cannot "
                          "form 50 classes from 40 units; console output in " +
                              QDir::toNativeSeparators(out + "/unitclust.log").toStdString()))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "colactivity: finished in ")) << run.out;
    EXPECT_FALSE(QFileInfo::exists(out + "/psthm.data"));
    EXPECT_TRUE(readFile(out + "/unitclust.log").contains("Cannot form 50 classes"));
    // The mark colactivity left on its own fresh param.tvn.
    EXPECT_TRUE(EndsWith(readFile(out + "/param.tvn"), "\r\n3.000000"));
    EXPECT_EQ(FilesUnder(out + "/figures/colactivity"),
              (QStringList{"figure-1.png", "figure-1.svg"}));
}

// The programs get a runtime directory of their own, private to the user, so Qt has nothing
// to say about it: the last line of a program's console output is the program's.
TEST(BatchRun, TheProgramsGetAPrivateRuntimeDirectory) {
    QTemporaryDir scratch;
    const QString out = scratch.filePath("out");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    const auto run =
        quorvex::testing::RunProcess(QUORVEX_BATCH_PATH,
                                     {"--pairs", SampleFile("culture_pairs.txt"), "--set",
                                      "toff=0.5", "--run", "colactivity", "--out", out},
                                     env, {}, 300000);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const QByteArray log = readFile(out + "/colactivity.log");
    EXPECT_TRUE(log.contains("c =")) << log.constData();
    EXPECT_FALSE(log.contains("QStandardPaths")) << log.constData();
    EXPECT_FALSE(log.contains("XDG_RUNTIME_DIR")) << log.constData();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(out + "/.runtime").constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// A job runner that gives up on a recording (a timeout, an interrupted run) stops
// quorvex-batch with a signal; the analysis program must not live on after it.
TEST(BatchRun, AStoppedRunTakesItsProgramWithIt) {
    QTemporaryDir scratch;
    const QString programs = scratch.filePath("programs");
    QDir().mkpath(programs);
    const QString pidFile = scratch.filePath("program.pid");
    const QString program = programs + "/colactivity";
    writeFile(program, ("#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 60\n").toUtf8());
    QFile(program).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);

    QProcess batch;
    batch.start(QUORVEX_BATCH_PATH,
                {"--pairs", SampleFile("planted_responses_pairs.txt"), "--run", "colactivity",
                 "--programs", programs, "--out", scratch.filePath("out")});
    ASSERT_TRUE(batch.waitForStarted());
    for (int i = 0; i < 200 && readFile(pidFile).toInt() == 0; ++i)
        QThread::msleep(50);
    const pid_t child = readFile(pidFile).trimmed().toInt();
    ASSERT_GT(child, 0);
    ::kill(static_cast<pid_t>(batch.processId()), SIGTERM);
    ASSERT_TRUE(batch.waitForFinished(10000));
    EXPECT_EQ(batch.exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(batch.readAllStandardOutput().contains("colactivity: stopped by signal"));
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = ::kill(child, 0) != 0;
        if (!gone) QThread::msleep(50);
    }
    EXPECT_TRUE(gone);
    if (!gone) ::kill(child, SIGKILL); // not left behind by a failing test either
}

// Installed, quorvex-batch has no build listing beside it and starts the programs of the
// installed programs directory, found from its own place; a program that is not there is
// refused before anything is written. A program beside it is not one of the installation's.
TEST(BatchRun, InstalledItStartsTheProgramsOfItsInstallation) {
    QTemporaryDir prefix;
    const QString bin = prefix.filePath("bin");
    const QString programs = prefix.filePath(QUORVEX_INSTALL_PROGRAMS_DIR);
    QDir().mkpath(bin);
    QDir().mkpath(programs);
    for (const auto& [from, to] :
         {std::pair{QString(QUORVEX_BATCH_PATH), bin + "/quorvex-batch"},
          std::pair{QString(UNITCLUST_PATH), programs + "/unitclust"},
          std::pair{QString(UNITCLUST_PATH), bin + "/rowactivity"}}) {
        ASSERT_TRUE(QFile::copy(from, to));
        QFile(to).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    }
    const QString out = prefix.filePath("out");
    const QStringList recording{
        "--pairs", SampleFile("planted_responses_pairs.txt"), "--set", "toff=0.5", "--out", out};

    const auto missing = quorvex::testing::RunCommand(
        bin + "/quorvex-batch",
        recording + QStringList{"--run", "unitclust", "--run", "rowactivity"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Contains(missing.err, "--run rowactivity: rowactivity was not built with this "
                                      "program nor installed in " +
                                          QDir::cleanPath(programs).toStdString()))
        << missing.err;
    EXPECT_FALSE(QFileInfo::exists(out));

    const auto run = quorvex::testing::RunCommand(bin + "/quorvex-batch",
                                                  recording + QStringList{"--run", "unitclust"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "unitclust: finished in ")) << run.out;
    EXPECT_TRUE(QFileInfo::exists(out + "/psthm.data"));
}
