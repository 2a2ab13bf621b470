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
        QVERIFY(form.state().data.TimeFirst);
        QVERIFY(form.state().data.SpikeTimes[63].empty());
        QVERIFY2(form.loggerLines().contains("The times of " + native(path) +
                                             " are not in ascending order (line 5); it was read "
                                             "as \"Time,Electrode\", as chosen"),
                 qPrintable(form.loggerLines().join('\n')));

        // A file in its own order asks nothing.
        openPairsFile(dialogs, form, path, "openPairsElectrodeTimeAction");
        QCOMPARE(dialogs.questions.size(), 1);
    }

    void filesWithoutSpikesAreRefusedAndTheDataSetStays() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        openPairsFile(dialogs, form, input("good.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        const QByteArray spikesBefore = readFile(exchange_.filePath("spikes.tvn"));
        const QStringList logBefore = form.loggerLines();

        const QList<QPair<QString, QByteArray>> files = {
            {"empty.txt", QByteArray()},
            {"nul.txt", QByteArray(65536, '\0')},
            {"marks.txt", QByteArray("0.5 1000\n0.7 2000\n")}};
        for (const auto& [name, bytes] : files) {
            const QString path = input(name, bytes);
            openPairsFile(dialogs, form, path);
            QVERIFY2(!dialogs.errors.isEmpty() &&
                         dialogs.errors.last() == path + ": no spike records",
                     qPrintable(dialogs.errors.join('\n')));
        }
        dialogs.openAnswers.enqueue(input("empty.txt", QByteArray()));
        form.action("openMulticolumnAction")->trigger();
        QCOMPARE(dialogs.errors.size(), 4);
        QCOMPARE(form.state().data.SpikeCount(63), 2);
        QCOMPARE(form.loggerLines(), logBefore);
        QCOMPARE(readFile(exchange_.filePath("spikes.tvn")), spikesBefore);
    }

    // The Arabic decimal separator is two bytes in UTF-8 and no Latin-1 character.
    void decimalMarkBeyondLatin1IsShownWhole() {
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        QCOMPARE(arabic.decimalPoint(), QString(QChar(0x066B)));
        form.setLocale(arabic);
        openPairsFile(dialogs, form, input("pairs.txt", "0.5 12.3\n1.25 12.3\n"));
        QCOMPARE(dialogs.errors.size(), 0);
        QVERIFY2(form.loggerLines().contains(QString("Recording time: 1") + QChar(0x066B) +
                                             "25 seconds"),
                 qPrintable(form.loggerLines().join('\n')));
    }
};

QTEST_MAIN(HostileFilesTest)
#include "HostileFilesTest.moc"
