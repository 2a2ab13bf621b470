#include "Printing.h"

#include "PrinterChoice.h"
#include "UserDialogs.h"
#include "exchange/AtomicFileWrite.h"

#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace quorvex {

namespace {

const QColor kGrey(128, 128, 128);

// Widget fonts may be sized in screen pixels, which would come out a few hundredths of an
// inch high on a 600 dpi printer; points keep the size the user sees.
QFont PrintableFont(const QFont& font) {
    if (font.pointSizeF() > 0) return font;
    QFont f = font;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(font.pixelSize() * 72.0 / dpi);
    return f;
}

QFont MarkFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    return f;
}

QPen MarkPen(int width) {
    QPen pen(kGrey);
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

int ResolutionY(const QPainter& painter) {
    return painter.device()->logicalDpiY();
}

// Text is placed by the top left of its cell, as page layouts measure it.
void DrawTextAt(QPainter& painter, int x, int top, const QString& text) {
    painter.drawText(QPoint(x, top + painter.fontMetrics().ascent()), text);
}

QString PdfError(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write the PDF file %1: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

// The printer or PDF file refused the pages, for the reason given.
PrintResult JobFailed(const QPrinter& printer, const QString& reason) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return {0, PdfError(printer.outputFileName(), reason), reason};
    return {
        0,
        QStringLiteral("The printer %1 did not accept the print job.").arg(printer.printerName()),
        reason};
}

// The last page reaches the printer or file only as the painter ends, so its failure there
// fails the whole job.
PrintResult EndJob(QPainter& painter, QPrinter& printer, int pages) {
    if (!painter.end())
        return JobFailed(printer, QStringLiteral("the pages could not be finished"));
    return {pages, {}, {}};
}

// The PDF writer reports no failed write, and closes its file without a word: a full disk
// leaves a file that is cut short or empty. Only a file that ends with the trailer, which the
// writer puts last, and is on the disk may replace the user's file. The reason why not, or
// empty.
QString CheckPdfOnDisk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    const qint64 size = file.size();
    if (size == 0) return QStringLiteral("nothing could be written, the disk may be full");
    const bool header = file.read(5) == "%PDF-";
    const bool trailer =
        file.seek(std::max<qint64>(0, size - 64)) && file.read(64).trimmed().endsWith("%%EOF");
    if (!header || !trailer)
        return QStringLiteral("the file was cut short while writing, the disk may be full");
    // Renamed before its bytes reach the disk, a crash could still leave an empty file.
    if (::fsync(file.handle()) != 0) return qt_error_string(errno);
    return {};
}

// A new file beside the user's PDF that the pages go to first; removed unless it has replaced
// the user's file, so that a failure leaves nothing behind.
class PdfBeside {
public:
    explicit PdfBeside(const QString& target) : target_(target) {}
    ~PdfBeside() {
        if (!temporary_.empty()) std::remove(temporary_.c_str());
    }
    PdfBeside(const PdfBeside&) = delete;
    PdfBeside& operator=(const PdfBeside&) = delete;

    // The new file's name, or empty with the reason in *reason.
    QString create(QString* reason) {
        int err = 0;
        std::FILE* f =
            CreateFileBeside(QFile::encodeName(target_).toStdString(), &temporary_, &err);
        if (!f) {
            temporary_.clear();
            *reason = qt_error_string(err);
            return {};
        }
        std::fclose(f);
        return QFile::decodeName(temporary_.c_str());
    }

    // Puts the new file in the user's file's place in one step: a reader sees the old
    // document or the new one, never a mix.
    bool replaceTarget(QString* reason) {
        *reason = CheckPdfOnDisk(QFile::decodeName(temporary_.c_str()));
        if (!reason->isEmpty()) return false;
        std::error_code ec;
        std::filesystem::rename(temporary_, QFile::encodeName(target_).toStdString(), ec);
        if (ec) {
            *reason = qt_error_string(ec.value());
            return false;
        }
        temporary_.clear();
        return true;
    }

private:
    QString target_;
    std::string temporary_;
};

