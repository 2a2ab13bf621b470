// quorvex-batch: one recording, from spike file to classified results, without the window.
// Many recordings are many processes of this, spread by a job runner.

#include "BatchOptions.h"
#include "exchange/ExchangeDirectory.h"
#include "exchange/ProgramLocator.h"
#include "exchange/RoutineTable.h"
#include "RecordingBatch.h"

#include <QCoreApplication>

#include <iostream>

// Parses the command line, then either answers one informational request (usage, the exchange
// directory path, or where each program-kind routine's executable lies) or runs one recording
// batch and returns its status as the exit code. A parse failure prints the reason followed by the
// usage text and exits with kRefused.
int main(int argc, char** argv) {
    using namespace quorvex::batch;
    using quorvex::ProgramLocator;
    // Created first because QCoreApplication::applicationDirPath, used for the locator below,
    // needs an application object.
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
    if (options.printExchangeDir) {
        std::cout << quorvex::ExchangeDirectoryPath().string() << std::endl;
        return kAllFinished;
    }
    const ProgramLocator locator(QCoreApplication::applicationDirPath().toStdString(),
                                 options.programsDir);
    if (options.printPrograms) {
        int status = kAllFinished;
        for (const quorvex::RoutineInfo& routine : quorvex::Routines()) {
            if (routine.kind != quorvex::RoutineKind::Program) continue;
            std::string why;
            const auto path = locator.find(routine.program, &why);
            if (path.empty()) {
                std::cerr << "quorvex-batch: " << why << std::endl;
                // A missing program sets the exit status to kRefused but the loop goes on, so one
                // run reports every program that cannot be found.
                status = kRefused;
                continue;
            }
            std::cout << routine.program << '\t' << path.string() << '\n';
        }
        return status;
    }
    RecordingBatch::InstallSignalForwarding();
    // options is moved here because nothing below reads it again.
    return RecordingBatch(std::move(options), locator, std::cout, std::cerr).run();
}
