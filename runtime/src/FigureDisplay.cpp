#include "qvrt/FigureDisplay.h"

#include "qvrt/Application.h"
#include "qvrt/FigureExport.h"
#include "qvrt/FigureScreen.h"
#include "qvrt/Graphics.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qvrt {

namespace {

// $QUORVEX_CLOSE_FIGURES_AT_WAIT: the wait (counted from 1) at which every figure window is
// closed by itself, the waits before it ending with a key press; 0 when unset or not a
// positive whole number.
int CloseAtWait() {
    const char* text = std::getenv("QUORVEX_CLOSE_FIGURES_AT_WAIT");
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 && value <= 1000000000L ? static_cast<int>(value) : 0;
}

// What one run of a routine has done so far. Outside the display, so that starting a run
// makes no application for a routine that never draws.
struct RunCounts {
    bool savedHeadless = false;
    int waits = 0;  // the pauses with windows
    int frames = 0; // the waits that saved their frames
};
RunCounts run;

} // namespace

void FigureDisplay::beginRun() {
    run = RunCounts{};
}

FigureDisplay& FigureDisplay::shared() {
    static FigureDisplay* display = [] {
        Application::ensure();
        return new FigureDisplay;
    }();
    return *display;
}

FigureScreen& FigureDisplay::screen() {
    Application::ensure();
    if (!screen_) screen_.reset(figureWindowsModule().makeScreen());
    return *screen_;
}

void FigureDisplay::showFigures() {
    screen().showFigures();
}

bool FigureDisplay::pause() {
    if (Application::headless() || !Graphics::shared().hasFigures()) return true;
    return screen().pause(++run.waits, CloseAtWait());
}

void FigureDisplay::saveHeadless() {
    if (!Application::headless() || run.savedHeadless || !Graphics::shared().hasFigures()) return;
    FigureExport::saveAll(std::getenv("QUORVEX_FIGURE_DIR"));
    run.savedHeadless = true;
}

int FigureDisplay::finish() {
    if (!Graphics::shared().hasFigures()) return 0;
    if (Application::headless()) {
        saveHeadless();
        return 0;
    }
    return screen().runUntilClosed();
}

bool waitForKey() {
    if (!Application::headless()) return FigureDisplay::shared().pause();
    // Batch runs may keep every state a key press would have ended, as numbered frames.
    const char* frames = std::getenv("QUORVEX_FIGURE_FRAMES");
    if (!frames || !*frames || !Graphics::shared().hasFigures()) return true;
    const int frame = ++run.frames;
    const std::filesystem::path dir = std::getenv("QUORVEX_FIGURE_DIR");
    std::filesystem::create_directories(dir);
    for (const auto& figure : Graphics::shared().figures())
        FigureExport::savePng(*figure, dir / ("figure-" + std::to_string(figure->number()) +
                                              "-frame-" + std::to_string(frame) + ".png"));
    return true;
}

} // namespace qvrt
