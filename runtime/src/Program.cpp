#include "qvrt/Program.h"

#include "exchange/LargeBlock.h"

#include "qvrt/Application.h"
#include "qvrt/ExchangeDirectory.h"
#include "qvrt/FigureDisplay.h"
#include "qvrt/FigureExport.h"
#include "qvrt/Graphics.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qvrt {

namespace {

// A program reads a recording, frees it, and then paints pictures of about the same size. Memory
// handed back to the system and asked for again comes back as fresh pages that the system
// clears first, and on a virtual machine that clearing cost more than the painting. The
// programs live for seconds, so they keep what they free for their own next use: the heap is
// not trimmed, and large allocations, the blocks of the numbers read ahead and of the pictures
// among them, come from the heap.
void keepFreedMemory() {
    quorvex::LargeBlock::fromHeap();
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

void reportError(const char* name, const char* message) {
    std::cout << std::flush;
    std::cerr << name << ": error: " << message << '\n' << std::flush;
}

} // namespace

int finishWithCompletionMark(const std::filesystem::path& paramFile) {
    FigureDisplay::shared().saveHeadless();
    return writeCompletionMark(paramFile);
}

int runProgram(const char* name, int argc, char** argv, const std::function<void()>& routine) {
    keepFreedMemory();
#if defined(SIGXFSZ)
    // A file size limit reached while a file is written ends the program by default, in the
    // middle of the write and leaving the partial file beside its name. Ignored, it is an
    // error like a full disk: reported with the file's name, the partial file removed.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    Application::setArguments(argc, argv);
    FigureDisplay::beginRun();
    try {
        routine();
    } catch (const std::exception& error) {
        reportError(name, error.what());
        // What was drawn up to the error helps to find it in a batch run.
        if (Application::headless() && Graphics::shared().hasFigures()) {
            try {
                FigureExport::saveAll(std::getenv("QUORVEX_FIGURE_DIR"));
            } catch (const std::exception&) {
            }
        }
        return 1;
    } catch (...) {
        reportError(name, "unknown failure");
        return 1;
    }
    try {
        if (!Graphics::shared().hasFigures()) return 0;
        return FigureDisplay::shared().finish();
    } catch (const std::exception& error) {
        reportError(name, error.what());
        return 1;
    }
}

} // namespace qvrt
