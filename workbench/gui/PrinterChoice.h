#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace quorvex {

class UserDialogs;

// The printer a print command uses: the default printer, or null when there is none.
using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;

// The system's default printer, set up to print at its own resolution without asking.
std::unique_ptr<QPrinter> SystemDefaultPrinter();

// Replaces where print commands look for the default printer (SystemDefaultPrinter unless
// set); tests use it so that no test ever reaches a real printer. An empty source restores
// the system's.
void SetDefaultPrinterSource(PrinterSource source);

// A printer that writes a PDF file at the given resolution, on A4 (Letter in the US), with no
// unprintable margin.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path, int resolution = 600);

inline constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";

struct ChosenPrinter {
    std::unique_ptr<QPrinter> printer; // null when the user declined
    QString pdfFile;                   // the file the user chose; empty for the default printer
};

// The printer for one print command. With no default printer the user is told so and then
// offered to save the same pages as a PDF file.
ChosenPrinter ChoosePrinter(QWidget* parent, UserDialogs& dialogs);

} // namespace quorvex
