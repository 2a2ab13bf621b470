#include "GeneralSettingsPanel.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "PdfPages.h"
#include "PeriStimulusWindow.h"
#include "ProcessList.h"
#include "ResultsBrowserPanel.h"
#include "ScriptedDialogs.h"
#include "WorkbenchFixture.h"
#include "TestFiles.h"

#include <QAction>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace quorvex;
using quorvex::testing::readFile;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::spikesFileUnits;

namespace {

const QString kPlantedSample = QUORVEX_SOURCE_DIR "/data/samples/planted_responses_pairs.txt";
const QString kNothingToDismiss = "No units are chosen for dismissal. Right-click a chart and "
                                  "choose \"Select unit for removing from dataset\" first.";

} // namespace

// Edit Plot Mode in the main window, with the real unitclust started by the launcher from
// the exchange directory.
class EditPlotModeTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    QTemporaryDir figures_;
    ScriptedDialogs* dialogs_ = nullptr;
    MainWindow* form_ = nullptr;

    ResultsBrowserPanel* panel() const { return form_->resultsBrowser(); }
    void click(const char* button) {
        auto* b = panel()->findChild<QPushButton*>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        b->click();
    }
    void popup(const QString& action) {
        auto* a = panel()->findChild<QAction*>(action);
        QVERIFY2(a, qPrintable(action));
        a->trigger();
    }

    void openPlantedSample(const QString& path = kPlantedSample) {
        openPairsFile(*dialogs_, *form_, path);
        QCOMPARE(dialogs_->total(), 0);
        // One figure page of 40 histograms, the window 0 to 0.5 s after each stimulus.
        form_->settingsPanel()->edit(GeneralSettingsPanel::FiguresX)->setText("5");
        form_->settingsPanel()->edit(GeneralSettingsPanel::FiguresY)->setText("8");
        form_->settingsPanel()->edit(GeneralSettingsPanel::StopTime)->setText("0,5");
    }

    void runPsth() {
        dialogs_->messages.clear();
        form_->action("psthAction")->trigger();
        QCOMPARE(dialogs_->messages, QStringList({"Process run succesfully"}));
        dialogs_->messages.clear();
        // Whatever pages are on screen, the caption says what Plot would show now.
        QCOMPARE(panel()->analysisTitle(),
                 QString("Peristimulus Time Histogram results ready: press Plot"));
    }

    // Plotted results of the open recording, with one unit chosen for dismissal and the
    // class list shown.
    void plotAndChooseAUnit() {
        click("plotButton");
        popup("selectUnitForRemoving2");
        click("displayClustersButton");
        QCOMPARE(dialogs_->total(), 0);
        QCOMPARE(panel()->analysisTitle(), QString("Peristimulus Time Histogram"));
        QCOMPARE(panel()->browser().DismissList().size(), std::size_t(1));
        QVERIFY(form_->processListLines().contains("PSTH Classes"));
    }

    // Edit Plot Mode as it was before the first run.
    void verifyTabIsEmpty() {
        QCOMPARE(panel()->analysisTitle(), QString("No Process Run"));
        QCOMPARE(panel()->pageLabel(), QString("Page 0 of 0"));
        QCOMPARE(panel()->xCaption(), QString("X:"));
        QCOMPARE(panel()->yCaption(), QString("Y:"));
        for (int k = 1; k <= ResultsBrowserPanel::kSlots; ++k) {
            QCOMPARE(panel()->chartTitle(k), QString());
            QVERIFY(panel()->bars(k)->data()->isEmpty());
        }
        QVERIFY(!panel()->browser().loaded());
        QVERIFY(panel()->browser().DismissList().empty());
        QCOMPARE(form_->processListLines(), QStringList());
    }