// "1 page", "2 pages": the box reads as a sentence whatever the count.
QString PageCount(int pages) {
    return pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
}

QString PdfSavedMessage(int pages, const QString& path) {
    return PageCount(pages) + QStringLiteral(" saved as PDF ") + QDir::toNativeSeparators(path);
}

// Runs the printer part of a print command and tells the user how it went.
template <typename Print>
PrintOutcome RunPrintCommand(QWidget* parent, UserDialogs& dialogs, Print print) {
    ChosenPrinter chosen = ChoosePrinter(parent, dialogs);
    if (!chosen.printer) return {};
    QPrinter& printer = *chosen.printer;
    if (chosen.pdfFile.isEmpty()) {
        const PrintResult result = print(printer);
        if (!result.ok()) {
            dialogs.error(parent, result.error);
            return {};
        }
        dialogs.message(parent, PageCount(result.pages) + QStringLiteral(" printed"));
        return {result.pages, {}};
    }

    const QString& target = chosen.pdfFile;
    PdfBeside pdf(target);
    QString reason;
    const QString temporary = pdf.create(&reason);
    if (temporary.isEmpty()) {
        dialogs.error(parent, PdfError(target, reason));
        return {};
    }
    printer.setOutputFileName(temporary);
    const PrintResult result = print(printer);
    if (!result.ok()) {
        dialogs.error(parent, result.jobFailure.isEmpty() ? result.error
                                                          : PdfError(target, result.jobFailure));
        return {};
    }
    // A painter that stopped the document leaves no document to keep.
    if (result.pages == 0) return {};
    if (!pdf.replaceTarget(&reason)) {
        dialogs.error(parent, PdfError(target, reason));
        return {};
    }
    dialogs.message(parent, PdfSavedMessage(result.pages, target));
    return {result.pages, target};
}

} // namespace

DeviceCaps DeviceCapsOf(const QPrinter& printer) {
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    DeviceCaps caps;
    caps.resolutionX = printer.logicalDpiX();
    caps.resolutionY = printer.logicalDpiY();
    caps.physicalWidth = qRound(paper.width());
    caps.physicalHeight = qRound(paper.height());
    caps.offsetX = qRound(page.left() - paper.left());
    caps.offsetY = qRound(page.top() - paper.top());
    caps.printableWidth = qRound(page.width());
    caps.printableHeight = qRound(page.height());
    return caps;
}

PrintResult PrintString(QPrinter& printer, const QStringList& lines, const PrintMargins& margins,
                        float linesPerInch, const QFont& font, bool measureOnly,
                        const PagePainter& header, const PagePainter& footer) {
    std::string error;
    const std::optional<PageGeometry> geometry =
        ComputePageGeometry(DeviceCapsOf(printer), margins, linesPerInch, &error);
    if (!geometry) return {0, QString::fromStdString(error), {}};
    const QFont listFont = PrintableFont(font);
    const int textHeight = QFontMetrics(listFont, &printer).height();
    const auto pages = PaginateLines(int(lines.size()), *geometry, textHeight, &error);
    if (!pages) return {0, QString::fromStdString(error), {}};
    if (measureOnly) return {int(pages->size()), {}, {}};

    QPainter painter;
    if (!painter.begin(&printer))
        return JobFailed(printer, QStringLiteral("the file cannot be opened for writing"));
    const PageGeometry& g = *geometry;
    const QRect textArea(g.text.left, g.text.top, g.text.width(), g.text.height());
    bool go = true;
    int pageNumber = 1;
    for (std::size_t p = 0; p < pages->size() && go; ++p) {
        if (p > 0) {
            if (!printer.newPage()) {
                printer.abort();
                painter.end();
                return JobFailed(printer, QStringLiteral("a new page could not be started"));
            }
            ++pageNumber;
        }
        if (header) header(painter, pageNumber, g.header, go);
        if (!go) break;
        painter.setFont(listFont);
        painter.setPen(Qt::black);
        // A line longer than the text area is cut at its right edge, never wrapped.
        painter.setClipRect(textArea);
        const ListPage& page = (*pages)[p];
        for (int i = 0; i < page.lineCount; ++i)
            DrawTextAt(painter, g.text.left, g.text.top + i * g.lineHeight,
                       lines[page.firstLine + i]);
        painter.setClipping(false);
        if (footer) footer(painter, pageNumber, g.footer, go);
    }
    if (!go) {
        printer.abort();
        painter.end();
        return {0, {}, {}};
    }
    return EndJob(painter, printer, pageNumber);
}

