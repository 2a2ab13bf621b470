#pragma once

#include "exchange/ExchangeLock.h"

#include <QString>

class QWidget;

namespace quorvex {

class EventLogger;
class UserDialogs;

// This workbench's hold on the exchange directory. Every command that writes there (opening
// a recording, saving, an analysis, dismissing units) claims it first; while another run
// holds it, the command is refused with a box that names the holder, and the next command
// tries again.
class ExchangeClaim {
public:
    ExchangeClaim(UserDialogs& dialogs, QWidget* window);

    // True when this workbench holds the directory (or it cannot be locked at all, where the
    // workbench goes on as it always did); false, having told the user, while another run
    // holds it, and why then names the holder.
    bool claim(QString* why = nullptr);
    // The first claim, at start: a busy directory is said in the event logger at once and in
    // a box as soon as the window is shown.
    void claimAtStart(EventLogger* log);
    bool held() const { return lock_.held(); }

private:
    bool tryLock();

    UserDialogs& dialogs_;
    QWidget* window_;
    ExchangeLock lock_;
};

} // namespace quorvex
