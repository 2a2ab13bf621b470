#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quorvex {

// What a first start puts into the exchange directory, and where it comes from: an
// installation (the programs directory and share/quorvex found from the executable's own
// directory) or, run from the build tree, the programs built with it and the source tree's
// data/help and data/samples.
struct ExchangeSources {
    QString origin;                                  // for the event logger
    std::vector<std::pair<QString, QString>> programs; // name, path; routine table order
    QStringList missingPrograms;                      // names of those not found
    QString helpDirectory;                            // empty when none was found
    QString samplesDirectory;                         // empty when none was found
    // The figure windows' module of an installation, copied beside the programs so that the
    // copies find it there (a build tree's programs find it where it was built).
    QString figureWindows;                            // empty when none was found
};

// The sources for an executable in executableDirectory.
ExchangeSources FindExchangeSources(const QString& executableDirectory);

struct ExchangeSetupOutcome {
    bool setUp = false;     // false: the directory already held files and was left alone
    QStringList logLines;   // what was set up, or the error, for the event logger
    bool failed = false;
};

// Sets up the exchange directory (ExchangeDirectory()) as scripts/setup-exchange.sh does, when
// it is missing or empty: Classes/, "help files/" with the help texts, samples/ with the
// sample recordings and the analysis programs as <dir>/<name>. A directory that holds
// anything is the user's and is left as it is: nothing in it is replaced or added to.
// A copy that fails ends the setup with a line naming the file and the reason; what was
// copied before stays.
ExchangeSetupOutcome SetUpExchangeDirectory(const ExchangeSources& sources);

} // namespace quorvex