void PrintHeader(QPainter& painter, int, const PrintRect& area, bool&) {
    painter.save();
    painter.setFont(MarkFont());
    const HeaderMarks m =
        HeaderMarksFor(area, ResolutionY(painter), painter.fontMetrics().height());
    painter.setPen(MarkPen(m.penWidth));
    painter.drawLine(m.ruleLeft, m.ruleY, m.ruleRight, m.ruleY);
    DrawTextAt(painter, m.textX, m.textY, QStringLiteral("Quorvex v2.0"));
    painter.restore();
}

void PrintFooter(QPainter& painter, int page, const PrintRect& area, bool&) {
    painter.save();
    painter.setFont(MarkFont());
    const QString text = QStringLiteral("Page %1").arg(page);
    const FooterMarks m =
        FooterMarksFor(area, ResolutionY(painter), painter.fontMetrics().horizontalAdvance(text));
    painter.setPen(MarkPen(m.penWidth));
    painter.drawLine(m.ruleLeft, m.ruleY, m.ruleRight, m.ruleY);
    DrawTextAt(painter, m.textX, m.textY, text);
    painter.restore();
}

PrintOutcome PrintList(QWidget* parent, UserDialogs& dialogs, const QStringList& lines,
                       const QFont& font) {
    return RunPrintCommand(parent, dialogs, [&](QPrinter& printer) {
        return PrintString(printer, lines, kListMargins, kListLinesPerInch, font, false,
                           PrintHeader, PrintFooter);
    });
}

PrintOutcome PrintChart(QWidget* parent, UserDialogs& dialogs, QCustomPlot& chart,
                        const QString& figureFooter) {
    return RunPrintCommand(parent, dialogs, [&](QPrinter& printer) -> PrintResult {
        std::string error;
        const std::optional<PageGeometry> g =
            ComputePageGeometry(DeviceCapsOf(printer), kListMargins, kListLinesPerInch, &error);
        if (!g) return {0, QString::fromStdString(error), {}};
        QPainter painter;
        if (!painter.begin(&printer))
            return JobFailed(printer, QStringLiteral("the file cannot be opened for writing"));
        bool go = true;
        PrintHeader(painter, 1, g->header, go);
        // The chart keeps the proportions it has on screen and fills the text area's width
        // or height, whichever comes first. It is drawn as a picture at up to four times its
        // screen size: drawn straight onto the printer its point-sized fonts would grow with
        // the printer's resolution a second time.
        const int width = std::max(chart.width(), 1);
        const int height = std::max(chart.height(), 1);
        painter.setFont(MarkFont());
        const int footerLine = painter.fontMetrics().height();
        // The footer line needs its own row under the chart, a line's height apart.
        const int room = std::max(1, g->text.height() - 2 * footerLine);
        const double fit = std::min(double(g->text.width()) / width, double(room) / height);
        const QPixmap picture = chart.toPixmap(width, height, std::clamp(fit, 1.0, 4.0));
        const QRect target(g->text.left, g->text.top, int(std::lround(width * fit)),
                           int(std::lround(height * fit)));
        // JPEG would smear the one-pixel spike marks and thin lines of the raster.
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::LosslessImageRendering);
        painter.drawPixmap(target, picture);
        painter.setPen(Qt::black);
        DrawTextAt(painter, target.left(), target.bottom() + footerLine / 2, figureFooter);
        PrintFooter(painter, 1, g->footer, go);
        return EndJob(painter, printer, 1);
    });
}

} // namespace quorvex