private slots:
    void initTestCase() {
        useWorkbenchEnvironment();
        qputenv("QUORVEX_FIGURE_DIR", figures_.path().toLocal8Bit());
        qputenv("QUORVEX_SEED", "1");
        QDir(exchange_.path()).mkpath("Classes");
#ifdef UNITCLUST_PATH
        QVERIFY(QFile::copy(UNITCLUST_PATH, exchange_.filePath("unitclust")));
        QFile(exchange_.filePath("unitclust"))
            .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
#endif
    }

    void init() {
        dialogs_ = new ScriptedDialogs;
        form_ = new MainWindow(dialogs_);
    }

    void cleanup() {
        delete form_;
        delete dialogs_;
    }

    // Classify, dismiss two units, classify again: the second run no longer has them.
    void dismissedUnitsLeaveTheNextClassification() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        openPlantedSample();
        runPsth();
        QVERIFY(form_->editPlotModeEnabled());
        click("plotButton");
        QCOMPARE(dialogs_->total(), 0);
        QCOMPARE(panel()->pageLabel(), QString("Page 0/5"));
        QCOMPARE(panel()->chartTitle(1), QString("1"));
        const std::vector<int> before = panel()->browser().ResultUnits();
        QCOMPARE(int(before.size()), 40);
        popup("selectUnitForRemoving2");
        popup("selectUnitForRemoving5");
        dialogs_->questionAnswers.enqueue(true);
        click("dismissUnitsButton");
        const QStringList dismissed = form_->processListLines().mid(
            form_->processListLines().lastIndexOf("Dismissed units") + 1, 2);
        QCOMPARE(dismissed, QStringList({"1,1", "2,1"}));
        QCOMPARE(form_->loggerLines().last(), "Dismissed 2 units from " + native(kPlantedSample) +
                                                  ": 1,1; 2,1; spikes.tvn rewritten");
        QCOMPARE(form_->state().data.SpikeCount(before[1]), 0);

        runPsth();
        click("plotButton");
        std::vector<int> expected = before;
        std::erase(expected, before[1]);
        std::erase(expected, before[4]);
        QCOMPARE(panel()->browser().ResultUnits(), expected);
        QCOMPARE(panel()->chartTitle(2), QString("1,2"));
        // The class list of the second run leaves them out too.
        click("displayClustersButton");
        const QStringList lines = form_->processListLines();
        const QStringList classes = lines.mid(lines.lastIndexOf("PSTH Classes") + 2);
        QVERIFY(!classes.isEmpty());
        for (const QString& line : classes)
            QVERIFY2(!line.split(' ', Qt::SkipEmptyParts).contains("1,1"), qPrintable(line));
