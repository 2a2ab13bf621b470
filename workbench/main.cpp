#include "ExchangeSetup.h"
#include "MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvex"));
    // Before the window claims the exchange directory (its lock file would make a fresh
    // directory look used) and looks for the samples and help texts there.
    const quorvex::ExchangeSetupOutcome setup = quorvex::SetUpExchangeDirectory(
        quorvex::FindExchangeSources(QCoreApplication::applicationDirPath()));
    quorvex::MainWindow window;
    for (const QString& line : setup.logLines) window.Log(line);
    window.show();
    return app.exec();
}
