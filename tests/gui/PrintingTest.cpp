#include "Printing.h"
#include "DataSet.h"
#include "FileSizeLimit.h"
#include "MainChart.h"
#include "PdfPages.h"
#include "PrinterChoice.h"
#include "ScriptedDialogs.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace quorvex;
using quorvex::testing::PdfDocument;
using quorvex::testing::PdfPage;
using quorvex::testing::PdfWord;
using quorvex::testing::ReadPdf;
using quorvex::testing::RenderPdfPage;
using quorvex::testing::ScriptedDialogs;

namespace {

constexpr int kDpi = 600;
const QString kNoPrinter = QStringLiteral("There is no default printer currently selected");

// Device pixels of the 600 dpi PDF in points, the unit the reader reports.
double pt(double pixels) {
    return pixels * 72.0 / kDpi;
}

QStringList NumberedLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line%1").arg(i, 4, 10, QLatin1Char('0'));
    return lines;
}

QFont ListFont() {
    return QFont(QStringLiteral("DejaVu Sans Mono"), 10);
}

// The height of the list font on a 600 dpi PDF printer, as the page layout measures it.
int ListTextHeight(const QString& scratch) {
    const auto printer = PdfPrinter(scratch);
    return QFontMetrics(ListFont(), printer.get()).height();
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PDF writer puts the trailer last: a file cut off by a failed write does not end with it.
bool EndsWithPdfTrailer(const QByteArray& bytes) {
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

// What a print command told the user and its caller, carried out of a child process.
struct PrintReport {
    QStringList errors;
    QStringList messages;
    int pages = -1;
    QString pdfFile;
};

QByteArray Encode(const ScriptedDialogs& dialogs, const PrintOutcome& outcome) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << dialogs.errors << dialogs.messages << outcome.pages << outcome.pdfFile;
    return bytes;
}

PrintReport Decode(const QByteArray& bytes) {
    PrintReport report;
    QDataStream in(bytes);
    in >> report.errors >> report.messages >> report.pages >> report.pdfFile;
    return report;
}

// Text bottom of a 600 dpi list page on a sheet of this height in points, in device pixels.
int TextBottom(const PdfPage& page) {
    return int(std::lround(page.size.height() / 72.0 * kDpi)) - 600;
}

} // namespace

