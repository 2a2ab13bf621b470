#pragma once

#include "qvrt/FigureScreen.h"

#include <memory>

namespace qvrt {

// Brings the figures of the shared root to the screen, or in headless mode to files.
class FigureDisplay {
public:
    static FigureDisplay& shared();

    // Opens a window for every figure that has none and repaints the others.
    void showFigures();
    // Waits for a key press in any figure window (figures are shown first). Returns at once
    // in headless mode or when there is no figure. Returns false when the user closed the
    // last figure window instead of pressing a key. With $QUORVEX_CLOSE_FIGURES_AT_WAIT = n,
    // the waits before the n-th end with a key press and the n-th closes every figure window,
    // as a user would: scripted runs and tests stop a sequence of frames that way.
    bool pause();
    // The end of a program's routine: in headless mode saves every figure and returns; else,
    // when figures exist, shows them and runs the event loop until the last window is closed.
    // Returns the exit status.
    int finish();
    // In headless mode saves every figure now, whole or not at all (RuntimeError naming the
    // file and the reason); finish() then has nothing left to save. Does nothing otherwise.
    void saveHeadless();
    // Starts the count of a program run's waits and frames afresh and lets its end save the
    // figures again. runProgram calls it; a process that runs routines one after another (a
    // test) gets each run's files as a program of its own would.
    static void beginRun();

private:
    FigureDisplay() = default;
    // The windows, from their module, loaded on first use (with the application).
    FigureScreen& screen();

    std::unique_ptr<FigureScreen> screen_;
};

// Waits for a key press in a figure window (see FigureDisplay::pause). In headless mode it
// returns at once; with $QUORVEX_FIGURE_FRAMES also set, it first saves every figure as
// figure-<n>-frame-<k>.png, k counting the waits of the run from 1. Returns false when the
// user closed the figure windows instead of pressing a key: the program should stop there.
bool waitForKey();

} // namespace qvrt
