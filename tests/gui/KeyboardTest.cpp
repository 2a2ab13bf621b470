#include "GeneralSettingsPanel.h"
#include "MainChart.h"
#include "MainWindow.h"
#include "PrinterChoice.h"
#include "ScriptedDialogs.h"
#include "WorkbenchFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace quorvex;
using quorvex::testing::ScriptedDialogs;

namespace {

struct MenuKey {
    const char* menu;
    const char* caption; // as it always read, without its mnemonic
    Qt::Key key;
};
const MenuKey kMenus[] = {
    {"fileMenu", "File", Qt::Key_F},
    {"visualizationMenu", "Visualization", Qt::Key_V},
    {"classificationMenu", "Classification", Qt::Key_C},
    {"conditionedSpikesMenu", "Conditioned Spikes", Qt::Key_S},
    {"helpMenu", "Help", Qt::Key_H},
};

} // namespace

// The keys a user brings from other programs, pressed as a user presses them: on the
// window, reaching whatever has the focus.
class KeyboardTest : public quorvex::testing::WorkbenchFixture {
    Q_OBJECT

    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<MainWindow> form_;

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form_->windowHandle(), key, modifiers);
    }

    void openRecording() {
        openPairsFile(*dialogs_, *form_,
                      input("pairs.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n1.25 2000\n3.0 2.1\n"));
        QCOMPARE(dialogs_->total(), 0);
    }

    // A menu the keyboard opened has keyboard and mouse; Escape gives them back.
    static void closeMenu(QMenu* menu) {
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }

    QLineEdit* settingsField() const {
        return form_->settingsPanel()->edit(GeneralSettingsPanel::StopTime);
    }
    static bool focus(QWidget* widget) {
        widget->setFocus();
        return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; });
    }

private slots:
    void initTestCase() {
        useWorkbenchEnvironment();
        // Ctrl+P must never reach a real printer.
        SetDefaultPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    }

    void init() {
        forgetPreferences();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        form_ = std::make_unique<MainWindow>(dialogs_.get());
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() {
        form_.reset();
        dialogs_.reset();
    }

    // Alt and its letter open exactly that menu, even with a settings field focused, and the
    // letter is not typed into the field; the captions read as they always did.
    void altAndTheMnemonicOpenTheMenuAndTypeNothing() {
        openRecording();
        QLineEdit* edit = settingsField();
        QVERIFY(focus(edit));
        const QString before = edit->text();
        for (const MenuKey& m : kMenus) {
            QMenu* menu = form_->menu(QString::fromLatin1(m.menu));
            QVERIFY2(menu, m.menu);
            QCOMPARE(QString(menu->title()).remove(QLatin1Char('&')), QString::fromLatin1(m.caption));
            std::vector<std::unique_ptr<QSignalSpy>> shown;
            for (const MenuKey& other : kMenus)
                shown.push_back(std::make_unique<QSignalSpy>(
                    form_->menu(QString::fromLatin1(other.menu)), &QMenu::aboutToShow));
            press(m.key, Qt::AltModifier);
            QTRY_VERIFY2(menu->isVisible(), m.caption);
            for (std::size_t i = 0; i < std::size(kMenus); ++i)
                QCOMPARE(shown[i]->count(), kMenus[i].menu == m.menu ? 1 : 0);
            closeMenu(menu);
            QCOMPARE(edit->text(), before);
        }
        // The same key without Alt does reach the field: the check above could fail.
        QVERIFY(focus(edit));
        edit->end(false);
        press(Qt::Key_5);
        QCOMPARE(edit->text(), before + "5");
    }

    // Before a recording is open most menus are disabled; their letters still type nothing.
    void theLetterOfADisabledMenuTypesNothingEither() {
        QVERIFY(!form_->menu("classificationMenu")->isEnabled());
        QLineEdit* edit = settingsField();
        QVERIFY(focus(edit));
        const QString before = edit->text();
        for (const Qt::Key key : {Qt::Key_C, Qt::Key_V, Qt::Key_S}) {
            press(key, Qt::AltModifier);
            QTest::qWait(50);
            if (QWidget* popup = QApplication::activePopupWidget()) closeMenu(qobject_cast<QMenu*>(popup));
            QCOMPARE(edit->text(), before);
        }
        QVERIFY(!form_->menu("classificationMenu")->isVisible());
        // Alt with the letter of an enabled menu opens it.
        press(Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(form_->menu("fileMenu")->isVisible());
        closeMenu(form_->menu("fileMenu"));
    }

    void theUsualShortcutsDoTheirCommands() {
        // Ctrl+O asks for a file and opens it.
        dialogs_->openAnswers.enqueue(input("keys.txt", "0.5 12.3\n0.75 12.3\n1.0 1000\n"));
        press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(dialogs_->openDirectories.size(), 1);
        QVERIFY(form_->state().RecordingOpen);

        // Ctrl+S writes the exchange files.
        QFile::remove(exchangeFile("stim.tvn"));
        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(exchangeFile("stim.tvn")));
        QVERIFY(form_->loggerLines().contains("Saving spikes matrix at " +
                                              native(exchangeFile("spikes.tvn"))));

        // Ctrl+P prints the graph: without a printer it says so and offers a PDF file.
        press(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(dialogs_->errors, QStringList{kNoDefaultPrinter});

        // Home: the whole recording again after zooming in, wherever the focus is but in a
        // settings field, where Home keeps moving the cursor.
        MainChart* chart = form_->chart();
        const QCPRange fullX = chart->xAxis->range(), fullY = chart->yAxis->range();
        chart->xAxis->setRange(0.6, 0.7);
        chart->yAxis->setRange(60, 62);
        QLineEdit* edit = settingsField();
        QVERIFY(focus(edit));
        edit->end(false);
        QVERIFY(edit->cursorPosition() > 0);
        press(Qt::Key_Home);
        QCOMPARE(edit->cursorPosition(), 0);
        QCOMPARE(chart->xAxis->range().lower, 0.6);
        QVERIFY(focus(chart));
        press(Qt::Key_Home);
        QCOMPARE(chart->xAxis->range(), fullX);
        QCOMPARE(chart->yAxis->range(), fullY);

        // Ctrl+Q ends the workbench.
        press(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!form_->isVisible());
    }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