#define QVERIFY_NEAR(actual, expected, tolerance)                                                  \
    QVERIFY2(std::abs(double(actual) - double(expected)) <= (tolerance),                           \
             qPrintable(                                                                           \
                 QStringLiteral("%1 is %2, expected %3").arg(#actual).arg(actual).arg(expected)))

class PrintingTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString file(const QString& name) const { return dir_.filePath(name); }

    // Prints through the PDF route, as on a machine without a printer, and reads it back.
    PdfDocument printToPdf(const QStringList& lines, const QString& name,
                           ScriptedDialogs& dialogs) {
        dialogs.saveAnswers.enqueue(file(name));
        const PrintOutcome outcome = PrintList(nullptr, dialogs, lines, ListFont());
        const QString pdf = file(name.endsWith(".pdf") ? name : name + ".pdf");
        if (outcome.pdfFile != pdf) return {{}, "printed to '" + outcome.pdfFile + "', not " + pdf};
        return ReadPdf(pdf);
    }

    // Every list line of a page lies on its own row: x at the left margin, the top of row k
    // one sixth of an inch below the row before.
    static void verifyRows(const PdfPage& page, const QStringList& expected) {
        QStringList rows;
        for (const PdfWord& w : page.words)
            if (w.text.startsWith("line")) rows << w.text;
        QCOMPARE(rows, expected);
        for (int k = 0; k < expected.size(); ++k) {
            const PdfWord* w = page.find(expected[k]);
            QVERIFY_NEAR(w->box.left(), pt(450), 0.5);
            QVERIFY_NEAR(w->box.top(), pt(450 + 100 * k), 1.5);
        }
    }

    // The product name above the header rule and "Page n" right-aligned under the footer rule.
    static void verifyHeaderAndFooter(const PdfPage& page, int number) {
        const PdfWord* product = page.find("Quorvex");
        QVERIFY(product);
        QVERIFY(page.find("v2.0"));
        QVERIFY_NEAR(product->box.left(), pt(450), 0.5);
        QVERIFY(product->box.bottom() < pt(450 - 33));
        QVERIFY(product->box.bottom() > pt(450 - 60 - 20));
        const auto label = std::find_if(page.words.begin(), page.words.end(),
                                        [](const PdfWord& w) { return w.text == "Page"; });
        QVERIFY(label != page.words.end() && label + 1 != page.words.end());
        const auto digits = label + 1;
        QCOMPARE(digits->text, QString::number(number));
        const double sheetWidth = page.size.width();
        QVERIFY_NEAR(digits->box.right(), sheetWidth - 36.0, 1.0);
        const double rule = pt(TextBottom(page));
        QVERIFY_NEAR(label->box.top(), rule + pt(33), 1.5);
    }

private slots:
    void initTestCase() {
        QVERIFY2(quorvex::testing::PdfToolsPresent(),
                 "pdftotext and pdftoppm (poppler-utils, installed by scripts/install-deps.sh)");
        QVERIFY(dir_.isValid());
    }

    // No test may reach a real printer: unless a test says otherwise there is none.
    void init() {
        SetDefaultPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    }

    void emptyListPrintsOnePageWithHeaderAndFooterOnly() {
        ScriptedDialogs dialogs;
        const PdfDocument doc = printToPdf({}, "empty", dialogs);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(dialogs.errors, QStringList{kNoPrinter});
        QCOMPARE(dialogs.messages,
                 QStringList{"1 page saved as PDF " + QDir::toNativeSeparators(file("empty.pdf"))});
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.pages[0].texts(), QStringList({"Quorvex", "v2.0", "Page", "1"}));
        verifyHeaderAndFooter(doc.pages[0], 1);
    }

    void aFullPagePlusOneLineGivesASecondPage() {
        const int textHeight = ListTextHeight(file("metrics.pdf"));
        // First find how many rows the page holds from what comes out of the printer.
        ScriptedDialogs probeDialogs;
        const PdfDocument probe = printToPdf(NumberedLines(150), "probe", probeDialogs);
        QVERIFY2(probe.error.isEmpty(), qPrintable(probe.error));
        QVERIFY(probe.pages.size() >= 2);
        const int rows =
            int(std::count_if(probe.pages[0].words.begin(), probe.pages[0].words.end(),
                              [](const PdfWord& w) { return w.text.startsWith("line"); }));
        // The last row starts no lower than text bottom - text height, and one more would.
        const int lastTop = TextBottom(probe.pages[0]) - textHeight;
        QVERIFY2(450 + 100 * (rows - 1) <= lastTop, qPrintable(QString::number(rows)));
        QVERIFY2(450 + 100 * rows > lastTop, qPrintable(QString::number(rows)));

        ScriptedDialogs fullDialogs;
        const PdfDocument full = printToPdf(NumberedLines(rows), "full", fullDialogs);
        QVERIFY2(full.error.isEmpty(), qPrintable(full.error));
        QCOMPARE(fullDialogs.messages,
                 QStringList{"1 page saved as PDF " + QDir::toNativeSeparators(file("full.pdf"))});
        QCOMPARE(full.pages.size(), 1);
        verifyRows(full.pages[0], NumberedLines(rows));
        verifyHeaderAndFooter(full.pages[0], 1);

        ScriptedDialogs moreDialogs;
        const PdfDocument more = printToPdf(NumberedLines(rows + 1), "more.pdf", moreDialogs);
        QVERIFY2(more.error.isEmpty(), qPrintable(more.error));
        QCOMPARE(moreDialogs.messages,
                 QStringList{"2 pages saved as PDF " + QDir::toNativeSeparators(file("more.pdf"))});
        QCOMPARE(more.pages.size(), 2);
        verifyRows(more.pages[0], NumberedLines(rows));
        verifyRows(more.pages[1], {NumberedLines(rows + 1).last()});
        verifyHeaderAndFooter(more.pages[1], 2);
    }

    // With a printer the same pages come out without any question; its unprintable margin
    // moves the origin but not the text on the sheet, unless it is wider than the margin.
    void aDefaultPrinterPrintsWithoutAskingAndKeepsTheMarginsOnTheSheet() {
        const std::pair<double, double> cases[] = {{0.25, pt(450)}, {0.9, 0.9 * 72}};
        for (const auto& [unprintable, textLeft] : cases) {
            const QString out = file(QStringLiteral("printer-%1.pdf").arg(unprintable));
            SetDefaultPrinterSource([&] {
                auto printer = PdfPrinter(out);
                printer->setPageMargins(
                    QMarginsF(unprintable, unprintable, unprintable, unprintable),
                    QPageLayout::Inch);
                return printer;
            });
            ScriptedDialogs dialogs;
            const PrintOutcome outcome = PrintList(nullptr, dialogs, NumberedLines(3), ListFont());
            QCOMPARE(dialogs.errors, QStringList());
            QCOMPARE(dialogs.messages, QStringList{"1 page printed"});
            QCOMPARE(outcome.pages, 1);
            const PdfDocument doc = ReadPdf(out);
            QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
            QCOMPARE(doc.pages.size(), 1);
            const PdfWord* first = doc.pages[0].find("line0000");
            QVERIFY(first);
            QVERIFY_NEAR(first->box.left(), textLeft, 0.5);
            QVERIFY_NEAR(first->box.top(), textLeft, 1.5);
            QVERIFY_NEAR(doc.pages[0].find("line0001")->box.top(), textLeft + 12, 1.5);
        }
    }

    // The box counts what came out of the printer, in the plural once there is more than one.
    void aPrinterReportsSeveralPagesInThePlural() {
        const QString out = file("printer-several.pdf");
        SetDefaultPrinterSource([&] { return PdfPrinter(out); });
        ScriptedDialogs dialogs;
        const PrintOutcome outcome = PrintList(nullptr, dialogs, NumberedLines(150), ListFont());
        QCOMPARE(dialogs.errors, QStringList());
        const PdfDocument doc = ReadPdf(out);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QVERIFY(doc.pages.size() >= 2);
        QCOMPARE(outcome.pages, int(doc.pages.size()));
        QCOMPARE(dialogs.messages,
                 QStringList{QStringLiteral("%1 pages printed").arg(doc.pages.size())});
    }

    void aLongLineIsClippedAtTheTextAreaNotWrapped() {
        ScriptedDialogs dialogs;
        const QString longLine = "line0000" + QString(400, 'M');
        const PdfDocument doc = printToPdf({longLine, "line0001"}, "long", dialogs);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.pages.size(), 1);
        // The next list line stays on the next row.
        QVERIFY_NEAR(doc.pages[0].find("line0001")->box.top(), pt(550), 1.5);

        // On the sheet the long row ends at the right margin: ink up to it, none beyond.
        constexpr int dpi = 100;
        const QImage page = RenderPdfPage(file("long.pdf"), 1, dpi);
        QVERIFY(!page.isNull());
        const int right = int(std::floor(page.width() - 0.5 * dpi));
        const int rowTop = int(0.75 * dpi) + 2, rowBottom = int(0.75 * dpi + dpi / 6.0) - 2;
        auto inkBetween = [&](int x0, int x1) {
            for (int y = rowTop; y < rowBottom; ++y)
                for (int x = x0; x < x1; ++x)
                    if (qGray(page.pixel(x, y)) < 128) return true;
            return false;
        };
        QVERIFY(inkBetween(right - 15, right - 1));
        QVERIFY(!inkBetween(right + 1, page.width()));
    }

    void declinedOrUnwritablePdfPrintsNothing() {
        ScriptedDialogs cancelled; // the file dialog answers "cancel"
        QCOMPARE(PrintList(nullptr, cancelled, NumberedLines(2), ListFont()).pages, 0);
        QCOMPARE(cancelled.errors, QStringList{kNoPrinter});
        QCOMPARE(cancelled.messages, QStringList());

        ScriptedDialogs unwritable;
        const QString path = file("no-such-folder/list.pdf");
        unwritable.saveAnswers.enqueue(path);
        QCOMPARE(PrintList(nullptr, unwritable, NumberedLines(2), ListFont()).pages, 0);
        QCOMPARE(
            unwritable.errors,
            QStringList({kNoPrinter, "Cannot write the PDF file " + QDir::toNativeSeparators(path) +
                                         ": " + qt_error_string(ENOENT) + "."}));
        QCOMPARE(unwritable.messages, QStringList());
    }

    void marginsWiderThanTheSheetAreReportedAndNothingIsPrinted() {
        const QString out = file("narrow.pdf");
        SetDefaultPrinterSource([&] {
            auto printer = PdfPrinter(out);
            printer->setPageSize(QPageSize(QSizeF(1.2, 11), QPageSize::Inch, "narrow"));
            return printer;
        });
        ScriptedDialogs dialogs;
        QCOMPARE(PrintList(nullptr, dialogs, NumberedLines(2), ListFont()).pages, 0);
        QCOMPARE(dialogs.errors,
                 QStringList{"PrintString: the supplied margins are too large, there is no area "
                             "to print left on the page."});
        QCOMPARE(dialogs.messages, QStringList());
        QVERIFY(!QFile::exists(out));
    }

    // A disk that fills up while the PDF is written (a file size limit fails the writes the
    // same way): the file the user chose keeps its old pages byte for byte, the user learns
    // which file and why, the caller gets no file to log and no partial file is left behind.
    void aPdfThatCannotBeWrittenWholeKeepsTheOldFile() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString target = folder.filePath("list.pdf");
        ScriptedDialogs first;
        first.saveAnswers.enqueue(target);
        QCOMPARE(PrintList(nullptr, first, NumberedLines(3), ListFont()).pages, 1);
        const QByteArray old = ReadBytes(target);
        QVERIFY(EndsWithPdfTrailer(old));
        // The new document has many more pages than the old one: half the old size cuts it.
        const rlim_t limit = rlim_t(old.size() / 2);
        const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);

        const quorvex::testing::ChildRun run = quorvex::testing::RunWithFileSizeLimit(limit, [&] {
            ScriptedDialogs dialogs;
            dialogs.saveAnswers.enqueue(target);
            const PrintOutcome outcome =
                PrintList(nullptr, dialogs, NumberedLines(400), ListFont());
            return Encode(dialogs, outcome);
        });
        QVERIFY(run.exited);
        const PrintReport report = Decode(run.output);
        QCOMPARE(report.errors.size(), 2);
        QCOMPARE(report.errors[0], kNoPrinter);
        QVERIFY2(report.errors[1].startsWith("Cannot write the PDF file " +
                                             QDir::toNativeSeparators(target) + ": "),
                 qPrintable(report.errors[1]));
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(report.pages, 0);
        QCOMPARE(report.pdfFile, QString());
        QVERIFY(ReadBytes(target) == old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    }

    // Printing again over a PDF leaves the new document whole, and nothing beside it.
    void aPdfPrintedOverAnOldOneIsTheNewDocumentWhole() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString target = folder.filePath("list.pdf");
        ScriptedDialogs first;
        first.saveAnswers.enqueue(target);
        QCOMPARE(PrintList(nullptr, first, NumberedLines(3), ListFont()).pages, 1);

        ScriptedDialogs again;
        again.saveAnswers.enqueue(target);
        const PrintOutcome outcome = PrintList(nullptr, again, NumberedLines(150), ListFont());
        QCOMPARE(again.errors, QStringList{kNoPrinter});
        QCOMPARE(again.messages,
                 QStringList{"3 pages saved as PDF " + QDir::toNativeSeparators(target)});
        QCOMPARE(outcome.pages, 3);
        QCOMPARE(outcome.pdfFile, target);
        QVERIFY(EndsWithPdfTrailer(ReadBytes(target)));
        const PdfDocument doc = ReadPdf(target);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.pages.size(), 3);
        QVERIFY(doc.pages[2].find(NumberedLines(150).last()));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"list.pdf"});
    }

    void measuringOrAStoppingPainterPrintsNothing() {
        const QString measured = file("measured.pdf");
        auto printer = PdfPrinter(measured);
        const PrintResult m =
            PrintString(*printer, NumberedLines(150), kListMargins, kListLinesPerInch, ListFont(),
                        true, PrintHeader, PrintFooter);
        QVERIFY(m.ok());
        QCOMPARE(m.pages, 3);
        QVERIFY(!QFile::exists(measured));

        // A header painter that stops the document on its second page.
        auto stopper = PdfPrinter(file("stopped.pdf"));
        QList<int> headerPages, footerPages;
        const PrintResult s = PrintString(
            *stopper, NumberedLines(150), kListMargins, kListLinesPerInch, ListFont(), false,
            [&](QPainter&, int page, const PrintRect&, bool& go) {
                headerPages << page;
                go = page < 2;
            },
            [&](QPainter&, int page, const PrintRect&, bool&) { footerPages << page; });
        QVERIFY(s.ok());
        QCOMPARE(s.pages, 0);
        QCOMPARE(headerPages, QList<int>({1, 2}));
        QCOMPARE(footerPages, QList<int>({1}));
    }

    void printGraphPutsTheChartOnOnePage() {
        DataSet data;
        data.UnitCount = 3;
        data.SpikeTimes[1] = {0.5, 1.0, 1.5};
        data.SpikeTimes[3] = {0.25, 2.0};
        MainChart chart;
        chart.resize(600, 400);
        chart.drawStimulusTrace(3, {{1.0, 100}}, false);
        chart.drawRaster(data);
        chart.replot();

        ScriptedDialogs dialogs;
        dialogs.saveAnswers.enqueue(file("graph.pdf"));
        const PrintOutcome outcome =
            PrintChart(nullptr, dialogs, chart, "graph-recording.txt  \u2014  2024-05-06");
        QCOMPARE(dialogs.errors, QStringList{kNoPrinter});
        QCOMPARE(dialogs.messages,
                 QStringList{"1 page saved as PDF " + QDir::toNativeSeparators(file("graph.pdf"))});
        QCOMPARE(outcome.pdfFile, file("graph.pdf"));
        const PdfDocument doc = ReadPdf(outcome.pdfFile);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.pages.size(), 1);
        verifyHeaderAndFooter(doc.pages[0], 1);
        // The figure's own footer line names the recording and the date under the chart.
        const PdfWord* recording = doc.pages[0].find("graph-recording.txt");
        const PdfWord* date = doc.pages[0].find("2024-05-06");
        QVERIFY(recording && date);
        QVERIFY(qAbs(recording->box.top() - date->box.top()) < 1.0);

        // The chart fills the text area's width, keeping its proportions (3:2); its own white
        // border and the tick labels set the ink a little inside.
        constexpr int dpi = 50;
        const QImage page = RenderPdfPage(outcome.pdfFile, 1, dpi);
        QVERIFY(!page.isNull());
        const int top = int(0.75 * dpi) + 1;
        const int footerTop = int(recording->box.top() * dpi / 72.0) - 1;
        const int bottom = std::min(page.height() - dpi - 1, footerTop);
        int inkLeft = page.width(), inkRight = -1, inkTop = page.height(), inkBottom = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 250) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        const double textLeft = 0.75 * dpi, textRight = page.width() - 0.5 * dpi;
        const double textWidth = textRight - textLeft;
        QVERIFY(inkLeft >= textLeft - 1 && inkLeft < textLeft + 0.05 * textWidth);
        QVERIFY(inkRight <= textRight + 1 && inkRight > textRight - 0.05 * textWidth);
        QVERIFY(inkTop >= top && inkTop < top + 0.05 * textWidth);
        QVERIFY_NEAR(inkBottom - inkTop, (inkRight - inkLeft) * 2.0 / 3.0, 0.05 * textWidth);
        // Under the chart, not on it, and above the page's own footer.
        QVERIFY(footerTop > inkBottom);
        QVERIFY(recording->box.bottom() < (page.height() - dpi) * 72.0 / dpi);
        QVERIFY(recording->box.left() * dpi / 72.0 >= textLeft - 1);
    }
};

QTEST_MAIN(PrintingTest)
#include "PrintingTest.moc"
