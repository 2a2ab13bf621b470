// Spike files the workbench must not take at face value, opened through the menus: the user
// is asked or told, the log says what happened, and the open data set is never lost.
#include "MainWindow.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WorkbenchFixture.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvex;
using quorvex::testing::readFile;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::writeFile;

// input writes a test file and exchange_ is the workbench exchange directory; both come from
// WorkbenchFixture.
class HostileFilesTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    // An electrode-first file of units 63 and 16 and two stimuli.
    QString electrodeFirstFile() {
        return input("electrode-first.txt", "12.3 0.5\n12.3 0.75\n1000 1.0\n2000 1.25\n3.1 1.5\n");
    }

private slots:
    void initTestCase() {
        useWorkbenchEnvironment();
    }

    // Read as "Time,Electrode", the codes 12.3, 1000, 2000, 3.1 are times that go back at
    // line 5.
    void wrongPairsOrderIsAskedAboutAndReadTheOtherWayOnYes() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QString path = electrodeFirstFile();
        // ScriptedDialogs answers from queues in order, so the file name and the Yes are queued
        // before the action fires.
        dialogs.openAnswers.enqueue(path);
        dialogs.questionAnswers.enqueue(true);
        form.action("openPairsTimeElectrodeAction")->trigger();

        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY2(dialogs.questions[0].contains("line 5") &&
                     dialogs.questions[0].contains("\"Electrode,Time\""),
                 qPrintable(dialogs.questions[0]));
        QCOMPARE(dialogs.errors.size(), 0);
        const DataSet& d = form.state().data;
        QCOMPARE(d.UnitCount, 63);
        QCOMPARE(d.SpikeTimes[63], (std::vector<double>{0.5, 0.75}));
        QCOMPARE(d.StimTable.size(), std::size_t(2));
        // Yes switches the reading to Electrode,Time, so TimeFirst ends false.
        QVERIFY(!d.TimeFirst);
        QVERIFY2(form.loggerLines().contains(native(path) +
                                             " was read as \"Electrode,Time\": its times were not "
                                             "in ascending order"),
                 qPrintable(form.loggerLines().join('\n')));
    }

    void wrongPairsOrderIsKeptOnNoAndLogged() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QString path = electrodeFirstFile();
        dialogs.openAnswers.enqueue(path); // the question answers No
        form.action("openPairsTimeElectrodeAction")->trigger();

        QCOMPARE(dialogs.questions.size(), 1);
        // Kept as Time,Electrode, the second column holds the spikes' times, so no spike lands on
        // unit 63.
        QVERIFY(form.state().data.TimeFirst);
        QVERIFY(form.state().data.SpikeTimes[63].empty());
        QVERIFY2(form.loggerLines().contains("The times of " + native(path) +
                                             " are not in ascending order (line 5); it was read "
                                             "as \"Time,Electrode\", as chosen"),
                 qPrintable(form.loggerLines().join('\n')));

        // A file in its own order asks nothing.
        openPairsFile(dialogs, form, path, "openPairsElectrodeTimeAction");
        // Opening the same file with the matching Electrode,Time action raises no second question.
        QCOMPARE(dialogs.questions.size(), 1);
    }

    // Units 63 and 16, two stimuli, TAB-separated: as multicolumn, one column of five times.
    void pairsFileChosenAsMulticolumnIsAskedAboutBothAnswers() {
        const QByteArray pairs =
            "0.5\t12.3\r\n0.75\t12.3\r\n1.0\t1000\r\n1.25\t2000\r\n1.5\t3.1\r\n";
        // Both answers are tried with a fresh window and fresh dialogs each time, so the counts
        // below start at zero.
        for (const bool yes : {true, false}) {
            ScriptedDialogs dialogs;
            MainWindow form(&dialogs);
            const QString path = input("pairs.txt", pairs);
            dialogs.openAnswers.enqueue(path);
            dialogs.questionAnswers.enqueue(yes);
            form.action("openMulticolumnAction")->trigger();

            QCOMPARE(dialogs.questions.size(), 1);
            QVERIFY2(dialogs.questions[0].contains(native(path)) &&
                         dialogs.questions[0].contains("pairs, \"Time,Electrode\"?"),
                     qPrintable(dialogs.questions[0]));
            QCOMPARE(dialogs.errors.size(), 0);
            const DataSet& d = form.state().data;
            const QStringList log = form.loggerLines();
            if (yes) {
                QVERIFY(!d.MulticolumnMode);
                QVERIFY(d.TimeFirst);
                QCOMPARE(d.UnitCount, 63);
                QCOMPARE(d.SpikeTimes[63], (std::vector<double>{0.5, 0.75}));
                QCOMPARE(d.SpikeTimes[16], (std::vector<double>{1.5}));
                QCOMPARE(d.StimTable.size(), std::size_t(2));
                QVERIFY2(log.contains(native(path) +
                                      " was read as pairs, \"Time,Electrode\": every line holds "
                                      "a time and an electrode code"),
                         qPrintable(log.join('\n')));
            } else {
                QVERIFY(d.MulticolumnMode);
                QCOMPARE(d.UnitCount, 1);
                // Read as multicolumn, only the first column counts, and the expected times start
                // at 0.75, not 0.5.
                QCOMPARE(d.SpikeTimes[1], (std::vector<double>{0.75, 1.0, 1.25, 1.5}));
                QVERIFY2(log.contains(native(path) +
                                      " looks like a pairs file (a time and an electrode code on "
                                      "every line); it was read as multicolumn, as chosen"),
                         qPrintable(log.join('\n')));
            }
        }
    }

    void multicolumnFilesAreOpenedWithoutAQuestion() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QList<QPair<QString, QByteArray>> files = {
            {"two.txt", "u1\tu2\t\r\n0.5\t1.0\t\r\n0.7\t1.2\t\r\n"},
            {"sample.txt", readFile(QUORVEX_SOURCE_DIR "/data/samples/culture_multicolumn.txt")}};
        for (const auto& [name, bytes] : files) {
            dialogs.openAnswers.enqueue(input(name, bytes));
            form.action("openMulticolumnAction")->trigger();
            // Both files go through the same window, so the unit count checked after the loop is
            // that of the sample file.
            QVERIFY(form.state().data.MulticolumnMode);
        }
        QCOMPARE(dialogs.questions.size(), 0);
        QCOMPARE(dialogs.errors.size(), 0);
        QCOMPARE(form.state().data.UnitCount, 31);
    }

    void filesWithoutSpikesAreRefusedAndTheDataSetStays() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        // A good file is opened first so that there is a data set the refusals could lose.
        openPairsFile(dialogs, form, input("good.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        // Snapshots of the exchange file and the log, compared after every refusal below.
        const QByteArray spikesBefore = readFile(exchange_.filePath("spikes.tvn"));
        const QStringList logBefore = form.loggerLines();

        // An empty file, 64 KiB of NUL bytes, and a file holding only stimulus codes: none holds a
        // spike.
        const QList<QPair<QString, QByteArray>> files = {
            {"empty.txt", QByteArray()},
            {"nul.txt", QByteArray(65536, '\0')},
            {"marks.txt", QByteArray("0.5 1000\n0.7 2000\n")}};
        for (const auto& [name, bytes] : files) {
            const QString path = input(name, bytes);
            openPairsFile(dialogs, form, path);
            // The error text uses the path as given, followed by ": no spike records".
            QVERIFY2(!dialogs.errors.isEmpty() &&
                         dialogs.errors.last() == path + ": no spike records",
                     qPrintable(dialogs.errors.join('\n')));
        }
        dialogs.openAnswers.enqueue(input("empty.txt", QByteArray()));
        // The multicolumn reader must refuse the empty file too, making four errors in all.
        form.action("openMulticolumnAction")->trigger();
        QCOMPARE(dialogs.errors.size(), 4);
        QCOMPARE(form.state().data.SpikeCount(63), 2);
        // Refusals add nothing to the log, and the exchange file stays byte for byte as before.
        QCOMPARE(form.loggerLines(), logBefore);
        QCOMPARE(readFile(exchange_.filePath("spikes.tvn")), spikesBefore);
    }

    // The Arabic decimal separator is two bytes in UTF-8 and no Latin-1 character.
    void decimalMarkBeyondLatin1IsShownWhole() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        // Confirms the locale really uses U+066B before the log line is checked for it.
        QCOMPARE(arabic.decimalPoint(), QString(QChar(0x066B)));
        form.setLocale(arabic);
        openPairsFile(dialogs, form, input("pairs.txt", "0.5 12.3\n1.25 12.3\n"));
        QCOMPARE(dialogs.errors.size(), 0);
        // The recording time 1.25 must be written with the whole separator, not a truncated part
        // of it.
        QVERIFY2(form.loggerLines().contains(QString("Recording time: 1") + QChar(0x066B) +
                                             "25 seconds"),
                 qPrintable(form.loggerLines().join('\n')));
    }
};

QTEST_MAIN(HostileFilesTest)
#include "HostileFilesTest.moc"
