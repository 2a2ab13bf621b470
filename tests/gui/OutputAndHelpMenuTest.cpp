/*
 * Drives the main window's print, PDF, CSV export, help and about commands through their menu
 * actions, with every dialog answered by ScriptedDialogs. initTestCase must run first: it points
 * the exchange directory variable at a temporary folder, copies the help texts into it and
 * installs a default printer source that yields no printer. With no printer, each print reports
 * kNoPrinter and then saves its pages as a PDF. Each test opens a small pairs recording through
 * openRecording, triggers an action, then checks the recorded boxes, the logger lines and the
 * written files. PDFs are read back into words, rows and pictures by the PDF tools.
 */
#include "AboutBox.h"
#include "EventLogger.h"
#include "FileSizeLimit.h"
#include "HelpPanel.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "ScratchPreferences.h"
#include "PdfPages.h"
#include "PrinterChoice.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WorkbenchFixture.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDataStream>
#include <QDir>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <map>

using namespace quorvex;
using quorvex::testing::PdfDocument;
using quorvex::testing::PdfWord;
using quorvex::testing::readFile;
using quorvex::testing::ReadPdf;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::writeFile;

namespace {

const QString kNoPrinter = QStringLiteral("There is no default printer currently selected");

// Paths in the boxes and the log use the platform's separators, so the expected strings are built
// the same way.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The printed rows of a page: words with the same top make one row, left to right.
QStringList Rows(const quorvex::testing::PdfPage& page) {
    // Tops are rounded to whole numbers, so only words whose tops round alike share a row. A top
    // of 100.4 goes to row 100, and 100.6 to row 101. std::map sorts the rows by top, and the
    // words in a row keep their order in page.words.
    std::map<int, QStringList> rows;
    for (const PdfWord& w : page.words)
        rows[int(std::lround(w.box.top()))] << w.text;
    QStringList out;
    for (const auto& [top, words] : rows)
        out << words.join(' ');
    return out;
}

} // namespace

// The print, export and help commands as the user reaches them: through the main window's
// menus, on a machine without a printer.
class OutputAndHelpMenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir exchange_;
    // The pairs input and every PDF and CSV the tests write go here.
    QTemporaryDir out_;
    quorvex::testing::ScratchPreferences preferences_;

    // A window with a small pairs recording open: unit 63 (electrode 12.3) with two spikes.
    void openRecording(MainWindow& window, ScriptedDialogs& dialogs) {
        // openPairsFile answers the dialogs of a pairs open. A total() of 0 afterwards means the
        // open raised no box.
        const QString path = out_.filePath("pairs.txt");
        writeFile(path, "0.5 12.3\r\n0.75 12.3\r\n1.0 1000\r\n1.25 2000\r\n");
        quorvex::testing::openPairsFile(dialogs, window, path);
        QCOMPARE(dialogs.total(), 0);
    }