#endif
    }

    // Every way of opening a recording empties the tab: no pages, captions, class list or
    // units chosen for dismissal of the recording before.
    // "Display peri-stimulus raster": the chart's unit aligned on every onset, in a window of
    // its own whose bars are the program's PSTH of exactly those spikes.
    void periStimulusRasterShowsWhatThePsthCounted() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        openPlantedSample();
        // Before any PSTH is plotted there is nothing to align.
        popup("displayPeriStimulusRaster3");
        QCOMPARE(dialogs_->informations.size(), 1);
        QVERIFY(!panel()->periStimulusWindow());
        dialogs_->informations.clear();
        runPsth();
        click("plotButton");
        popup("displayPeriStimulusRaster3");
        QCOMPARE(dialogs_->total(), 0);
        PeriStimulusWindow* window = panel()->periStimulusWindow();
        QVERIFY(window);
        QVERIFY(window->isWindow() && window->isVisible() && !window->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        std::string error;
        QCOMPARE(window->unit(), *panel()->browser().UnitOfSlot(3, &error));

        const PeriStimulusRaster& r = window->raster();
        QCOMPARE(r.onsets, PsthOnsets(form_->state().data.StimTable));
        // Every aligned spike is drawn, in its stimulus's row.
        QCOMPARE(window->rasterSeries()->pointCount(), r.spikes.size());
        for (const RasterRow& row : window->rasterSeries()->rows())
            QVERIFY(row.y >= 1 && row.y <= double(r.onsets.size()));
        // unitclust's value of a row: its count / (bin x n), n = the unit's largest spike
        // time over the window's length; psthm.data holds four decimals.
        const ParamRecord& run = form_->state().Params;
        const std::vector<double>& spikes = form_->state().data.SpikeTimes[window->unit()];
        const double n = *std::max_element(spikes.begin(), spikes.end()) / (run.toff - run.ton);
        const auto bars = window->bars()->data();
        QCOMPARE(bars->size(), int(r.counts.size()));
        int counted = 0;
        for (int k = 0; k < bars->size(); ++k) {
            QCOMPARE(bars->at(k)->key, r.rowCentres[std::size_t(k)]);
            const double expected = r.counts[std::size_t(k)] / (run.bin * n);
            QVERIFY2(qAbs(bars->at(k)->value - expected) <= 0.00005 + 1e-9 * expected,
                     qPrintable(QString("row %1: %2 against %3")
                                    .arg(k)
                                    .arg(bars->at(k)->value)
                                    .arg(expected)));
            counted += r.counts[std::size_t(k)];
        }
        QCOMPARE(int(r.spikes.size()), counted);
        QVERIFY(counted > 0);

        // Saved like the main chart.
        QTemporaryDir out;
        dialogs_->figureAnswers.enqueue(FigureChoice{out.filePath("psr.png"), std::nullopt, 2.0});
        window->findChild<QPushButton*>("exportFigureButton")->click();
        QCOMPARE(dialogs_->errors, QStringList());
        QCOMPARE(QImageReader(out.filePath("psr.png")).size().width(), 2 * window->chart()->width());
#endif
    }

    // "Export Page…": the eight charts of the page as one figure with the recording below.
    void exportPageSavesTheEightCharts() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        openPlantedSample();
        runPsth();
        form_->resize(1100, 800);
        form_->show();
        form_->tabs()->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(form_));
        // Laid out once the tab is shown: the button is pressed on the page on screen.
        QTRY_VERIFY(panel()->chart(2)->x() > panel()->chart(1)->x());
        click("plotButton");
        // The figure is the page as laid out: four charts across, two down, captions above.
        const QSize page = panel()->pageFigureSize();
        int rowWidth = 0;
        for (int k = 1; k <= 4; ++k)
            rowWidth += panel()->chart(k)->width();
        QVERIFY2(page.width() >= rowWidth && page.height() > 2 * panel()->chart(1)->height(),
                 qPrintable(QString("page %1 x %2, first row of charts %3 wide")
                                .arg(page.width())
                                .arg(page.height())
                                .arg(rowWidth)));
        QTemporaryDir out;
        dialogs_->figureAnswers.enqueue(FigureChoice{out.filePath("page.svg"), std::nullopt, 2.0});
        dialogs_->figureAnswers.enqueue(FigureChoice{out.filePath("page"), FigureFormat::Pdf, 2.0});
        click("exportPageButton");
        click("exportPageButton");
        QCOMPARE(dialogs_->errors, QStringList());
        QFile svgFile(out.filePath("page.svg"));
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(svgFile.readAll());
        for (int k = 1; k <= ResultsBrowserPanel::kSlots; ++k)
            QVERIFY2(svg.contains(">" + panel()->chartTitle(k) + "</text>"),
                     qPrintable(panel()->chartTitle(k)));
        QVERIFY(svg.contains("Peristimulus Time Histogram"));
        QVERIFY(svg.contains("planted_responses_pairs.txt"));
        if (quorvex::testing::PdfToolsPresent()) {
            const auto doc = quorvex::testing::ReadPdf(out.filePath("page.pdf"));
            QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
            QCOMPARE(doc.pages.size(), 1);
            QVERIFY(doc.pages[0].find("planted_responses_pairs.txt"));
            // One page of the figure's size (96 pixels to the inch).
            QVERIFY(qAbs(doc.pages[0].size.width() - page.width() * 0.75) < 1.0);
        }
