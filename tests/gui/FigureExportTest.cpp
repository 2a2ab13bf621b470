#include "FigureExport.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "PdfPages.h"
#include "ScriptedDialogs.h"
#include "WorkbenchFixture.h"

#include <QDate>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvex;
using quorvex::testing::PdfDocument;
using quorvex::testing::ReadPdf;
using quorvex::testing::ScriptedDialogs;

namespace {

// Unit 5 (electrode 1.0) fires 400 spikes 0.1 ms apart at 1 s, far more than the pixels
// they share; unit 12 (2.2) fires inside the view and twice outside it.
QByteArray Recording() {
    QByteArray text;
    for (int k = 0; k < 400; ++k)
        text += QByteArray::number(1.0 + k * 0.0001, 'f', 4) + " 1.0\n";
    text += "1.5 2.2\n2.0 2.2\n2.5 1000\n2.7 2000\n4.0 2.2\n5.0 2.2\n";
    return text;
}
constexpr int kSpikesInView = 402; // the view is 0.5 to 3 s

QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Raster marks in an SVG: the subpaths of every path drawn in the raster's green.
int GreenMarks(const QString& svg) {
    int marks = 0;
    const QStringList groups = svg.split(QStringLiteral("<g "));
    for (const QString& g : groups) {
        if (!g.left(g.indexOf('>')).contains(QStringLiteral("stroke=\"#008000\""))) continue;
        static const QRegularExpression path(QStringLiteral("<path[^>]* d=\"([^\"]*)\""));
        for (auto it = path.globalMatch(g); it.hasNext();)
            marks += it.next().captured(1).count('M');
    }
    return marks;
}

} // namespace

// File > "Export Figure…": the main chart as it is shown, with its zoom, in the three
// formats, read back from the files.
class FigureExportTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    QTemporaryDir out_;
    ScriptedDialogs* dialogs_ = nullptr;
    MainWindow* form_ = nullptr;

    QString out(const QString& name) const { return out_.filePath(name); }
    void exportAs(const QString& path, std::optional<FigureFormat> filter = std::nullopt,
                  double scale = kDefaultFigureScale) {
        dialogs_->figureAnswers.enqueue(FigureChoice{path, filter, scale});
        form_->action("exportFigureAction")->trigger();
    }
    void openZoomedRecording() {
        const QString path = input("plate7-recording.txt", Recording());
        quorvex::testing::openPairsFile(*dialogs_, *form_, path);
        QCOMPARE(dialogs_->errors, QStringList());
        form_->resize(900, 700);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_));
        MainChart* chart = form_->chart();
        chart->xAxis->setRange(0.5, 3.0);
        chart->replot();
    }

