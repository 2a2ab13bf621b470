#include "qvrt/Application.h"

#include "qvrt/FigureScreen.h"

#include <QGuiApplication>

#include <cstdlib>

namespace qvrt {

namespace {

int storedArgc = 1;
char programName[] = "quorvex-analysis";
char* fallbackArgv[] = {programName, nullptr};
char** storedArgv = fallbackArgv;

void chooseOffscreenWhenHeadless() {
    if (Application::headless() && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

void Application::setArguments(int argc, char** argv) {
    if (argc > 0 && argv) {
        storedArgc = argc;
        storedArgv = argv;
    }
    chooseOffscreenWhenHeadless();
}

void Application::ensure() {
    if (QCoreApplication::instance()) return;
    chooseOffscreenWhenHeadless();
    // Lives until the process ends: figure windows may be open until then. A headless run
    // draws only pictures and files, for which Qt's GUI module is enough; windows need the
    // application with widgets, from the windows' module.
    if (headless()) {
        new QGuiApplication(storedArgc, storedArgv);
        return;
    }
    figureWindowsModule().makeApplication(storedArgc, storedArgv);
}

bool Application::headless() {
    const char* dir = std::getenv("QUORVEX_FIGURE_DIR");
    return dir && *dir;
}

} // namespace qvrt