private slots:
    void initTestCase() {
        // The PDFs are read back with these tools, so a failure here stops every test.
        QVERIFY(quorvex::testing::PdfToolsPresent());
        QVERIFY(exchange_.isValid() && out_.isValid());
        qputenv("QUORVEX_EXCHANGE_DIR", exchange_.path().toLocal8Bit());
        QDir(exchange_.path()).mkpath("help files");
        for (const QString& name :
             QDir(QUORVEX_SOURCE_DIR "/data/help").entryList({"*.txt"}, QDir::Files))
            QVERIFY(QFile::copy(QUORVEX_SOURCE_DIR "/data/help/" + name,
                                exchange_.filePath("help files/" + name)));
        // The default printer source returns an empty pointer, and the print commands report that
        // as kNoPrinter before saving a PDF.
        SetDefaultPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    }

    void printEventLoggerPrintsTheLoggerLines() {
        ScriptedDialogs dialogs;
        MainWindow window(&dialogs);
        openRecording(window, dialogs);
        // The lines are taken before printing, so the "Printed pages saved" line is not expected
        // on the page.
        const QStringList logged = window.loggerLines();
        QVERIFY(window.action("printEventLoggerAction")->isEnabled());
        const QString pdf = out_.filePath("logger.pdf");
        dialogs.saveAnswers.enqueue(pdf);
        window.action("printEventLoggerAction")->trigger();
        QCOMPARE(dialogs.errors, QStringList{kNoPrinter});
        QCOMPARE(dialogs.messages, QStringList{"1 page saved as PDF " + native(pdf)});
        QCOMPARE(window.loggerLines().last(), "Printed pages saved at " + native(pdf));

        const PdfDocument doc = ReadPdf(pdf);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.pages.size(), 1);
        // The expected page: the header row, each logged line with its whitespace runs collapsed
        // by simplified(), then the footer.
        QStringList expected = {"Quorvex v2.0"};
        for (const QString& line : logged)
            expected << line.simplified();
        expected << "Page 1";
        QCOMPARE(Rows(doc.pages[0]), expected);
    }

    // The disk fills up while the logger's pages are written over an earlier PDF (a file size
    // limit fails the writes the same way): the old PDF stays, the error box names it and the
    // logger does not claim the pages were saved.
    void aPdfThatCannotBeWrittenIsNotLoggedAsSaved() {
        ScriptedDialogs dialogs;
        MainWindow window(&dialogs);
        openRecording(window, dialogs);
        // A folder of its own, so its listing can show that nothing besides logger.pdf was left
        // behind.
        QDir folder(out_.filePath("full"));
        QVERIFY(folder.mkpath("."));
        const QString pdf = folder.filePath("logger.pdf");
        const QByteArray old("%PDF-1.4\nan earlier document\n%%EOF\n");
        writeFile(pdf, old);
        const QStringList before = window.loggerLines();

        // The print runs under a 1024-byte file size limit. The lambda streams the errors, the
        // messages and the log into bytes, which come back as run.output and are read out in the
        // same order.
        const auto run = quorvex::testing::RunWithFileSizeLimit(1024, [&] {
            dialogs.saveAnswers.enqueue(pdf);
            window.action("printEventLoggerAction")->trigger();
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << dialogs.errors << dialogs.messages << window.loggerLines();
            return bytes;
        });
        QVERIFY(run.exited);
        QStringList errors, messages, logged;
        QDataStream in(run.output);
        in >> errors >> messages >> logged;
        // First the missing printer, then the failed write that names the PDF.
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors[0], kNoPrinter);
        QVERIFY2(errors[1].startsWith("Cannot write the PDF file " + native(pdf) + ": "),
                 qPrintable(errors[1]));
        QCOMPARE(messages, QStringList());
        QCOMPARE(logged, before);
        QCOMPARE(readFile(pdf), old);
        // Hidden files are listed too, so a leftover hidden file would also fail the check.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"logger.pdf"});
    }

    void printGraphPrintsTheChartOnOnePage() {
        ScriptedDialogs dialogs;
        MainWindow window(&dialogs);
        window.resize(1100, 760);
        openRecording(window, dialogs);
        const QString pdf = out_.filePath("graph.pdf");
        dialogs.saveAnswers.enqueue(pdf);
        window.action("printGraphAction")->trigger();
        QCOMPARE(dialogs.errors, QStringList{kNoPrinter});
        QCOMPARE(dialogs.messages, QStringList{"1 page saved as PDF " + native(pdf)});
        const PdfDocument doc = ReadPdf(pdf);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.pages.size(), 1);
        // The header, then the footer line under the chart: the recording's file name and
        // the date it was printed.
        QStringList texts = doc.pages[0].texts();
        // Removing the header words leaves only the footer's words.
        for (const QString header : {"Quorvex", "v2.0", "Page", "1"})
            QVERIFY2(texts.removeOne(header), qPrintable(header));
        const QString footer = texts.join(' ');
        QVERIFY2(footer.contains("pairs.txt"), qPrintable(footer));
        QVERIFY2(footer.contains(QDate::currentDate().toString(Qt::ISODate)), qPrintable(footer));
        // The chart is one lossless picture with the chart's proportions, at no less than its
        // screen resolution.
        const QSize chart = window.chart()->size();
        const QList<quorvex::testing::PdfImage> pictures = quorvex::testing::PdfImages(pdf);
        QCOMPARE(pictures.size(), 1);
        const QSize picture = pictures[0].size;
        QCOMPARE(pictures[0].encoding, QString("image"));
        QVERIFY(picture.width() >= chart.width());
        // The proportions must match within 0.01. A 900 by 600 chart (1.5) needs a picture ratio
        // between 1.49 and 1.51.
        QVERIFY(qAbs(double(picture.width()) / picture.height() -
                     double(chart.width()) / chart.height()) < 0.01);
    }

    void exportCsvWritesOneRowPerSpike() {
        ScriptedDialogs dialogs;
        MainWindow window(&dialogs);
        // Nothing open yet: nothing to export, no file dialog.
        dialogs.saveAnswers.enqueue(out_.filePath("never.csv"));
        window.action("exportCsvAction")->trigger();
        QCOMPARE(dialogs.informations.size(), 1);
        // The save answer is still queued, so no save dialog was shown.
        QCOMPARE(dialogs.saveAnswers.size(), 1);
        dialogs.saveAnswers.clear();
        dialogs.informations.clear();

        openRecording(window, dialogs);
        window.action("exportCsvAction")->trigger(); // the dialog is cancelled
        QCOMPARE(dialogs.total(), 0);
        // A cancelled export logs no "exported" line.
        QVERIFY(!window.loggerLines().last().contains("exported"));

        // The name is given without an extension, so the file is expected at spikes.csv. Each of
        // unit 63's spikes gets its own row, in time order.
        dialogs.saveAnswers.enqueue(out_.filePath("spikes"));
        window.action("exportCsvAction")->trigger();
        QCOMPARE(dialogs.total(), 0);
        const QString csv = out_.filePath("spikes.csv");
        QCOMPARE(readFile(csv), QByteArray("unit,electrode,time_s\n63,12.3,0.5\n63,12.3,0.75\n"));
        QCOMPARE(window.loggerLines().last(), "2 spikes exported to " + native(csv));

        // A path inside a folder that does not exist gives one error, and that error names the
        // path.
        dialogs.saveAnswers.enqueue(out_.filePath("no-such-folder/spikes.csv"));
        window.action("exportCsvAction")->trigger();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(dialogs.errors[0].contains("no-such-folder/spikes.csv"));
    }

    void helpTopicsAndAboutOpenWithoutBlockingTheWindow() {
        ScriptedDialogs dialogs;
        MainWindow window(&dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        HelpPanel* help = window.helpPanel();
        QVERIFY(!help->isVisible());
        window.action("helpTopicsAction")->trigger();
        QVERIFY(help->isVisible());
        // The help panel must sit centred across the tab widget, within one pixel.
        const QRect over = window.tabs()->rect();
        QVERIFY(qAbs(help->geometry().center().x() - over.center().x()) <= 1);
        QTreeWidgetItem* gettingStarted = help->topicTree()->topLevelItem(0)->child(0);
        help->topicTree()->setCurrentItem(gettingStarted);
        // Selecting the item is followed by a direct showNode call to bring up its text.
        help->showNode(gettingStarted);
        QVERIFY(help->topicText()->toPlainText().startsWith("GETTING STARTED"));

        window.action("aboutAction")->trigger();
        QVERIFY(window.aboutBox()->isVisible());
        // No modal widget is active, so neither window blocks the main window.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(dialogs.total(), 0);
        // Both stay up while the window goes on working.
        openRecording(window, dialogs);
        QVERIFY(help->isVisible() && window.aboutBox()->isVisible());
    }
};

QTEST_MAIN(OutputAndHelpMenuTest)
#include "OutputAndHelpMenuTest.moc"