#endif
    }

    void openingARecordingEmptiesTheTab_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("readAsPairs"); // the answer to "open it as pairs?"
        const QByteArray timeFirst = "0.5 12.3\n0.75 12.3\n1.0 1000\n1.25 2000\n";
        QTest::newRow("Multicolumn")
            << "openMulticolumnAction"
            << QByteArray("u1\tu2\t1000\t\n0.012\t0.020\t1.0\t\n0.350\t\t2.0\t\n") << false;
        QTest::newRow("Pairs, Time,Electrode")
            << "openPairsTimeElectrodeAction" << timeFirst << false;
        QTest::newRow("Pairs, Electrode,Time")
            << "openPairsElectrodeTimeAction"
            << QByteArray("12.3 0.5\n12.3 0.75\n1000 1.0\n2000 1.25\n") << false;
        QTest::newRow("Multicolumn, read as pairs") << "openMulticolumnAction" << timeFirst << true;
    }
    void openingARecordingEmptiesTheTab() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        QFETCH(QString, action);
        QFETCH(QByteArray, file);
        QFETCH(bool, readAsPairs);
        openPlantedSample();
        runPsth();
        plotAndChooseAUnit();
        const QString second = input("second.txt", file);
        dialogs_->questionAnswers.enqueue(readAsPairs);
        openPairsFile(*dialogs_, *form_, second, action.toLatin1().constData());
        QCOMPARE(dialogs_->errors, QStringList());
        QCOMPARE(QString::fromStdString(form_->state().RecordingPath), second);
        verifyTabIsEmpty();
        QVERIFY(form_->editPlotModeEnabled());
#endif
    }

    // A file that cannot be read opens nothing: the recording and its results stay.
    void aFileThatCannotBeReadKeepsTheTab() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        openPlantedSample();
        runPsth();
        plotAndChooseAUnit();
        const QStringList processList = form_->processListLines();
        openPairsFile(*dialogs_, *form_, input("empty.txt", ""));
        QCOMPARE(dialogs_->errors.size(), 1);
        QCOMPARE(panel()->analysisTitle(), QString("Peristimulus Time Histogram"));
        QCOMPARE(panel()->chartTitle(1), QString("1"));
        QCOMPARE(panel()->browser().DismissList().size(), std::size_t(1));
        QCOMPARE(form_->processListLines(), processList);
