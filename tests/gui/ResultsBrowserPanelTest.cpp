#include "ResultsBrowserPanel.h"
#include "exchange/ExchangeFiles.h"
#include "MainChart.h"
#include "PdfPages.h"
#include "PrinterChoice.h"
#include "ProcessList.h"
#include "exchange/ResultFiles.h"
#include "ScratchExchange.h"
#include "ScriptedDialogs.h"
#include "SpikeFileImport.h"
#include "TestFiles.h"
#include "WorkbenchState.h"

#include <QAction>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>
#include <qcustomplot.h>

#include <memory>

using namespace quorvex;
using quorvex::testing::readFile;
using quorvex::testing::ScratchExchange;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::spikesFileUnits;
using quorvex::testing::writeFile;

namespace {

const QString kNoResultsStart = "There are no classification results to show.";
const QString kNothingToDismiss = "No units are chosen for dismissal. Right-click a chart and "
                                  "choose \"Select unit for removing from dataset\" first.";

} // namespace

// Edit Plot Mode on its own: the panel with a workbench state, a main chart and a process
// list, reading result files from a scratch exchange directory.
class ResultsBrowserPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchExchange> exchange_;
    std::unique_ptr<WorkbenchState> state_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<MainChart> chart_;
    std::unique_ptr<ResultsBrowserPanel> panel_;
    ProcessList* processList_ = nullptr;
    QStringList log_; // the event logger's lines

    QString exchangeFile(const QString& name) const { return exchange_->filePath(name); }

    void click(const char* button) {
        auto* b = panel_->findChild<QPushButton*>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        b->click();
    }
    void popup(const QString& action) {
        auto* a = panel_->findChild<QAction*>(action);
        QVERIFY2(a, qPrintable(action));
        a->trigger();
    }

    // A pairs data set whose units are codes, each with a few spikes after 1 s.
    void openPairs(const QList<int>& codes) {
        for (int code : codes)
            state_->data.SpikeTimes[code] = {1.0 + code * 0.001, 2.0 + code * 0.001};
        state_->data.UnitCount = *std::max_element(codes.begin(), codes.end());
        state_->data.RecordingTime = 3.0;
        state_->data.MulticolumnMode = false;
        state_->RecordingPath = "/data/plate7.txt";
        exchange_->writeSpikes(state_->data.SpikeTimes);
    }

    // Result files of a PSTH run over codes: unit k's value in row q is 10 * k + q.
    void writeResults(const QList<int>& codes, int rows = 3,
                      const QString& matrixFile = "psthm.data") {
        std::vector<int> units(codes.begin(), codes.end());
        std::vector<double> values;
        for (int k = 1; k <= codes.size(); ++k)
            for (int q = 1; q <= rows; ++q)
                values.push_back(10.0 * k + q);
        std::string error;
        QVERIFY(WriteDimensionFile(exchange_->File("param.data"), rows, units, &error));
        QVERIFY(WriteResultMatrixFile(exchange_->File(matrixFile.toStdString()), values, rows,
                                      static_cast<int>(codes.size()), &error));
    }

    void writeParam(double bin, double start, int lag, int classes = 4) {
        state_->Params.bin = bin;
        state_->Params.ton = start;
        state_->Params.lag_max = lag;
        state_->Params.clases = classes;
        exchange_->writeParam(state_->Params);
    }

    void plotAfterRun(Routine routine = Routine::Psth) {
        state_->CurrentRoutine = routine;
        panel_->noteRunStarted(routine);
        click("plotButton");
    }

    QStringList titles() const {
        QStringList t;
        for (int k = 1; k <= 8; ++k)
            t << panel_->chartTitle(k);
        return t;
    }
    QList<int> barCounts() const {
        QList<int> n;
        for (int k = 1; k <= 8; ++k)
            n << panel_->bars(k)->data()->size();
        return n;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        exchange_ = std::make_unique<ScratchExchange>();
        qputenv("QUORVEX_EXCHANGE_DIR", exchange_->directory().toLocal8Bit());
        state_ = std::make_unique<WorkbenchState>();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        chart_ = std::make_unique<MainChart>();
        processList_ = new ProcessList;
        log_.clear();
        panel_ =
            std::make_unique<ResultsBrowserPanel>(*state_, *dialogs_, chart_.get(), processList_,
                                                  [this](const QString& line) { log_ << line; });
        panel_->resize(1000, 500);
    }

    void cleanup() {
        panel_.reset();
        chart_.reset();
        dialogs_.reset();
        state_.reset();
        exchange_.reset();
    }

    // 17 units of a pairs data set: three pages of titled charts, the last with one unit.
    void pagesOfSeventeenUnits() {
        QList<int> codes;
        for (int i = 0; i < 17; ++i)
            codes << 21 + i;
        openPairs(codes);
        writeResults(codes);
        writeParam(0.01, 0.0, 0);
        QCOMPARE(panel_->pageLabel(), QString("Page 0 of 0"));
        plotAfterRun();
        QCOMPARE(dialogs_->total(), 0);
        QCOMPARE(panel_->analysisTitle(), QString("Peristimulus Time Histogram"));
        QCOMPARE(panel_->xCaption(), QString("X: Seconds"));
        QCOMPARE(panel_->yCaption(), QString("Y: Counts/sec"));
        QCOMPARE(panel_->pageLabel(), QString("Page 0/2"));
        QCOMPARE(titles(), QStringList({"4,1", "4,2", "4,3", "4,4", "5", "5,1", "5,2", "5,3"}));
        // Three rows, and the all-zero row after the file's final line end.
        QCOMPARE(barCounts(), QList<int>({4, 4, 4, 4, 4, 4, 4, 4}));
        QCPBarsDataContainer::const_iterator bar = panel_->bars(3)->data()->constBegin();
        QCOMPARE(bar->key, 0.01);
        QCOMPARE(bar->value, 31.0);

        click("nextPageButton");
        QCOMPARE(panel_->pageLabel(), QString("Page 1/2"));
        click("nextPageButton");
        QCOMPARE(panel_->pageLabel(), QString("Page 2/2"));
        QCOMPARE(titles(), QStringList({"7,2", "", "", "", "", "", "", ""}));
        QCOMPARE(barCounts(), QList<int>({4, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(panel_->bars(1)->data()->constBegin()->value, 171.0);
        // The empty charts keep nothing of the page before, whose values reach 164.
        for (int k = 2; k <= 8; ++k)
            for (QCPAxis* axis : {panel_->chart(k)->xAxis, panel_->chart(k)->yAxis}) {
                QCOMPARE(axis->range().lower, 0.0);
                QCOMPARE(axis->range().upper, 1.0);
            }
        click("nextPageButton");
        QCOMPARE(dialogs_->informations, QStringList({"No more pages."}));
        QCOMPARE(panel_->pageLabel(), QString("Page 2/2"));
        click("previousPageButton");
        click("previousPageButton");
        QCOMPARE(panel_->pageLabel(), QString("Page 0/2"));
        click("previousPageButton");
        QCOMPARE(dialogs_->informations.size(), 2);
        QCOMPARE(titles().first(), QString("4,1"));
    }

    // The correlation routines centre on lag 0 and L = 0 means the whole recording:
    // Trunc(3.0 / 0.5) = 6, so row 1 sits at (1 - 6) * 0.5.
    void autocorrelationAxisFromTheRecording() {
        openPairs({7, 8});
        writeResults({7, 8}, 10, "autocm.data");
        writeParam(0.5, 0.25, 0);
        plotAfterRun(Routine::Autocorrelation);
        QCOMPARE(panel_->analysisTitle(), QString("Normalized Autocorrelation"));
        QCOMPARE(panel_->yCaption(), QString("Y: Correlation Values"));
        QCOMPARE(panel_->bars(1)->data()->constBegin()->key, -2.5);
        QCOMPARE((panel_->bars(1)->data()->constEnd() - 1)->key, 2.5);
        QCOMPARE(panel_->pageLabel(), QString("Page 0/0"));
    }

    // Plot and Display Clusters show nothing of another analysis: after an activity run, or
    // for a classification that has not run in this session, the user is told so.
    void noClassificationResults_data() {
        QTest::addColumn<int>("routine");
        QTest::addColumn<bool>("ran");
        QTest::newRow("columns activity ran") << 1 << true;
        QTest::newRow("frames, at start") << 0 << false;
        QTest::newRow("PSTH chosen, not run") << 3 << false;
    }
    void noClassificationResults() {
        QFETCH(int, routine);
        QFETCH(bool, ran);
        openPairs({7, 8});
        writeResults({7, 8});
        writeParam(0.01, 0.0, 0);
        writeFile(exchangeFile("Classes/psthist.txt"), "PSTH classes\n1\n\n 1.2\n");
        state_->CurrentRoutine = static_cast<Routine>(routine);
        if (ran) panel_->noteRunStarted(static_cast<Routine>(routine));
        click("plotButton");
        click("displayClustersButton");
        QCOMPARE(dialogs_->informations.size(), 2);
        QVERIFY(dialogs_->informations[0].startsWith(kNoResultsStart));
        QVERIFY(dialogs_->informations[1].startsWith(kNoResultsStart));
        QCOMPARE(dialogs_->errors, QStringList());
        QCOMPARE(processList_->lines(), QStringList());
        QCOMPARE(panel_->pageLabel(), QString("Page 0 of 0"));
        QCOMPARE(panel_->analysisTitle(), QString("No Process Run"));
    }

    // A result file that cannot be read: the box names the file, line and text; the pages
    // already shown stay, and so does the list of units to dismiss.
    void unreadableResultsKeepThePages() {
        openPairs({21, 22, 23});
        writeResults({21, 22, 23});
        writeParam(0.01, 0.0, 0);
        plotAfterRun();
        popup("selectUnitForRemoving3");
        writeFile(exchangeFile("psthm.data"), " 1.0 2.0 3.0\n 4.0 x5 6.0\n");
        plotAfterRun();
        QCOMPARE(dialogs_->errors.size(), 1);
        QCOMPARE(dialogs_->errors[0],
                 exchangeFile("psthm.data") + ", line 2: Invalid numeric input: 'x5'");
        QCOMPARE(titles().mid(0, 3), QStringList({"4,1", "4,2", "4,3"}));
        QCOMPARE(barCounts().mid(0, 3), QList<int>({4, 4, 4}));
        QCOMPARE(panel_->browser().DismissList(), std::vector<int>{23});

        QFile::remove(exchangeFile("param.data"));
        plotAfterRun();
        QCOMPARE(dialogs_->errors.size(), 2);
        QCOMPARE(dialogs_->errors[1], exchangeFile("param.data") + ": File not found");
        QCOMPARE(titles().mid(0, 3), QStringList({"4,1", "4,2", "4,3"}));
    }

    // Choosing a unit of an empty chart (or its raster) and choosing more units than there
    // are columns: the error box, and nothing changes anywhere.
    void emptyChartsAndFullList() {
        openPairs({21, 22, 23});
        writeResults({21, 22, 23});
        writeParam(0.01, 0.0, 0);
        popup("selectUnitForRemoving1"); // before any Plot
        popup("displayRasterPlot1");
        QCOMPARE(dialogs_->errors.size(), 2);
        plotAfterRun();
        popup("selectUnitForRemoving4");
        popup("displayRasterPlot8");
        QCOMPARE(dialogs_->errors.size(), 4);
        QCOMPARE(dialogs_->errors[2],
                 QString("Chart 4 of this page shows no unit: the results have 3 unit columns."));
        for (int i = 0; i < 3; ++i)
            popup("selectUnitForRemoving2");
        popup("selectUnitForRemoving1");
        QCOMPARE(dialogs_->errors.size(), 5);
        QCOMPARE(panel_->browser().DismissList(), (std::vector<int>{22, 22, 22}));
        QCOMPARE(chart_->rasterSeries()->pointCount(), std::size_t(0));

        dialogs_->questionAnswers.enqueue(true);
        click("dismissUnitsButton");
        // The question names a unit chosen three times once.
        QCOMPARE(dialogs_->questions.size(), 1);
        QVERIFY2(dialogs_->questions[0].startsWith("Dismiss 1 unit from /data/plate7.txt: 4,2?"),
                 qPrintable(dialogs_->questions[0]));
        QCOMPARE(processList_->lines(),
                 QStringList({" ", "Dismissed units", "4,2", "4,2", "4,2", " "}));
        QCOMPARE(spikesFileUnits(readFile(exchangeFile("spikes.tvn"))), QList<int>({21, 23}));
    }

    // Dismissing units of a pairs data set: asked first, naming the units and the recording;
    // declined, nothing changes. Confirmed, they are listed by their labels, gone from the data
    // set and from spikes.tvn, and the event logger says so; a second click asks and lists them
    // again, and after the next Plot there is nothing left to dismiss.
    void dismissPairsUnits() {
        openPairs({7, 23, 40});
        writeResults({7, 23, 40});
        writeParam(0.01, 0.0, 0);
        plotAfterRun();
        const QByteArray spikes = readFile(exchangeFile("spikes.tvn"));
        QCOMPARE(spikesFileUnits(spikes), QList<int>({7, 23, 40}));
        popup("selectUnitForRemoving2");
        popup("selectUnitForRemoving3");
        const QString question = "Dismiss 2 units from /data/plate7.txt: 4,3; 8?";

        click("dismissUnitsButton"); // an empty queue answers No
        QCOMPARE(dialogs_->questions.size(), 1);
        QVERIFY2(dialogs_->questions[0].startsWith(question), qPrintable(dialogs_->questions[0]));
        QCOMPARE(state_->data.SpikeCount(23), 2);
        QCOMPARE(state_->data.SpikeCount(40), 2);
        QCOMPARE(readFile(exchangeFile("spikes.tvn")), spikes);
        QCOMPARE(processList_->lines(), QStringList());
        QCOMPARE(log_, QStringList());

        dialogs_->questionAnswers.enqueue(true);
        click("dismissUnitsButton");
        QCOMPARE(dialogs_->questions.size(), 2);
        QVERIFY(dialogs_->questions[1].startsWith(question));
        QCOMPARE(processList_->lines(), QStringList({" ", "Dismissed units", "4,3", "8", " "}));
        QCOMPARE(state_->data.SpikeCount(23), 0);
        QCOMPARE(state_->data.SpikeCount(40), 0);
        QCOMPARE(state_->data.SpikeCount(7), 2);
        QCOMPARE(spikesFileUnits(readFile(exchangeFile("spikes.tvn"))), QList<int>({7}));
        QCOMPARE(log_, QStringList({"Dismissed 2 units from /data/plate7.txt: 4,3; 8; spikes.tvn "
                                    "rewritten"}));
        QCOMPARE(dialogs_->total(), 0);

        dialogs_->questionAnswers.enqueue(true);
        click("dismissUnitsButton");
        QCOMPARE(processList_->lines().mid(5),
                 QStringList({" ", "Dismissed units", "4,3", "8", " "}));
        QCOMPARE(log_.size(), 2);
        plotAfterRun();
        click("dismissUnitsButton");
        QCOMPARE(dialogs_->informations, QStringList({kNothingToDismiss}));
        QCOMPARE(dialogs_->questions.size(), 3);
        QCOMPARE(processList_->lines().size(), 10);
        QCOMPARE(log_.size(), 2);
    }

    // A new recording empties the tab: no pages, titles, bars or ranges of the old one, the
    // captions it started with and an empty process list. Units chosen in the old recording
    // are not dismissed from the new one, which has no results until it is classified.
    void newRecordingEmptiesTheTab() {
        openPairs({7, 23});
        writeResults({7, 23});
        writeParam(0.01, 0.0, 0);
        processList_->appendLines({"", "Process run: PSTH"});
        plotAfterRun();
        popup("selectUnitForRemoving2");
        QCOMPARE(panel_->analysisTitle(), QString("Peristimulus Time Histogram"));
        const QByteArray spikes = readFile(exchangeFile("spikes.tvn"));

        panel_->dataSetReplaced();
        QCOMPARE(panel_->analysisTitle(), QString("No Process Run"));
        QCOMPARE(panel_->pageLabel(), QString("Page 0 of 0"));
        QCOMPARE(panel_->xCaption(), QString("X:"));
        QCOMPARE(panel_->yCaption(), QString("Y:"));
        QCOMPARE(titles(), QStringList(8, QString()));
        QCOMPARE(barCounts(), QList<int>(8, 0));
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(panel_->chart(k)->yAxis->range().lower, 0.0);
            QCOMPARE(panel_->chart(k)->yAxis->range().upper, 1.0);
        }
        QCOMPARE(processList_->lines(), QStringList());
        QVERIFY(processList_->toPlainText().isEmpty());
        QVERIFY(panel_->browser().DismissList().empty());

        dialogs_->questionAnswers.enqueue(true);
        click("dismissUnitsButton");
        QCOMPARE(dialogs_->informations, QStringList({kNothingToDismiss}));
        QCOMPARE(dialogs_->questions, QStringList());
        QCOMPARE(state_->data.SpikeCount(23), 2);
        QCOMPARE(readFile(exchangeFile("spikes.tvn")), spikes);
        QCOMPARE(processList_->lines(), QStringList());
        QCOMPARE(log_, QStringList());
        popup("selectUnitForRemoving2");
        QCOMPARE(dialogs_->errors, QStringList({"No results are loaded: press Plot first."}));
        click("plotButton");
        QCOMPARE(dialogs_->informations.size(), 2);
        QVERIFY(dialogs_->informations[1].startsWith(kNoResultsStart));
    }

    // A finished classification says its results wait for Plot; an activity run leaves the
    // caption alone.
    void finishedRunWaitsForPlot() {
        openPairs({7, 8});
        writeResults({7, 8});
        writeParam(0.01, 0.0, 0);
        panel_->noteRunFinished(Routine::Columns);
        QCOMPARE(panel_->analysisTitle(), QString("No Process Run"));
        panel_->noteRunStarted(Routine::Psth);
        panel_->noteRunFinished(Routine::Psth);
        QCOMPARE(panel_->analysisTitle(),
                 QString("Peristimulus Time Histogram results ready: press Plot"));
        QCOMPARE(panel_->pageLabel(), QString("Page 0 of 0"));
        plotAfterRun();
        QCOMPARE(panel_->analysisTitle(), QString("Peristimulus Time Histogram"));
    }

    // A multicolumn data set names the column numbers, in the order they were chosen.
    void dismissMulticolumnUnits() {
        openPairs({2, 5});
        state_->data.MulticolumnMode = true;
        writeResults({2, 5});
        writeParam(0.01, 0.0, 0);
        plotAfterRun();
        QCOMPARE(titles().mid(0, 2), QStringList({"2", "5"}));
        popup("selectUnitForRemoving2");
        popup("selectUnitForRemoving1");
        dialogs_->questionAnswers.enqueue(true);
        click("dismissUnitsButton");
        QCOMPARE(dialogs_->questions.size(), 1);
        QVERIFY(dialogs_->questions[0].startsWith("Dismiss 2 units from /data/plate7.txt: 5; 2?"));
        QCOMPARE(processList_->lines(), QStringList({" ", "Dismissed units", "5", "2", " "}));
        QCOMPARE(log_, QStringList({"Dismissed 2 units from /data/plate7.txt: 5; 2; spikes.tvn "
                                    "rewritten"}));
    }

    // The class list of the PSTH run with a decimal comma, under its title.
    void displayClusters() {
        openPairs({23, 60, 25});
        writeParam(0.01, 0.0, 0, 2);
        std::string error;
        QVERIFY(WriteClassFile(exchange_->File("Classes/psthist.txt"), "PSTH classes", 2,
                               std::vector<int>{1, 2, 1}, std::vector<double>{4.3, 12.0, 5.0},
                               &error));
        state_->CurrentRoutine = Routine::Psth;
        panel_->noteRunStarted(Routine::Psth);
        click("displayClustersButton");
        QCOMPARE(dialogs_->total(), 0);
        QCOMPARE(processList_->lines(),
                 QStringList({"", "PSTH Classes", " ", "     4,3    12,0", "        5        0"}));
        QFile::remove(exchangeFile("Classes/psthist.txt"));
        click("displayClustersButton");
        QCOMPARE(dialogs_->errors,
                 QStringList({exchangeFile("Classes/psthist.txt") + ": File not found"}));
        QCOMPARE(processList_->lines().size(), 5);
    }

    void saveList() {
        processList_->appendLines({"", "Process run: PSTH", "Bin size: 0,01 [s]"});
        QTemporaryDir out;
        const QString file = out.filePath("list.txt");
        dialogs_->saveAnswers.enqueue(file);
        click("saveListButton");
        QCOMPARE(readFile(file), QByteArray("\nProcess run: PSTH\nBin size: 0,01 [s]\n"));
        QCOMPARE(processList_->lines().mid(3),
                 QStringList({"", "List saved at" + QDir::toNativeSeparators(file)}));
        // Cancelled: nothing written or added.
        click("saveListButton");
        QCOMPARE(processList_->lines().size(), 5);
        // A file that cannot be written is named in the error box.
        dialogs_->saveAnswers.enqueue(out.filePath("no/such/dir/list.txt"));
        click("saveListButton");
        QCOMPARE(dialogs_->errors.size(), 1);
        QVERIFY(dialogs_->errors[0].startsWith(
            QDir::toNativeSeparators(out.filePath("no/such/dir/list.txt"))));
        QCOMPARE(processList_->lines().size(), 5);
    }

    // Print List prints the process list; on a machine without a printer into a PDF file.
    void printList() {
        if (!quorvex::testing::PdfToolsPresent()) QSKIP("pdftotext is not installed");
        SetDefaultPrinterSource([] { return std::unique_ptr<QPrinter>(); });
        processList_->appendLines({"", "PSTH Classes", " ", "     4,3    12,0"});
        QTemporaryDir out;
        dialogs_->saveAnswers.enqueue(out.filePath("list.pdf"));
        click("printListButton");
        SetDefaultPrinterSource({});
        QCOMPARE(dialogs_->errors, QStringList({kNoDefaultPrinter}));
        QCOMPARE(dialogs_->messages,
                 QStringList({"1 page saved as PDF " +
                              QDir::toNativeSeparators(out.filePath("list.pdf"))}));
        const auto pdf = quorvex::testing::ReadPdf(out.filePath("list.pdf"));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 1);
        const QStringList words = pdf.pages[0].texts();
        QVERIFY2(words.contains("Classes") && words.contains("4,3") && words.contains("12,0"),
                 qPrintable(words.join(' ')));
        // The list's lines stand one under the other.
        QVERIFY(pdf.pages[0].find("4,3")->box.top() > pdf.pages[0].find("Classes")->box.top());
    }

    // One unit's raster goes over the raster already in the main chart, as circles.
    void rasterOfOneUnit() {
        openPairs({7, 23});
        state_->data.StimTable = {{1.0, 100}};
        chart_->drawStimulusTrace(23, state_->data.StimTable, false);
        chart_->drawRaster(state_->data);
        QCOMPARE(chart_->rasterSeries()->pointCount(), std::size_t(4));
        writeResults({7, 23});
        writeParam(0.01, 0.0, 0);
        plotAfterRun();
        QSignalSpy shown(panel_.get(), &ResultsBrowserPanel::unitRasterShown);
        popup("displayRasterPlot2");
        QCOMPARE(dialogs_->total(), 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].toInt(), 23);
        // The unit's row is in view, with a few of its neighbours.
        QCOMPARE(chart_->yAxis->range().center(), 23.0);
        QVERIFY(chart_->yAxis->range().size() < 12);
        QCOMPARE(chart_->rasterSeries()->pointCount(), std::size_t(6));
        QCOMPARE(chart_->rasterSeries()->rows().back().y, 23.0);
        QCOMPARE(chart_->rasterSeries()->markerStyle(), MarkerStyle::Circle);
        QVERIFY(!chart_->stimulusSeries()->data()->isEmpty());
        QVERIFY(!chart_->keepsRaster());
    }

    // Dismissed units are gone from the next classification: unitclust reads the rewritten
    // spikes.tvn.
    void dismissThenClassifyAgain() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        ImportOptions options;
        const ImportOutcome outcome =
            ReadPairsFile(QUORVEX_SOURCE_DIR "/data/samples/planted_responses_pairs.txt", options);
        QVERIFY(outcome.ok());
        state_->data = outcome.data;
        state_->Params.grafx = 5;
        state_->Params.grafy = 8;
        state_->Params.toff = 0.5;
        exchange_->writeSpikes(state_->data.SpikeTimes);
        exchange_->writeStim(state_->data.StimTable);
        exchange_->writeParam(state_->Params);
        auto classify = [this] {
            const auto run = exchange_->runProgram(UNITCLUST_PATH, {{"QUORVEX_SEED", "1"}});
            QVERIFY2(run.finished && run.status == 0, run.err.c_str());
            plotAfterRun();
            QCOMPARE(dialogs_->total(), 0);
        };
        classify();
        const std::vector<int> before = panel_->browser().ResultUnits();
        QCOMPARE(int(before.size()), 40);
        click("nextPageButton");
        popup("selectUnitForRemoving3"); // column 11
        popup("selectUnitForRemoving8"); // column 16
        dialogs_->questionAnswers.enqueue(true);
        click("dismissUnitsButton");
        const int first = before[10], second = before[15];
        QVERIFY(!spikesFileUnits(readFile(exchangeFile("spikes.tvn"))).contains(first));

        exchange_->writeParam(state_->Params);
        classify();
        const std::vector<int> after = panel_->browser().ResultUnits();
        std::vector<int> expected = before;
        std::erase(expected, first);
        std::erase(expected, second);
        QCOMPARE(after, expected);
        QCOMPARE(panel_->pageLabel(), QString("Page 0/4"));
#endif
    }
};

QTEST_MAIN(ResultsBrowserPanelTest)
#include "ResultsBrowserPanelTest.moc"
