// quorvex-batch: one recording, from spike file to classified results, without the window.
// Many recordings are many processes of this, spread by a job runner.

#include "BatchOptions.h"
#include "exchange/ProgramLocator.h"
#include "RecordingBatch.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    using namespace quorvex::batch;
    using quorvex::ProgramLocator;
    QCoreApplication app(argc, argv);
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(argc, argv, &options, &error)) {
        std::cerr << "quorvex-batch: " << error << "\n" << BatchUsage();
        return kRefused;
    }
    if (options.help) {
        std::cout << BatchUsage();
        return kAllFinished;
    }
    const ProgramLocator locator(QCoreApplication::applicationDirPath().toStdString(),
                                 options.programsDir);
    RecordingBatch::InstallSignalForwarding();
    return RecordingBatch(std::move(options), locator, std::cout, std::cerr).run();
}
