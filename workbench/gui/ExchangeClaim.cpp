#include "ExchangeClaim.h"

#include "EventLogger.h"
#include "ExchangePaths.h"
#include "UserDialogs.h"

#include <QTimer>

namespace quorvex {

ExchangeClaim::ExchangeClaim(UserDialogs& dialogs, QWidget* window)
    : dialogs_(dialogs), window_(window) {}

bool ExchangeClaim::tryLock() {
    if (lock_.held()) return true;
    lock_ = ExchangeLock::Acquire(ExchangeDirectory().toStdString(), "quorvex");
    return lock_.state() != ExchangeLock::State::Busy;
}

bool ExchangeClaim::claim(QString* why) {
    if (tryLock()) return true;
    const QString text = QString::fromStdString(lock_.describe());
    dialogs_.message(window_, text);
    if (why) *why = text;
    return false;
}

void ExchangeClaim::claimAtStart(EventLogger* log) {
    if (tryLock()) return;
    const QString text = QString::fromStdString(lock_.describe());
    if (log) log->appendLine(text);
    // Over the window, once it is on screen: a box before it would be all the user sees.
    QTimer::singleShot(0, window_, [this, text] { dialogs_.message(window_, text); });
}

} // namespace quorvex
