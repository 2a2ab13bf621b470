#pragma once

class QCoreApplication;

namespace qvrt {

// The figure windows. They need Qt Widgets, which take a program some 13 ms to load; so they
// live in a module of their own (libquorvex_figure_windows), loaded only when a program
// shows its figures on the screen. A headless run never loads it, nor Widgets.
class FigureScreen {
public:
    virtual ~FigureScreen() = default;
    // Opens a window for every figure of the shared root that has none, repaints the others,
    // and closes those whose figure has gone.
    virtual void showFigures() = 0;
    // Shows the figures and waits for a key in one of their windows (true) or for the last
    // window to be closed (false). wait counts the run's waits from 1; closeAt > 0 ends the
    // waits before it with a key press and closes every window at it, as a user would.
    virtual bool pause(int wait, int closeAt) = 0;
    // Shows the figures and runs the event loop until the last window is closed; the exit
    // status.
    virtual int runUntilClosed() = 0;
};

// What the module gives: the application (with widgets) and the screen.
struct FigureWindowsModule {
    QCoreApplication* (*makeApplication)(int& argc, char** argv);
    FigureScreen* (*makeScreen)();
};

// The module, loaded on the first call: beside the program, else where the build or the
// installation put it. RuntimeError, naming it and the reason, when it cannot be loaded.
const FigureWindowsModule& figureWindowsModule();

} // namespace qvrt

// The module's one entry point.
extern "C" const qvrt::FigureWindowsModule* quorvex_figure_windows();
