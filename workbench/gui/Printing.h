#pragma once

#include "PrintLayout.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QCustomPlot;
class QPainter;
class QPrinter;
class QWidget;

namespace quorvex {

class UserDialogs;

// Draws into the header or footer area of a page: (painter, page number, area, continue).
// Clearing the continue flag stops the document, which is then abandoned.
using PagePainter = std::function<void(QPainter&, int, const PrintRect&, bool&)>;

struct PrintResult {
    int pages = 0;      // 0 when a painter stopped the document
    QString error;      // why nothing was printed; empty when the document was produced
    QString jobFailure; // the reason alone when the printer or file did not take the pages
    bool ok() const { return error.isEmpty(); }
};

// The sheet as the printer describes it, in its device pixels.
DeviceCaps DeviceCapsOf(const QPrinter& printer);

// Prints lines in font, one list line per row and clipped at the text area, with the margins
// (inches) and line pitch given, the header and footer painters on every page (either may be
// empty). With measureOnly nothing is printed; the page count is still returned.
PrintResult PrintString(QPrinter& printer, const QStringList& lines, const PrintMargins& margins,
                        float linesPerInch, const QFont& font, bool measureOnly,
                        const PagePainter& header, const PagePainter& footer);

// The product name over a grey rule just above the text.
void PrintHeader(QPainter& painter, int page, const PrintRect& area, bool& go);
// A grey rule just below the text with "Page n" at its right end.
void PrintFooter(QPainter& painter, int page, const PrintRect& area, bool& go);

// What a print command did, for its caller to log.
struct PrintOutcome {
    int pages = 0;   // 0 when nothing was printed
    QString pdfFile; // the file written when there was no printer; empty unless it is whole
};

// The print command of every text list: prints lines in the list's own font on the default
// printer, then tells the user "1 page printed" or "%d pages printed". When there is no printer
// the pages go into a PDF file the user chooses, which is replaced only by a whole new document
// ("1 page saved as PDF <file>", "%d pages saved as PDF <file>"); a failed write leaves the old
// file as it was. Failures are shown in the error box.
PrintOutcome PrintList(QWidget* parent, UserDialogs& dialogs, const QStringList& lines,
                       const QFont& font);

// Prints the chart on one page, as large as the text area allows with the figure's footer
// line (recording and date) under it, and the list header and footer; same printer, PDF
// route and messages as PrintList.
PrintOutcome PrintChart(QWidget* parent, UserDialogs& dialogs, QCustomPlot& chart,
                        const QString& figureFooter);

} // namespace quorvex
