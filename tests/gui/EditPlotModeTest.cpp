#include "GeneralSettingsPanel.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "ProcessList.h"
#include "ResultsBrowserPanel.h"
#include "ScriptedDialogs.h"
#include "WorkbenchFixture.h"
#include "TestFiles.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace quorvex;
using quorvex::testing::ScriptedDialogs;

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

    void openPlantedSample() {
        openPairsFile(*dialogs_, *form_,
                      QUORVEX_SOURCE_DIR "/data/samples/planted_responses_pairs.txt");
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
        click("dismissUnitsButton");
        const QStringList dismissed = form_->processListLines().mid(
            form_->processListLines().lastIndexOf("Dismissed units") + 1, 2);
        QCOMPARE(dismissed, QStringList({"1,1", "2,1"}));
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
