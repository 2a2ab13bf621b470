// File > Open > NWB, Sorter Folder and CSV, their open options, and File > Export to NWB: the
// recordings of other tools opened through the menus, and a failed open that keeps the
// recording open before it.
#include "MainWindow.h"
#include "OpenOptionsDialog.h"
#include "ScriptedDialogs.h"
#include "SpikeFileImport.h"
#include "TestFiles.h"
#include "WorkbenchFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QtTest>

using namespace quorvex;
using quorvex::testing::openPairsFile;
using quorvex::testing::readFile;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::writeFile;

class OpenFormatsTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    // Units 63 (12.3) and 16 (3.1), an onset and an end record.
    DataSet smallRecording() {
        // Unit 63 gets two spikes and unit 16 one, so the tests can tell which unit a cluster
        // filter dropped. UnitCount is 63, the highest unit given spikes.
        DataSet d;
        d.SpikeTimes[63] = {0.5, 0.75};
        d.SpikeTimes[16] = {1.5};
        // The two records come back as the two rows of stim.tvn that
        // anNwbFileOpensWithItsUnitsAndTrials compares.
        d.StimTable = {{1.0, 100}, {1.25, 200}};
        d.UnitCount = 63;
        return d;
    }

    // Writes the data set as an NWB file under inputs_ and returns its path.
    QString nwbFile(const QString& name, const DataSet& d) {
        const QString path = inputs_.filePath(name);
        std::string error;
        // qFatal ends the whole test run, not just the calling test function.
        if (!WriteNwbFile(path.toStdString(), d, {}, nullptr, &error)) qFatal("%s", error.c_str());
        return path;
    }