#endif
    }

    // Units chosen in one recording are never dismissed from the next: after opening it,
    // Dismiss Units changes neither the data set nor spikes.tvn until the new recording's own
    // run has been plotted and a unit of it chosen; then it asks, naming the unit and the file,
    // changes nothing when declined and logs the dismissal when confirmed.
    void dismissalBelongsToTheRecordingItWasChosenIn() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        openPlantedSample();
        runPsth();
        plotAndChooseAUnit();
        const int chosen = panel()->browser().DismissList().front();
        // The same units under another name: every code chosen above exists in it.
        const QString second = input("second_recording.txt", readFile(kPlantedSample));
        openPlantedSample(second);
        const QByteArray spikes = readFile(exchangeFile("spikes.tvn"));
        const int spikeCount = form_->state().data.SpikeCount(chosen);
        QVERIFY(spikeCount > 0);
        QVERIFY(spikesFileUnits(spikes).contains(chosen));
        const int logLines = form_->loggerLines().size();
        auto unchanged = [&] {
            QCOMPARE(form_->state().data.SpikeCount(chosen), spikeCount);
            QCOMPARE(readFile(exchangeFile("spikes.tvn")), spikes);
            QCOMPARE(form_->loggerLines().size(), logLines);
        };

        dialogs_->questionAnswers.enqueue(true); // would say yes, but is not asked
        click("dismissUnitsButton");
        QCOMPARE(dialogs_->informations, QStringList({kNothingToDismiss}));
        QCOMPARE(dialogs_->questions, QStringList());
        unchanged();
        popup("selectUnitForRemoving2");
        QCOMPARE(dialogs_->errors, QStringList({"No results are loaded: press Plot first."}));
        click("plotButton");
        QCOMPARE(dialogs_->informations.size(), 2);
        unchanged();
        dialogs_->questionAnswers.clear();

        runPsth();
        click("plotButton");
        popup("selectUnitForRemoving2");
        const int code = panel()->browser().DismissList().front();
        const QString label = panel()->chartTitle(2);
        click("dismissUnitsButton"); // declined
        QCOMPARE(dialogs_->questions.size(), 1);
        const QString asked = "Dismiss 1 unit from " + native(second) + ": " + label + "?";
        QVERIFY2(dialogs_->questions[0].startsWith(asked), qPrintable(dialogs_->questions[0]));
        QVERIFY(form_->state().data.SpikeCount(code) > 0);
        QCOMPARE(readFile(exchangeFile("spikes.tvn")), spikes);
        QCOMPARE(form_->loggerLines().size(), logLines + 4); // the run's own lines

        dialogs_->questionAnswers.enqueue(true);
        click("dismissUnitsButton");
        QCOMPARE(dialogs_->questions.size(), 2);
        QCOMPARE(form_->state().data.SpikeCount(code), 0);
        QVERIFY(!spikesFileUnits(readFile(exchangeFile("spikes.tvn"))).contains(code));
        QCOMPARE(form_->loggerLines().mid(logLines + 4),
                 QStringList({"Dismissed 1 unit from " + native(second) + ": " + label +
                              "; spikes.tvn rewritten"}));
#endif
    }

    // After an activity run the tab holds no results of it: Plot says so, and the pages of
    // the last classification stay.
    void activityRunHasNoResults() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        openPlantedSample();
        runPsth();
        click("plotButton");
        form_->action("columnsAction")->trigger(); // colactivity is not installed here
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY(dialogs_->messages[0].startsWith("Error starting Process!"));
        click("plotButton");
        click("displayClustersButton");
        QCOMPARE(dialogs_->informations.size(), 2);
        QVERIFY(dialogs_->informations[0].startsWith("There are no classification results"));
        QCOMPARE(panel()->chartTitle(1), QString("1"));
#endif
    }

    // "Display raster plot" shows the General tab with the unit's row in view.
    void rasterOfOneUnitShowsTheGeneralTab() {
#ifndef UNITCLUST_PATH
        QSKIP("unitclust is not built");
#else
        openPlantedSample();
        runPsth();
        form_->tabs()->setCurrentIndex(1);
        click("plotButton");
        popup("displayRasterPlot3");
        QCOMPARE(form_->tabs()->currentIndex(), 0);
        const int code = panel()->browser().ResultUnits()[2];
        QCOMPARE(form_->chart()->yAxis->range().center(), double(code));
#endif
    }

    // Each tab gets back the width the window had when it was last shown.
    void windowWidthFollowsTheTab() {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_));
        QTabWidget* tabs = form_->tabs();
        tabs->setTabEnabled(1, true);
        const int general = form_->width();
        tabs->setCurrentIndex(1);
        QCOMPARE(form_->width(), general); // first visit: as it is
        form_->resize(general + 200, form_->height());
        tabs->setCurrentIndex(0);
        QCOMPARE(form_->width(), general);
        tabs->setCurrentIndex(1);
        QCOMPARE(form_->width(), general + 200);
        form_->resize(general - 50, form_->height());
        tabs->setCurrentIndex(0);
        QCOMPARE(form_->width(), general);
        tabs->setCurrentIndex(1);
        QCOMPARE(form_->width(), general - 50);
    }
};

QTEST_MAIN(EditPlotModeTest)
#include "EditPlotModeTest.moc"
