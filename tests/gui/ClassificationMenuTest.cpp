/*
 * Runs each Classification menu entry of a MainWindow on the planted sample pairs file, using the
 * routine's real program copied into the exchange directory. Afterwards it checks the success
 * message, the console echo of the K-Means starts, and the dimension, result matrix and class
 * files. initTestCase must run first: it sets the environment variables, creates the Classes
 * folder and copies the programs. Each data row pairs an action name with a routine index and, for
 * the two histogram routines, the values to type into their settings dialog.
 */
#include "ScriptedDialogs.h"
#include "WorkbenchFixture.h"
#include "MainWindow.h"

#include "AnalysisCommands.h"
#include "AnalysisConsole.h"
#include "GeneralSettingsPanel.h"
#include "HistogramSettingsDialog.h"
#include "exchange/ResultFiles.h"
#include "exchange/RoutineTable.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvex;
using quorvex::testing::ScriptedDialogs;

// Every entry of the Classification menu with its real program, on the planted sample: the
// run reports success and leaves result and class files the results browser can read.
class ClassificationMenuTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    QTemporaryDir figures_;

private slots:
    void initTestCase() {
        useWorkbenchEnvironment();
        qputenv("QUORVEX_FIGURE_DIR", figures_.path().toLocal8Bit());
        qputenv("QUORVEX_SEED", "1");
        // Class files are read back from this Classes subfolder of the exchange directory.
        QDir(exchange_.path()).mkpath("Classes");
        // Indices 3 to 9 are exactly the routine column of the data rows, so every entry finds its
        // program.
        for (int index = 3; index <= 9; ++index) {
            const QString name = QString::fromLatin1(RoutineAt(static_cast<Routine>(index)).program);
            QVERIFY(QFile::copy(QString(CLASSIFICATION_PROGRAM_DIR "/") + name,
                                exchangeFile(name)));
            // The copy gets owner read, write and execute permission so it can be started as a
            // program.
            QFile(exchangeFile(name))
                .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner |
                                QFileDevice::WriteOwner);
        }
    }

    void everyEntryRunsItsProgramToTheEnd_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("routine");
        QTest::addColumn<QStringList>("dialog"); // step, minimum, maximum for 6 and 7
        QTest::newRow("PSTH") << "psthAction" << 3 << QStringList();
        QTest::newRow("Autocorrelation") << "autocorrelationAction" << 4 << QStringList();
        QTest::newRow("Crosscorrelation") << "crosscorrelationAction" << 5 << QStringList();
        QTest::newRow("Frequency Histograms")
            << "frequencyHistogramsAction" << 6 << QStringList{"2", "2", "100"};
        QTest::newRow("ISI Histograms")
            << "isiHistogramsAction" << 7 << QStringList{"5", "5", "500"};
        QTest::newRow("Rate vs Time Curves") << "rateVsTimeAction" << 8 << QStringList();
        QTest::newRow("Rate Histograms") << "rateHistogramsAction" << 9 << QStringList();
    }

    void everyEntryRunsItsProgramToTheEnd() {
        QFETCH(QString, action);
        QFETCH(int, routine);
        QFETCH(QStringList, dialog);
        ScriptedDialogs dialogs;
        MainWindow form(&dialogs);
        openPairsFile(dialogs, form,
                      QString(QUORVEX_SOURCE_DIR) + "/data/samples/planted_responses_pairs.txt");
        // Opening the file leaves its own messages; clearing them lets the comparison after the
        // run see only that run's messages.
        dialogs.messages.clear();
        GeneralSettingsPanel* panel = form.settingsPanel();
        panel->edit(GeneralSettingsPanel::FiguresX)->setText("5");
        panel->edit(GeneralSettingsPanel::FiguresY)->setText("8");
        panel->edit(GeneralSettingsPanel::StopTime)->setText("0,5");
        panel->edit(GeneralSettingsPanel::MaximumLag)->setText("50");
        // Ten starts is the value the console check below looks for.
        panel->kMeansStartsBox()->setValue(10);

        form.action(action)->trigger();
        // Only rows 6 and 7 carry dialog values; for them the run starts when the histogram
        // dialog's send button is clicked.
        if (!dialog.isEmpty()) {
            HistogramSettingsDialog* d = form.analysis()->histogramSettingsDialog();
            QVERIFY(d->isVisible());
            d->stepEdit()->setText(dialog[0]);
            d->minimumEdit()->setText(dialog[1]);
            d->maximumEdit()->setText(dialog[2]);
            d->sendButton()->click();
        }
        QVERIFY(form.state().CurrentRoutine == static_cast<Routine>(routine));
        QCOMPARE(dialogs.messages, QStringList{"Process run succesfully"});
        QCOMPARE(dialogs.errors, QStringList());
        // The panel's K-Means Starts reached the program.
        const QString console = form.analysis()->console()->text();
        // On failure, the last 2000 characters of the console are shown.
        QVERIFY2(console.contains("starts =\n\n     10\n"), qPrintable(console.right(2000)));

        const RoutineInfo& r = RoutineAt(static_cast<Routine>(routine));
        // The dimension file gives the shape used to read the result matrix: rows1 rows by the
        // columns count.
        const DimensionFileRead dimension = ReadDimensionFile(exchangeFile("param.data").toStdString());
        QVERIFY(dimension.ok());
        QCOMPARE(dimension.data.columns, 40);
        const ResultMatrixRead matrix = ReadResultMatrixFile(
            exchangeFile(r.matrixFile).toStdString(), dimension.data.rows1, dimension.data.columns);
        QVERIFY(matrix.ok());
        QCOMPARE(matrix.data.rowsRead, dimension.data.rows1);
        const ClassTableRead classes =
            ReadClassFile(exchangeFile(QString("Classes/") + r.classFile).toStdString(), 4);
        QVERIFY(classes.ok());
        // Counts nonzero labels over all class lines; the total must equal the 40 columns checked
        // above.
        int members = 0;
        for (const auto& line : classes.data.lines)
            for (const double label : line)
                members += label != 0.0;
        QCOMPARE(members, 40);
    }
};

// The Q_OBJECT class is declared in this .cpp, so the generated moc file must be included here.
QTEST_MAIN(ClassificationMenuTest)
#include "ClassificationMenuTest.moc"
