/*
 * Turns a chart, or any other painted content, into a PNG, SVG or PDF file with a one-line footer
 * under it, and runs the whole export from the file dialog onward. ExportFigure asks UserDialogs
 * for a path, a filter and a PNG scale, resolves them to a FigureTarget and calls WriteFigure.
 * WriteFigure computes the layout, turns off line sampling on the plots for the length of the
 * write and passes the work to one writer per format. Each writer paints through PaintFigure into
 * a QSaveFile, so the target file is replaced only after a complete write, and returns either an
 * empty string or a Failed message.
 */
#include "FigureExport.h"

#include "UserDialogs.h"

#include <qcustomplot.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <vector>

namespace quorvex {

namespace {

// Screen pixels per inch the figure is laid out in: SVG and PDF take their fonts at the
// size the chart shows them.
constexpr int kScreenDpi = 96;

// The same footer font sizes the footer row in LayoutOf and draws the footer in PaintFigure, so
// the text fits the row it was measured for.
QFont FooterFont() {
    QFont f(QStringLiteral("Sans Serif"));
    f.setPointSize(8);
    return f;
}

// Line sampling keeps a line's envelope on screen but drops its points; a figure keeps
// them all. Restored however the writing ends.
class FullLines {
public:
    // Records each graph's adaptive-sampling flag before switching sampling off; the destructor
    // restores every recorded flag, so an early return from a writer still gives the screen its
    // sampling back.
    explicit FullLines(const QList<QCustomPlot*>& plots) {
        for (QCustomPlot* plot : plots)
            for (int i = 0; i < plot->graphCount(); ++i) {
                QCPGraph* g = plot->graph(i);
                sampled_.push_back({g, g->adaptiveSampling()});
                g->setAdaptiveSampling(false);
            }
    }
    ~FullLines() {
        for (const auto& [graph, on] : sampled_)
            graph->setAdaptiveSampling(on);
    }
    // Not copyable, because a copy would restore the same flags twice.
    FullLines(const FullLines&) = delete;
    FullLines& operator=(const FullLines&) = delete;

private:
    std::vector<std::pair<QCPGraph*, bool>> sampled_;
};

FigureLayout LayoutOf(const FigureContent& content) {
    return FigureLayoutFor(content.size.width(), content.size.height(),
                           QFontMetrics(FooterFont()).height());
}

void PaintFigure(QCPPainter& painter, const FigureContent& content, const FigureLayout& layout,
                 const QString& footer) {
    // White ground over the whole layout, footer row included, so the vector outputs, which start
    // blank, get a white page.
    painter.fillRect(QRect(0, 0, layout.width, layout.height), Qt::white);
    // save and restore keep any pen, clip or transform set by the content from reaching the
    // footer; clipping is then switched off so that nothing left over can cut off the footer.
    painter.save();
    content.paint(painter);
    painter.restore();
    painter.setClipping(false);
    painter.setFont(FooterFont());
    painter.setPen(Qt::black);
    // The footer box is inset by footerLeft on both sides and centred vertically in its row.
    painter.drawText(QRect(layout.footerLeft, layout.footerTop,
                           layout.width - 2 * layout.footerLeft, layout.footerHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, footer);
}

QString Failed(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot save the figure %1: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString Commit(QSaveFile& file, const QString& path) {
    // Commit is the step that replaces the target, and a failure here takes its reason from the
    // file.
    if (!file.commit()) return Failed(path, file.errorString());
    return {};
}

QString WritePng(const QString& path, double scale, const FigureContent& content,
                 const FigureLayout& layout, const QString& footer) {
    std::string error;
    // FigurePixelSize turns the layout size and the scale into pixel dimensions, or fails with a
    // reason in error that goes into the message.
    const auto pixels = FigurePixelSize(layout.width, layout.height, scale, &error);
    if (!pixels) return Failed(path, QString::fromStdString(error));
    QImage image(pixels->width, pixels->height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return Failed(path, QStringLiteral("there is no memory for the image"));
    // Painted at the screen's dots per inch, so point-sized fonts take the pixels they take
    // on screen before the painter's scale; the file then says how many dots an inch holds.
    const auto dotsPerMetre = [](double dpi) { return qRound(dpi / 0.0254); };
    image.setDotsPerMeterX(dotsPerMetre(kScreenDpi));
    image.setDotsPerMeterY(dotsPerMetre(kScreenDpi));
    image.fill(Qt::white);
    {
        // The painter ends when this block closes, before the resolution is changed and before the
        // image is saved.
        QCPPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        PaintFigure(painter, content, layout, footer);
    }
    // The file's resolution now grows by the same factor as the pixels: an 800-pixel-wide figure
    // at scale 2 is 1600 pixels at 192 dpi, which keeps the printed width it had on screen.
    image.setDotsPerMeterX(dotsPerMetre(kScreenDpi * scale));
    image.setDotsPerMeterY(dotsPerMetre(kScreenDpi * scale));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Failed(path, file.errorString());
    if (!image.save(&file, "PNG")) {
        // cancelWriting makes sure the partial output never replaces the target.
        file.cancelWriting();
        return Failed(path, QStringLiteral("the PNG could not be written"));
    }
    return Commit(file, path);
}

template <typename Device> void PaintVector(Device& device, const FigureContent& content,
                                            const FigureLayout& layout, const QString& footer) {
    QCPPainter painter(&device);
    // Vectorized and no-caching modes make the painter send vector drawing to the device rather
    // than cached pixmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    PaintFigure(painter, content, layout, footer);
    // Ended explicitly, so the device has written its output before the caller checks the file.
    painter.end();
}

QString WriteSvg(const QString& path, const FigureContent& content, const FigureLayout& layout,
                 const QString& footer) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Failed(path, file.errorString());
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(QSize(layout.width, layout.height));
    // Size and view box are both the layout in pixels, so one SVG unit is one screen pixel at 96
    // dpi.
    svg.setViewBox(QRect(0, 0, layout.width, layout.height));
    svg.setResolution(kScreenDpi);
    svg.setTitle(footer);
    svg.setDescription(QStringLiteral("Quorvex figure"));
    PaintVector(svg, content, layout, footer);
    // The generator writes straight into file, so write failures show up in the file's error
    // state, which is checked before committing.
    if (file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return Failed(path, file.errorString());
    }
    return Commit(file, path);
}

QString WritePdf(const QString& path, const FigureContent& content, const FigureLayout& layout,
                 const QString& footer) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Failed(path, file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(kScreenDpi);
        // One page the figure's size: the PDF goes into a paper's layout as it is.
        const double pointsPerPixel = 72.0 / kScreenDpi;
        // ExactMatch keeps the computed size instead of letting QPageSize pick a nearby standard
        // paper, and the zero margins let the drawing cover the whole page.
        pdf.setPageSize(QPageSize(QSizeF(layout.width * pointsPerPixel,
                                         layout.height * pointsPerPixel),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setCreator(QStringLiteral("Quorvex"));
        pdf.setTitle(footer);
        PaintVector(pdf, content, layout, footer);
    }
    // An empty file means the writer produced nothing even without an error; the message then
    // falls back to a fixed reason.
    if (file.error() != QFileDevice::NoError || file.size() == 0) {
        file.cancelWriting();
        return Failed(path, file.errorString().isEmpty() ? QStringLiteral("nothing was written")
                                                         : file.errorString());
    }
    return Commit(file, path);
}

} // namespace

FigureContent ChartFigure(QCustomPlot& plot) {
    FigureContent content;
    // The size is taken now, and WriteFigure lays out the page from it.
    content.size = plot.size();
    content.plots = {&plot};
    QCustomPlot* p = &plot;
    // The lambda keeps only a pointer and reads the plot's width and height at paint time, so the
    // plot must still exist when the figure is written.
    content.paint = [p](QCPPainter& painter) { p->toPainter(&painter, p->width(), p->height()); };
    return content;
}

QString FigureFooter(const std::string& recordingPath) {
    // Today's date is split into year, month and day for FigureFooterText.
    const QDate today = QDate::currentDate();
    return QString::fromStdString(
        FigureFooterText(recordingPath, today.year(), today.month(), today.day()));
}

QString WriteFigure(const FigureTarget& target, double scale, const FigureContent& content,
                    const QString& footer) {
    const QString path = QString::fromStdString(target.path);
    // Content with an empty size or without a paint function is refused before any file is opened,
    // so an existing file is untouched.
    if (content.size.isEmpty() || !content.paint)
        return Failed(path, QStringLiteral("the figure has no size: show it in the window first"));
    const FigureLayout layout = LayoutOf(content);
    // Sampling stays off for every plot in content until this function returns, whichever writer
    // runs.
    const FullLines lines(content.plots);
    switch (target.format) {
    case FigureFormat::Png:
        return WritePng(path, scale, content, layout, footer);
    case FigureFormat::Svg:
        return WriteSvg(path, content, layout, footer);
    case FigureFormat::Pdf:
        return WritePdf(path, content, layout, footer);
    }
    // Reached only for a format value outside the three cases.
    return Failed(path, QStringLiteral("unknown format"));
}

QString ExportFigure(QWidget* parent, UserDialogs& dialogs, const QString& caption,
                     double& scale, const FigureContent& content, const QString& footer) {
    FigureChoice offered;
    offered.scale = scale;
    const std::optional<FigureChoice> choice = dialogs.figureFile(parent, caption, offered);
    // A cancelled dialog gives an empty result and no message.
    if (!choice) return {};
    std::string error;
    const auto target = ResolveFigureTarget(choice->path.toStdString(), choice->filter, &error);
    if (!target) {
        dialogs.error(parent, QString::fromStdString(error));
        return {};
    }
    const QString failure = WriteFigure(*target, choice->scale, content, footer);
    if (!failure.isEmpty()) {
        dialogs.error(parent, failure);
        return {};
    }
    // The chosen scale is kept only after a successful write, and the next dialog offers it.
    scale = choice->scale;
    return QString::fromStdString(target->path);
}

} // namespace quorvex
