#include "ExchangeClaim.h"

#include "EventLogger.h"
#include "ExchangePaths.h"
#include "UserDialogs.h"

namespace quorvex {

ExchangeClaim::ExchangeClaim(UserDialogs& dialogs, QWidget* window)
    : dialogs_(dialogs), window_(window) {}

bool ExchangeClaim::tryLock() {
    if (lock_.held()) return true;
    lock_ = ExchangeLock::Acquire(ExchangeDirectory().toStdString(), "quorvex");
    return lock_.state() != ExchangeLock::State::Busy;
}

bool ExchangeClaim::claim() {
    if (tryLock()) return true;
    dialogs_.message(window_, QString::fromStdString(lock_.describe()));
    return false;
}

void ExchangeClaim::claimAtStart(EventLogger* log) {
    if (tryLock()) return;
    const QString text = QString::fromStdString(lock_.describe());
    if (log) log->appendLine(text);
    dialogs_.message(window_, text);
}

} // namespace quorvex
