#include "qvrt/Application.h"

#include <QApplication>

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
    // Lives until the process ends: figure windows may be open until then.
    new QApplication(storedArgc, storedArgv);
}

bool Application::headless() {
    const char* dir = std::getenv("QUORVEX_FIGURE_DIR");
    return dir && *dir;
}

} // namespace qvrt
