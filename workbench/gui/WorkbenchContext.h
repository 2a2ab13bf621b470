#pragma once

#include "WorkbenchState.h"

class QWidget;

namespace quorvex {

class EventLogger;
class ExchangeClaim;
class GeneralSettingsPanel;
class MainChart;
class ProcessList;
class UserDialogs;

// What the main window's panels and command modules share: the one open data set and the
// widgets every command may report to. The main window owns all of it.
struct WorkbenchContext {
    WorkbenchState& state;
    UserDialogs& dialogs;
    QWidget* window;
    GeneralSettingsPanel* settings;
    MainChart* chart;
    EventLogger* eventLog;
    ProcessList* processList;
    ExchangeClaim* exchange; // claimed by every command that writes to the exchange directory
};

} // namespace quorvex
