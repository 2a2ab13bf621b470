/*
 * Checks that the General Settings fields, the k-means starts, the curve normalisation, the recent
 * recordings of the File menu and the open dialog's start folder survive a restart of the main
 * window. init forgets the preferences and builds a fresh window. restart destroys the window and
 * builds a new one with a new ScriptedDialogs, so anything that comes back must have come through
 * the stored preferences. Dialog answers are queued on the ScriptedDialogs before an action is
 * triggered, and the dialogs' recorded errors, messages and start directories are what the tests
 * inspect.
 */
#include "GeneralSettingsPanel.h"
#include "MainWindow.h"
#include "ScriptedDialogs.h"
#include "WorkbenchFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace quorvex;
using quorvex::testing::ScriptedDialogs;

namespace {

// The twelve texts of a fresh panel in Field order, with decimals written with a comma mark. They
// are expected at start, after Reset to defaults and after the restart that follows it.
const QStringList kDefaults = {"10",   "10",   "10", "10",   "4",    "20",
                               "0,01", "0,00", "0,00", "0", "1000", "2000"};

// Reads fields 0 to FieldCount - 1 in order, so the list lines up index for index with kDefaults
// and with typed[field].
QStringList fieldTexts(const MainWindow& form) {
    QStringList texts;
    for (int i = 0; i < GeneralSettingsPanel::FieldCount; ++i)
        texts << form.settingsPanel()->edit(GeneralSettingsPanel::Field(i))->text();
    return texts;
}

// Captions in menu order, so one comparison checks the numbering, the paths, the layout tags and
// the newest-first order together.
QStringList captions(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* a : actions)
        out << a->text();
    return out;
}

} // namespace

// What the user set up and opened comes back at the next start: the General Settings and
// the recent recordings of the File menu, kept in the preferences.
class SettingsComeBackTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    std::unique_ptr<ScriptedDialogs> dialogs_;
    // Declared after dialogs_, so the window is destroyed before the dialogs it holds a pointer
    // to. restart and cleanup reset it first for the same reason.
    std::unique_ptr<MainWindow> form_;

    // Closing the workbench and starting it again.
    void restart() {
        // The old window goes before the new one is built, so the two never exist at once. The new
        // dialogs start with empty queues and records, so later checks on dialogs_ see only what
        // happened after the restart.
        form_.reset();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        form_ = std::make_unique<MainWindow>(dialogs_.get());
    }

    // The answer must be queued before the trigger, because the action asks the dialogs for a file
    // when it runs. An empty path is taken as a cancelled dialog, as
    // theOpenDialogStartsInTheFolderLastUsed uses it.
    void open(const char* action, const QString& path) {
        dialogs_->openAnswers.enqueue(path);
        form_->action(QString::fromLatin1(action))->trigger();
    }

    // Three spikes of unit 63 (electrode 12.3), time first.
    QString pairs(const QString& name) {
        // Opened time first, this gives SpikeCount(63) == 3, which the list and missing-file tests
        // use to tell which recording is loaded.
        return input(name, "0.3 12.3\n0.5 12.3\n0.8 12.3\n");
    }