private slots:
    void initTestCase() {
        // Qt Test calls this once, before the first test function.
        useWorkbenchEnvironment();
    }

    void theOpenMenuOffersEveryFormat() {
        // Each test gets its own window over a ScriptedDialogs, which answers file, folder, save
        // and options requests from queues and records every box raised.
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        QStringList captions;
        for (QAction* a : form.menu("openMenu")->actions())
            captions << a->text();
        // The captions keep their & accelerator marks, and the order of the entries is compared
        // too.
        QCOMPARE(captions, QStringList({"&Multicolumn", "Pairs", "&NWB", "&Sorter Folder",
                                        "&CSV"}));
    }

    // The real dialog offers what the layout takes, starts from the choices given and hands
    // back what was changed.
    void theOptionsDialogShowsWhatTheLayoutTakes() {
        // current holds the choices the dialog starts from. The layout sets the title, and the
        // clusters and channelMap flags decide which controls the dialog builds.
        OpenChoicesRequest request;
        request.layout = "Sorter Folder";
        request.clusters = true;
        request.current.electrodesFromZero = true;
        request.current.channelMap = "kept.csv";
        request.current.clusters = ClusterChoice::OnlyGood;
        OpenOptionsDialog sorter(request);
        QCOMPARE(sorter.windowTitle(), QString("Open Sorter Folder"));
        // No channelMap flag in the request, so no channel map editor is built.
        QVERIFY(!sorter.findChild<QLineEdit*>("channelMapEdit"));
        const QList<QRadioButton*> radios = sorter.findChildren<QRadioButton*>();
        // The cluster choice has three radio buttons. The third one is checked for OnlyGood, and
        // checking the second gives KeepNoise, as the lines below show.
        QCOMPARE(radios.size(), 3);
        QVERIFY(radios[2]->isChecked());
        auto* fromZero = sorter.findChild<QCheckBox*>("electrodesFromZeroCheck");
        QVERIFY(fromZero->isChecked());
        fromZero->setChecked(false);
        radios[1]->setChecked(true);
        const OpenChoices sorterChoices = sorter.choices();
        QVERIFY(!sorterChoices.electrodesFromZero);
        QCOMPARE(sorterChoices.clusters, ClusterChoice::KeepNoise);
        QCOMPARE(sorterChoices.channelMap, QString("kept.csv")); // not asked, so kept

        // The same request, reused for NWB: no cluster radios, and the map editor starts from
        // current.channelMap.
        request.layout = "NWB";
        request.clusters = false;
        request.channelMap = true;
        OpenOptionsDialog nwb(request);
        QVERIFY(nwb.findChildren<QRadioButton*>().isEmpty());
        auto* map = nwb.findChild<QLineEdit*>("channelMapEdit");
        QCOMPARE(map->text(), QString("kept.csv"));
        map->setText("  other.csv ");
        // choices() trims the spaces around the typed path.
        QCOMPARE(nwb.choices().channelMap, QString("other.csv"));
        // The dialog never asked for clusters, so the cluster choice comes back unchanged from
        // current.
        QCOMPARE(nwb.choices().clusters, ClusterChoice::OnlyGood);
    }

    void anNwbFileOpensWithItsUnitsAndTrials() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QString path = nwbFile("small.nwb", smallRecording());
        // No choice answer is queued, yet the open still goes ahead.
        dialogs.openAnswers.enqueue(path);
        form.action("openNwbAction")->trigger();

        // No box was raised, while one options request was recorded. It asks for a channel map but
        // not for clusters.
        QCOMPARE(dialogs.total(), 0);
        QCOMPARE(dialogs.choiceRequests.size(), 1);
        QCOMPARE(dialogs.choiceRequests[0].layout, QString("NWB"));
        QVERIFY(dialogs.choiceRequests[0].channelMap);
        QVERIFY(!dialogs.choiceRequests[0].clusters);
        const DataSet& d = form.state().data;
        QCOMPARE(d.SpikeTimes[63], (std::vector<double>{0.5, 0.75}));
        QCOMPARE(d.SpikeTimes[16], (std::vector<double>{1.5}));
        QCOMPARE(d.StimTable.size(), std::size_t(2));
        // The recording time of 1,5 seconds matches the latest spike, at 1.5. The two active cells
        // are units 63 and 16.
        QCOMPARE(form.loggerLines(),
                 QStringList({native(path) + "  opened", "Plotting Raster Plot...",
                              "Recording time: 1,5 seconds", "2 active cells"}));
        // Opening also writes the stimulus table to stim.tvn in the exchange folder: one
        // CRLF-ended row per record, in fixed exponent form.
        QCOMPARE(readFile(exchangeFile("stim.tvn")),
                 QByteArray(" 1.00000000000000E+0000  1.00000000000000E+0003\r\n"
                            " 1.25000000000000E+0000  2.00000000000000E+0003\r\n"));
        // A recording is now open, so the Visualization menu is enabled.
        QVERIFY(form.menu("visualizationMenu")->isEnabled());
    }

    // The options the layout takes are offered with the last ones given; cancelling them opens
    // nothing.
    void aSorterFolderOpensWithTheClustersChosen() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QString folder = inputs_.filePath("sorted");
        DataSet d = smallRecording();
        // No stimulus records go into the folder. cluster_group.tsv then labels unit 16 noise and
        // unit 63 good.
        d.StimTable.clear();
        std::string error;
        QVERIFY(WriteSorterFolder(folder.toStdString(), d, 10000.0, &error));
        writeFile(folder + "/cluster_group.tsv", "cluster_id\tgroup\n16\tnoise\n63\tgood\n");

        dialogs.directoryAnswers.enqueue(folder);
        // A nullopt answer cancels the options dialog. Nothing opens and no box is raised.
        dialogs.choiceAnswers.enqueue(std::nullopt);
        form.action("openSorterFolderAction")->trigger();
        QVERIFY(!form.state().RecordingOpen);
        QCOMPARE(dialogs.total(), 0);

        dialogs.directoryAnswers.enqueue(folder);
        // Nothing is queued this time, and the open goes ahead. The noise-labelled unit 16 is left
        // out and the log names it.
        form.action("openSorterFolderAction")->trigger();
        QVERIFY(dialogs.choiceRequests.last().clusters);
        QCOMPARE(form.state().data.SpikeTimes[63], (std::vector<double>{0.5, 0.75}));
        QVERIFY(form.state().data.SpikeTimes[16].empty());
        QVERIFY2(form.loggerLines().contains("Left out 1 cluster labelled noise in "
                                             "cluster_group.tsv, with 1 spike: 16"),
                 qPrintable(form.loggerLines().join('\n')));
        // No stimulus in a sorter folder: said as for any file without one.
        QCOMPARE(dialogs.messages.size(), 1);

        // Choosing KeepNoise brings back unit 16's one spike.
        OpenChoices keep;
        keep.clusters = ClusterChoice::KeepNoise;
        dialogs.directoryAnswers.enqueue(folder);
        dialogs.choiceAnswers.enqueue(keep);
        form.action("openSorterFolderAction")->trigger();
        QCOMPARE(form.state().data.SpikeTimes[16], (std::vector<double>{1.5}));
        // Offered again at the next open.
        dialogs.openAnswers.enqueue(nwbFile("small.nwb", smallRecording()));
        form.action("openNwbAction")->trigger();
        QCOMPARE(dialogs.choiceRequests.last().current.clusters, ClusterChoice::KeepNoise);
    }

    void aCsvExportOpensAgain() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // The rows use the export's own columns and are not in unit order. Unit 63, the highest
        // unit, sets UnitCount.
        const QString csv = input("spikes.csv", "unit,electrode,time_s\n16,3.1,1.5\n63,12.3,0.5\n");
        dialogs.openAnswers.enqueue(csv);
        form.action("openCsvAction")->trigger();
        QCOMPARE(dialogs.errors.size(), 0);
        QCOMPARE(form.state().data.SpikeTimes[63], (std::vector<double>{0.5}));
        QCOMPARE(form.state().data.UnitCount, 63);
        // A CSV opens with MulticolumnMode off.
        QVERIFY(!form.state().data.MulticolumnMode);
    }

    // Electrodes from 0 on a pairs file, and a channel map on a multicolumn one; both said in
    // the log.
    void openOptionsReachTheImportAndTheLog() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        OpenChoices fromZero;
        fromZero.electrodesFromZero = true;
        dialogs.choiceAnswers.enqueue(fromZero);
        // With 1 added to each electrode, electrode 0.0 lands in unit 5 and electrode 0.1 in unit
        // 6.
        openPairsFile(dialogs, form, input("dense.txt", "0.5 0.0\n0.6 0.1\n0.7 1000\n"));
        QCOMPARE(dialogs.choiceRequests.last().layout, QString("Pairs"));
        // A pairs layout is not offered a channel map.
        QVERIFY(!dialogs.choiceRequests.last().channelMap);
        QCOMPARE(form.state().data.SpikeTimes[5], (std::vector<double>{0.5}));
        QCOMPARE(form.state().data.SpikeTimes[6], (std::vector<double>{0.6}));
        QVERIFY(form.loggerLines().contains(
            "Electrodes numbered from 0: 1 was added to every electrode number"));

        // The map places channel 12 at row 2, column 1. The multicolumn header ch_12A matches it,
        // while Sweep_Start is a column the map does not name.
        const QString map = input("map.csv", "name,row,column\n12,2,1\n");
        OpenChoices mapped;
        mapped.channelMap = map;
        dialogs.choiceAnswers.enqueue(mapped);
        dialogs.openAnswers.enqueue(input("multi.txt", "ch_12A\tSweep_Start\t\r\n0.5\t0.1\t\r\n"));
        form.action("openMulticolumnAction")->trigger();
        QCOMPARE(dialogs.errors.size(), 0);
        // Row 2, column 1 of the panel's Electrodes_X = 10: electrode 10, unit 50.
        QCOMPARE(form.state().data.SpikeTimes[50], (std::vector<double>{0.5}));
        // Expected to open with MulticolumnMode off, even though the file came through the
        // multicolumn action.
        QVERIFY(!form.state().data.MulticolumnMode);
        const QStringList log = form.loggerLines();
        QVERIFY2(log.contains("Channel map: " + native(map)), qPrintable(log.join('\n')));
        QVERIFY2(log.contains("1 unit got no code and is left out with its 1 spike (the channel "
                              "map does not name them): column 2 (\"Sweep_Start\")"),
                 qPrintable(log.join('\n')));
    }

    // Damaged or foreign files: the error names the file, and the recording open before, its
    // exchange files and the log stay as they were.
    void aFailedOpenLeavesThePreviousRecordingOpen() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // The baseline recording: its spikes.tvn bytes and its log lines are what every failed
        // open below is compared to.
        openPairsFile(dialogs, form, input("good.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        const QByteArray spikesBefore = readFile(exchangeFile("spikes.tvn"));
        const QStringList logBefore = form.loggerLines();

        const QString text = input("not.nwb", "0.5 12.3\n");
        const QString folder = inputs_.filePath("cut");
        {
            std::string error;
            QVERIFY(WriteSorterFolder(folder.toStdString(), smallRecording(), 10000.0, &error));
            const QByteArray whole = readFile(folder + "/spike_times.npy");
            // Dropping the last four bytes of spike_times.npy makes the array shorter than its
            // header declares.
            writeFile(folder + "/spike_times.npy", whole.left(whole.size() - 4));
        }
        const QString strings = inputs_.filePath("strings");
        {
            std::string error;
            QVERIFY(WriteSorterFolder(strings.toStdString(), smallRecording(), 10000.0, &error));
            QByteArray npy = readFile(strings + "/spike_clusters.npy");
            // The dtype in the .npy header goes from a little-endian 4-byte integer to a Unicode
            // string.
            npy.replace("'<i4'", "'<U1'");
            writeFile(strings + "/spike_clusters.npy", npy);
        }
        // Each case holds the action to trigger, the path to answer, whether the path goes to the
        // folder queue instead of the file queue, and how the expected error begins.
        struct Case {
            const char* action;
            QString answer;
            bool folder;
            QString says;
        };
        // The one-line text file not.nwb serves two cases: it is not HDF5 for the NWB open, and it
        // has too few fields for the CSV open.
        const Case cases[] = {
            {"openNwbAction", text, false, native(text) + ": Not an HDF5 file"},
            {"openSorterFolderAction", folder, true,
             native(folder + "/spike_times.npy") + ": truncated"},
            {"openSorterFolderAction", strings, true,
             native(strings + "/spike_clusters.npy") + ": the array holds strings"},
            {"openCsvAction", text, false, native(text) + ", line 1: Expected 3 fields"},
        };
        for (const Case& c : cases) {
            // The errors are cleared each round, so each case must raise exactly one.
            dialogs.errors.clear();
            (c.folder ? dialogs.directoryAnswers : dialogs.openAnswers).enqueue(c.answer);
            form.action(c.action)->trigger();
            QCOMPARE(dialogs.errors.size(), 1);
            QVERIFY2(dialogs.errors[0].startsWith(c.says), qPrintable(dialogs.errors[0]));
            // Unit 63 still holds the two spikes from good.txt.
            QCOMPARE(form.state().data.SpikeCount(63), 2);
            QCOMPARE(form.state().data.UnitCount, 63);
            QCOMPARE(readFile(exchangeFile("spikes.tvn")), spikesBefore);
            QCOMPARE(form.loggerLines(), logBefore);
        }
    }

    void exportToNwbWritesAFileThatOpensAgain() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // Exporting with nothing open raises one information box. The queue is emptied afterwards
        // in case the save answer was left unused.
        dialogs.saveAnswers.enqueue(inputs_.filePath("never.nwb"));
        form.action("exportNwbAction")->trigger();
        QCOMPARE(dialogs.informations.size(), 1);
        dialogs.saveAnswers.clear();
        dialogs.informations.clear();

        openPairsFile(dialogs, form,
                      input("rec.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n1.25 2000\n1.5 3.1\n1.6 950\n"));
        const DataSet opened = form.state().data;
        // The name is given without an extension. The file is then expected at exported.nwb.
        dialogs.saveAnswers.enqueue(inputs_.filePath("exported"));
        form.action("exportNwbAction")->trigger();
        QCOMPARE(dialogs.errors.size(), 0);
        const QString nwb = inputs_.filePath("exported.nwb");
        const QStringList log = form.loggerLines();
        QVERIFY2(log.contains("6 units (3 spikes), 2 electrodes and 1 trials exported to " +
                              native(nwb)),
                 qPrintable(log.join('\n')));
        // The notice about the left-out stimulus record is the last line logged.
        QVERIFY2(log.last().startsWith("1 stimulus record was left out"), qPrintable(log.last()));

        dialogs.openAnswers.enqueue(nwb);
        form.action("openNwbAction")->trigger();
        const DataSet& back = form.state().data;
        // Every unit up to kMaxUnits must come back the same, empty ones included.
        for (int u = 1; u <= kMaxUnits; ++u)
            QCOMPARE(back.SpikeTimes[u], opened.SpikeTimes[u]);
        QCOMPARE(back.StimTable.size(), std::size_t(2));
        QCOMPARE(back.UnitCount, opened.UnitCount);

        // A path inside a folder that does not exist gives one error, and that error names the
        // path.
        dialogs.saveAnswers.enqueue(inputs_.filePath("no-such-folder/x.nwb"));
        form.action("exportNwbAction")->trigger();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(dialogs.errors[0].contains("no-such-folder/x.nwb"));
    }
};

QTEST_MAIN(OpenFormatsTest)
#include "OpenFormatsTest.moc"
