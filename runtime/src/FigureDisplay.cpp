#include "qvrt/FigureDisplay.h"

#include "qvrt/Application.h"
#include "qvrt/FigureExport.h"
#include "qvrt/FigureWindow.h"
#include "qvrt/Graphics.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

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

void FigureDisplay::forget(int figureNumber) {
    windows_.erase(figureNumber);
    Graphics::shared().close(figureNumber);
}

void FigureDisplay::showFigures() {
    Application::ensure();
    Graphics& root = Graphics::shared();
    // Windows whose figure has gone (closed by the routine) go too.
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (!it->second || !root.find(it->first)) {
            if (it->second) it->second->deleteLater();
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& figure : root.figures()) {
        auto& window = windows_[figure->number()];
        if (!window) {
            window = new FigureWindow(figure->number());
            connect(window, &FigureWindow::closed, this, &FigureDisplay::forget);
            window->show();
        }
        window->refresh();
    }
}

bool FigureDisplay::pause() {
    if (Application::headless() || !Graphics::shared().hasFigures()) return true;
    showFigures();
    QEventLoop loop;
    bool keyPressed = false;
    const int waits = ++run.waits;
    if (const int closeAt = CloseAtWait(); closeAt > 0 && waits <= closeAt) {
        // What a user does, for runs no one sits at: a key press at every wait before the
        // chosen one, then the windows' Close. The same events reach the same windows, so
        // each wait ends the way it ends for the user.
        const bool close = waits == closeAt;
        QTimer::singleShot(0, &loop, [this, close] {
            std::vector<QPointer<FigureWindow>> open;
            for (const auto& [number, window] : windows_)
                if (window) open.push_back(window);
            if (open.empty()) return;
            if (!close) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                                QStringLiteral(" "));
                QCoreApplication::sendEvent(open.front()->centralWidget(), &press);
                return;
            }
            for (const QPointer<FigureWindow>& window : open)
                if (window) window->close();
        });
    }
    for (const auto& [number, window] : windows_) {
        if (!window) continue;
        window->setWaiting(true);
        connect(window, &FigureWindow::keyPressed, &loop, [&] {
            keyPressed = true;
            loop.quit();
        });
        // Closing the last window would otherwise leave the pause waiting for nothing.
        // forget() has already dropped the closed window when this runs.
        connect(window, &FigureWindow::closed, &loop, [&] {
            for (const auto& [other, open] : windows_)
                if (open) return;
            loop.quit();
        });
    }
    loop.exec();
    for (const auto& [number, window] : windows_)
        if (window) window->setWaiting(false);
    return keyPressed;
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
    showFigures();
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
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
