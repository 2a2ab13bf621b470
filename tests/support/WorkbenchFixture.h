#pragma once

// What every workbench window test starts from: the decimal-comma locale its texts are checked
// in, an exchange directory and preferences of its own so that no run touches the user's,
// and input files opened the way a user opens them, through the file dialog.

#include "MainWindow.h"
#include "ScratchPreferences.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WorkbenchPreferences.h"

#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

namespace quorvex::testing {

// As the menu's file dialog does it: the path is the dialog's answer, not an argument.
inline void openPairsFile(ScriptedDialogs& dialogs, MainWindow& form, const QString& path,
                          const char* action = "openPairsTimeElectrodeAction") {
    dialogs.openAnswers.enqueue(path);
    form.action(action)->trigger();
}

class WorkbenchFixture : public QObject {
protected:
    // For initTestCase: the window reads both when it is built. Tests that check texts as the
    // system locale writes them leave the locale alone and call useScratchExchange only.
    void useWorkbenchEnvironment() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        useScratchExchange();
    }
    void useScratchExchange() {
        qputenv("QUORVEX_EXCHANGE_DIR", exchange_.path().toLocal8Bit());
        preferences_.use();
    }
    // Settings, recent recordings and the like as on a first start, for a test that must
    // not see what an earlier one kept.
    void forgetPreferences() {
        QSettings prefs = WorkbenchPreferences();
        prefs.clear();
    }

    QString exchangeFile(const QString& name) const { return exchange_.filePath(name); }
    QString input(const QString& name, const QByteArray& bytes) {
        const QString path = inputs_.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    static QString native(const QString& path) { return QDir::toNativeSeparators(path); }

    QTemporaryDir exchange_;
    QTemporaryDir inputs_;
    ScratchPreferences preferences_;
};

} // namespace quorvex::testing
