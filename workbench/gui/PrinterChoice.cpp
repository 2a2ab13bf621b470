/*
 * Chooses the printer for one print command: the source set through SetDefaultPrinterSource, or
 * else the system default. When neither yields a printer, the user is told so and asked for a PDF
 * file.
 */
#include "PrinterChoice.h"

#include "UserDialogs.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace quorvex {

namespace {

PrinterSource& printerSource() {
    // A function-local static lives for the whole program and starts empty, which means the system
    // default.
    static PrinterSource source;
    return source;
}

} // namespace

std::unique_ptr<QPrinter> SystemDefaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void SetDefaultPrinterSource(PrinterSource source) {
    printerSource() = std::move(source);
}

std::unique_ptr<QPrinter> PdfPrinter(const QString& path, int resolution) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(resolution);
    // Letter paper is used only where the system measures in US units, A4 everywhere else.
    const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    printer->setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    return printer;
}

ChosenPrinter ChoosePrinter(QWidget* parent, UserDialogs& dialogs) {
    const PrinterSource& source = printerSource();
    // An empty source falls back to the system default printer.
    if (std::unique_ptr<QPrinter> printer = source ? source() : SystemDefaultPrinter())
        return {std::move(printer), {}};
    // Most desktops have no printer at all; a PDF of the same pages is what such a user can
    // print or send elsewhere.
    dialogs.error(parent, QString::fromLatin1(kNoDefaultPrinter));
    QString path = dialogs.saveFileName(parent, QStringLiteral("Save the pages as PDF"));
    if (path.isEmpty()) return {};
    // "report" becomes "report.pdf", while "Report.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    return {PdfPrinter(path), path};
}

} // namespace quorvex