private slots:
    void initTestCase() { useWorkbenchEnvironment(); }
    void init() {
        dialogs_ = new ScriptedDialogs;
        form_ = new MainWindow(dialogs_);
    }
    void cleanup() {
        delete form_;
        delete dialogs_;
    }

    void svgKeepsTextAsTextAndEverySpikeInView() {
        openZoomedRecording();
        exportAs(out("raster"), FigureFormat::Svg); // the filter adds the extension
        QCOMPARE(dialogs_->errors, QStringList());
        const QString svg = ReadText(out("raster.svg"));
        QVERIFY(!svg.isEmpty());
        for (const QString& text : {QString("Time (s)"), QString("Unit"),
                                    QString("plate7-recording.txt")}) {
            static const QRegularExpression element(QStringLiteral("<text[^>]*>([^<]*)</text>"));
            bool found = false;
            for (auto it = element.globalMatch(svg); it.hasNext();)
                if (it.next().captured(1).contains(text)) found = true;
            QVERIFY2(found, qPrintable(text));
        }
        QVERIFY(svg.contains(QDate::currentDate().toString(Qt::ISODate)));
        // Vector marks, one per spike in view, none sampled away and none of the two spikes
        // outside the zoom; no picture stands in for them.
        QCOMPARE(GreenMarks(svg), kSpikesInView);
        QVERIFY(!svg.contains("<image"));
        QCOMPARE(form_->loggerLines().last(),
                 "Figure saved at " + native(out("raster.svg")));
    }

    void pngIsTwiceTheChartOrTheChosenResolution() {
        openZoomedRecording();
        const QSize chart = form_->chart()->size();
        exportAs(out("default.png"), FigureFormat::Pdf); // the name's extension wins
        exportAs(out("three.PNG"), std::nullopt, 3.0);
        QCOMPARE(dialogs_->errors, QStringList());
        const QSize twice = QImageReader(out("default.png")).size();
        const QSize thrice = QImageReader(out("three.PNG")).size();
        QCOMPARE(QImageReader(out("default.png")).format(), QByteArray("png"));
        QCOMPARE(twice.width(), 2 * chart.width());
        QVERIFY(twice.height() > 2 * chart.height()); // the footer line below
        QCOMPARE(thrice.width(), 3 * chart.width());
        QVERIFY(thrice.height() > 3 * chart.height());
        // The resolution chosen is offered again next time.
        QCOMPARE(dialogs_->figureRequests.size(), 2);
        QCOMPARE(dialogs_->figureRequests[0].scale, kDefaultFigureScale);
        exportAs(out("again.png"));
        QCOMPARE(dialogs_->figureRequests.last().scale, 3.0);
        // The PNG's own spike pixels: the dense unit lights its row in the picture.
        QImage image(out("default.png"));
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                green += image.pixel(x, y) == qRgb(0, 128, 0);
        QVERIFY(green > 0);
    }

    void pdfIsOnePageWithTheFooter() {
        if (!quorvex::testing::PdfToolsPresent()) QSKIP("poppler-utils are not installed");
        openZoomedRecording();
        exportAs(out("chart.pdf"));
        QCOMPARE(dialogs_->errors, QStringList());
        const PdfDocument doc = ReadPdf(out("chart.pdf"));
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.pages.size(), 1);
        const auto& page = doc.pages[0];
        QVERIFY2(page.find("plate7-recording.txt"), qPrintable(page.texts().join(' ')));
        QVERIFY(page.find(QDate::currentDate().toString(Qt::ISODate)));
        QVERIFY(page.find("Time"));
        // The footer is under the chart's axis title.
        QVERIFY(page.find("plate7-recording.txt")->box.top() > page.find("Time")->box.bottom());
        // The page is the figure's size: the chart's width in points at 96 pixels per inch.
        QVERIFY(qAbs(page.size.width() - form_->chart()->width() * 0.75) < 1.0);
    }

    void refusalsLeaveNoFile() {
        // Before a recording is open there is nothing of one to save.
        exportAs(out("nothing.png"));
        QCOMPARE(dialogs_->informations.size(), 1);
        QVERIFY(!QFile::exists(out("nothing.png")));
        QVERIFY(dialogs_->figureRequests.isEmpty());
        dialogs_->figureAnswers.clear();

        openZoomedRecording();
        exportAs(out("figure.jpg"), FigureFormat::Png);
        QCOMPARE(dialogs_->errors.size(), 1);
        QVERIFY2(dialogs_->errors[0].contains(out("figure.jpg")), qPrintable(dialogs_->errors[0]));
        QVERIFY(!QFile::exists(out("figure.jpg")));
        QVERIFY(!QFile::exists(out("figure.jpg.png")));

        // A folder that cannot be written: the error names the file, nothing is left.
        exportAs(out("missing/figure.svg"));
        QCOMPARE(dialogs_->errors.size(), 2);
        QVERIFY2(dialogs_->errors[1].contains("missing"), qPrintable(dialogs_->errors[1]));

        // Cancel writes nothing and says nothing.
        form_->action("exportFigureAction")->trigger();
        QCOMPARE(dialogs_->errors.size(), 2);
        QCOMPARE(QDir(out_.path()).entryList({"nothing*", "figure*"}, QDir::Files), QStringList());
    }
};

QTEST_MAIN(FigureExportTest)
#include "FigureExportTest.moc"