private slots:
    void initTestCase() { useWorkbenchEnvironment(); }

    void init() {
        // Preferences are forgotten before the first window of each test, so every test starts
        // from defaults and an empty recent list, whatever an earlier test stored.
        forgetPreferences();
        restart();
    }

    void cleanup() {
        // The window is reset before the dialogs it points to, as in restart.
        form_.reset();
        dialogs_.reset();
    }

    void generalSettingsComeBackUntilReset() {
        QCOMPARE(fieldTexts(*form_), kDefaults);
        GeneralSettingsPanel* panel = form_->settingsPanel();
        // typed starts from the defaults and takes each edited text at its Field index, giving the
        // whole panel as it should read after the restart.
        QStringList typed = kDefaults;
        const std::pair<GeneralSettingsPanel::Field, QString> edits[] = {
            {GeneralSettingsPanel::FiguresX, "5"},
            {GeneralSettingsPanel::StopTime, "0,5"},
            {GeneralSettingsPanel::MaximumLag, "5x"}, // half-typed, as the user left it
            {GeneralSettingsPanel::Identifier2, ""}};
        for (const auto& [field, text] : edits) {
            QLineEdit* edit = panel->edit(field);
            // Select all then Delete empties the field through key events before the new text is
            // typed. The empty text for Identifier2 leaves the field blank, and that blank must
            // come back too.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
            typed[field] = text;
        }
        panel->kMeansStartsBox()->setValue(10);
        panel->curveNormalisationBox()->setCurrentIndex(
            panel->curveNormalisationBox()->findText("z-score"));
        // The histogram dialog's window is put into the panel for one run only.
        panel->setWindowTexts("7", "8", "9");
        QCOMPARE(fieldTexts(*form_).mid(6, 3), QStringList({"7", "8", "9"}));

        restart();
        panel = form_->settingsPanel();
        // Every typed text returns, including the half-typed "5x" and the blank identifier.
        QCOMPARE(fieldTexts(*form_), typed);
        QCOMPARE(panel->kMeansStarts(), 10);
        QCOMPARE(panel->curveNormalisationBox()->currentText(), QString("z-score"));

        // Found by object name. QVERIFY ends the test here if the button is missing, before it is
        // used.
        QPushButton* reset = form_->findChild<QPushButton*>("resetDefaultsButton");
        QVERIFY(reset);
        QCOMPARE(reset->text(), QString("Reset to defaults"));
        QTest::mouseClick(reset, Qt::LeftButton);
        QCOMPARE(fieldTexts(*form_), kDefaults);
        // After a reset the k-means starts read 1 and the normalisation reads "none".
        QCOMPARE(panel->kMeansStarts(), 1);
        QCOMPARE(panel->curveNormalisationBox()->currentText(), QString("none"));

        // The reset values are what the next start reads, so the reset is stored and not only
        // shown.
        restart();
        QCOMPARE(fieldTexts(*form_), kDefaults);
        QCOMPARE(form_->settingsPanel()->kMeansStarts(), 1);
        QCOMPARE(form_->settingsPanel()->curveNormalisationBox()->currentText(), QString("none"));
    }

    // The identifiers come back too, and the next recording is read with them.
    void storedIdentifiersMarkTheStimulusAtTheNextStart() {
        QLineEdit* identifier = form_->settingsPanel()->edit(GeneralSettingsPanel::Identifier1);
        identifier->clear();
        // Identifier1 becomes 777, the code that the file opened after the restart uses for its
        // stimulus record.
        QTest::keyClicks(identifier, "777");
        restart();
        open("openPairsTimeElectrodeAction", input("marks.txt", "0.5 12.3\n1.0 777\n"));
        // One stimulus entry shows that the stored 777 was in force when the file was read. The
        // empty messages show that no dialog was needed.
        QCOMPARE(form_->state().data.StimTable.size(), std::size_t(1));
        QCOMPARE(dialogs_->messages, QStringList());
    }

    void recentRecordingsReopenInTheirLayoutNewestFirst() {
        QVERIFY(form_->recentRecordingActions().isEmpty());
        const QString timeFirst = pairs("time-first.txt");
        // Electrode first, with two spikes on electrode 12.3 and one on 2.1. These are later
        // counted as units 63 and 11.
        const QString electrodeFirst = input("electrode-first.txt", "12.3 0.3\n12.3 0.5\n2.1 0.9\n");
        // Tab-separated columns under a header line. Column 1 holds two spikes, which
        // SpikeCount(1) == 2 checks after it is reopened.
        const QString columns = input("columns.txt", "a\tb\t\n0.1\t0.2\t\n0.3\t\t\n");
        open("openPairsTimeElectrodeAction", timeFirst);
        open("openPairsElectrodeTimeAction", electrodeFirst);
        open("openMulticolumnAction", columns);
        QCOMPARE(dialogs_->errors, QStringList());
        // Newest first. Each caption is an ampersand mnemonic number, the path in native form, two
        // blanks and the layout the file was opened in.
        const QStringList expected = {
            "&1 " + native(columns) + "  (Multicolumn)",
            "&2 " + native(electrodeFirst) + "  (Electrode,Time)",
            "&3 " + native(timeFirst) + "  (Time,Electrode)"};
        QCOMPARE(captions(form_->recentRecordingActions()), expected);
        // In the File menu, between its other commands and Exit.
        const QList<QAction*> file = form_->menu("fileMenu")->actions();
        QCOMPARE(file.last()->objectName(), QString("exitAction"));
        for (QAction* recent : form_->recentRecordingActions())
            QVERIFY(file.indexOf(recent) > file.indexOf(form_->action("printEventLoggerAction")));
        // Ctrl+O opens as the newest was opened.
        QCOMPARE(form_->action("openMulticolumnAction")->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(form_->action("openPairsTimeElectrodeAction")->shortcut(), QKeySequence());

        restart();
        QCOMPARE(captions(form_->recentRecordingActions()), expected);
        // The number of dialogs started so far. An unchanged count after the trigger shows that
        // the entry opened its file without asking.
        const int asked = dialogs_->openDirectories.size();
        form_->recentRecordingActions()[1]->trigger(); // electrode first
        QCOMPARE(dialogs_->openDirectories.size(), asked); // no dialog
        QCOMPARE(dialogs_->errors, QStringList());
        QCOMPARE(dialogs_->questions, QStringList());
        QVERIFY(!form_->state().data.MulticolumnMode);
        QCOMPARE(form_->state().data.SpikeCount(63), 2);
        QCOMPARE(form_->state().data.SpikeCount(11), 1);
        // The reopened entry moves to the top and the others shift down one, keeping their order.
        QCOMPARE(captions(form_->recentRecordingActions()),
                 QStringList({"&1 " + native(electrodeFirst) + "  (Electrode,Time)",
                              "&2 " + native(columns) + "  (Multicolumn)",
                              "&3 " + native(timeFirst) + "  (Time,Electrode)"}));
        QCOMPARE(form_->action("openPairsElectrodeTimeAction")->shortcut(), QKeySequence("Ctrl+O"));

        // Indices follow the current order, which each trigger changes. After this trigger the
        // order is multicolumn, electrode first, time first, so index 2 below is the time-first
        // file.
        form_->recentRecordingActions()[1]->trigger(); // multicolumn
        QVERIFY(form_->state().data.MulticolumnMode);
        QCOMPARE(form_->state().data.SpikeCount(1), 2);
        form_->recentRecordingActions()[2]->trigger(); // time first
        QVERIFY(!form_->state().data.MulticolumnMode);
        QCOMPARE(form_->state().data.SpikeCount(63), 3);
    }

    // Only the newest eight are kept; opening one already there moves it up, not in twice.
    void theNewestEightAreKept() {
        QStringList files;
        // Opens rec1 to rec9. Once the ninth is opened, rec1 (files[0]) no longer fits among the
        // eight.
        for (int i = 1; i <= 9; ++i) {
            files << pairs(QStringLiteral("rec%1.txt").arg(i));
            open("openPairsTimeElectrodeAction", files.last());
        }
        // Reopening rec5 (files[4]) lifts it from fifth place to the top, so the list reads rec5,
        // rec9, rec8, rec7, rec6, rec4, rec3, rec2, which are the indices below.
        open("openPairsTimeElectrodeAction", files[4]);
        QStringList expected;
        for (const int i : {4, 8, 7, 6, 5, 3, 2, 1})
            expected << native(files[i]);
        QStringList shown;
        // The status tip holds the bare native path, without the number and layout that the
        // caption adds.
        for (const QAction* a : form_->recentRecordingActions())
            shown << a->statusTip();
        QCOMPARE(shown, expected);
        QCOMPARE(form_->recentRecordingActions().size(), 8);
        QVERIFY(form_->recentRecordingActions().last()->text().startsWith("&8 "));
    }

    // A recording that is gone is said so through the dialogs and leaves the list; the open
    // data set stays.
    void aMissingRecordingIsReportedAndTakenOff() {
        const QString kept = pairs("kept.txt");
        const QString gone = pairs("gone.txt");
        open("openPairsTimeElectrodeAction", gone);
        open("openPairsTimeElectrodeAction", kept);
        // The file behind the second entry is deleted after it has been listed.
        QVERIFY(QFile::remove(gone));
        const QStringList log = form_->loggerLines();
        // Index 1 is gone.txt, because kept.txt was opened after it.
        form_->recentRecordingActions()[1]->trigger();
        QCOMPARE(dialogs_->errors.size(), 1);
        QVERIFY2(dialogs_->errors[0].contains(native(gone)), qPrintable(dialogs_->errors[0]));
        // The new logger lines are exactly the error texts, in the same order.
        QCOMPARE(form_->loggerLines().mid(log.size()), dialogs_->errors);
        QCOMPARE(captions(form_->recentRecordingActions()),
                 QStringList{"&1 " + native(kept) + "  (Time,Electrode)"});
        // Three spikes of unit 63 are kept.txt's data set, still loaded after the failed open.
        QCOMPARE(form_->state().data.SpikeCount(63), 3);
        restart();
        // The removal is stored, so one entry comes back after the restart.
        QCOMPARE(form_->recentRecordingActions().size(), 1);
    }

    // The open dialog starts where a recording was last opened from, also after a restart.
    void theOpenDialogStartsInTheFolderLastUsed() {
        QDir(inputs_.path()).mkpath("first");
        QDir(inputs_.path()).mkpath("second");
        const QString first = pairs("first/a.txt");
        const QString second = pairs("second/b.txt");
        open("openPairsTimeElectrodeAction", first);
        open("openMulticolumnAction", QString()); // cancelled
        open("openPairsTimeElectrodeAction", second);
        // The first dialog has no folder to start in, since preferences were forgotten. A
        // cancelled open leaves the folder as it was, so the third dialog also starts in first.
        QCOMPARE(dialogs_->openDirectories,
                 QStringList({QString(), inputs_.filePath("first"), inputs_.filePath("first")}));
        restart();
        open("openPairsTimeElectrodeAction", QString());
        // The new dialogs record only this one open, and it starts where second/b.txt came from.
        QCOMPARE(dialogs_->openDirectories, QStringList{inputs_.filePath("second")});
        // A recording opened from the list counts as well.
        form_->recentRecordingActions()[1]->trigger();
        open("openPairsTimeElectrodeAction", QString());
        QCOMPARE(dialogs_->openDirectories.last(), inputs_.filePath("first"));
    }
};

QTEST_MAIN(SettingsComeBackTest)
#include "SettingsComeBackTest.moc"
