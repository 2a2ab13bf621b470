#include "qvrt/FigureExport.h"

#include "qvrt/Application.h"
#include "qvrt/FigureRenderer.h"
#include "qvrt/Graphics.h"
#include "qvrt/RuntimeError.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <string>

namespace qvrt {

namespace {

QString fileName(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

[[noreturn]] void cannotSave(const Figure& figure, const std::filesystem::path& file,
                             const QString& reason) {
    std::string text = "Cannot save figure " + std::to_string(figure.number()) + " to \"" +
                       file.string() + "\"";
    if (!reason.isEmpty()) text += ": " + reason.toStdString();
    throw RuntimeError(text + ".");
}

// A figure file is written beside its name and renamed over it only once every byte is on
// disk: a full disk or a failed render leaves the previous file (or none), never a file cut
// short that passes for a figure.
template <typename Write> void saveWhole(const Figure& figure, const std::filesystem::path& file,
                                         Write write) {
    QSaveFile out(fileName(file));
    if (!out.open(QIODevice::WriteOnly)) cannotSave(figure, file, out.errorString());
    if (!write(out)) {
        const QString reason = out.error() != QFileDevice::NoError ? out.errorString() : QString();
        out.cancelWriting();
        cannotSave(figure, file, reason);
    }
    if (!out.commit()) cannotSave(figure, file, out.errorString());
}

} // namespace

QImage FigureExport::image(const Figure& figure) {
    Application::ensure();
    QImage image(figure.width(), figure.height(), QImage::Format_RGB32);
    QPainter painter(&image);
    FigureRenderer::paint(figure, painter, QRectF(0, 0, figure.width(), figure.height()));
    return image;
}

void FigureExport::savePng(const Figure& figure, const std::filesystem::path& file) {
    const QImage picture = image(figure);
    if (picture.isNull()) cannotSave(figure, file, QStringLiteral("the image cannot be made"));
    saveWhole(figure, file, [&](QSaveFile& out) { return picture.save(&out, "PNG"); });
}

void FigureExport::saveSvg(const Figure& figure, const std::filesystem::path& file) {
    Application::ensure();
    saveWhole(figure, file, [&](QSaveFile& out) {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(QSize(figure.width(), figure.height()));
        svg.setViewBox(QRect(0, 0, figure.width(), figure.height()));
        svg.setTitle(QStringLiteral("Figure %1").arg(figure.number()));
        QPainter painter;
        if (!painter.begin(&svg)) return false;
        FigureRenderer::paint(figure, painter, QRectF(0, 0, figure.width(), figure.height()),
                              {VectorDrawingLimit});
        return painter.end() && out.error() == QFileDevice::NoError;
    });
}

void FigureExport::savePdf(const Figure& figure, const std::filesystem::path& file) {
    Application::ensure();
    saveWhole(figure, file, [&](QSaveFile& out) {
        QPdfWriter pdf(&out);
        pdf.setResolution(96);
        // One page the size of the figure at 96 dpi, without margins.
        pdf.setPageSize(QPageSize(QSizeF(figure.width() * 72.0 / 96.0,
                                         figure.height() * 72.0 / 96.0),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QStringLiteral("Figure %1").arg(figure.number()));
        QPainter painter;
        if (!painter.begin(&pdf)) return false;
        FigureRenderer::paint(figure, painter, QRectF(0, 0, pdf.width(), pdf.height()),
                              {VectorDrawingLimit});
        return painter.end() && out.error() == QFileDevice::NoError;
    });
}

void FigureExport::save(const Figure& figure, const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".png")
        savePng(figure, file);
    else if (extension == ".svg")
        saveSvg(figure, file);
    else if (extension == ".pdf")
        savePdf(figure, file);
    else
        throw RuntimeError("Figures are saved as .png, .svg or .pdf, not \"" + file.string() +
                           "\".");
}

void FigureExport::saveAll(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) throw RuntimeError("Cannot make the figure directory \"" + dir.string() + "\".");
    for (const auto& figure : Graphics::shared().figures()) {
        const std::string stem = "figure-" + std::to_string(figure->number());
        savePng(*figure, dir / (stem + ".png"));
        saveSvg(*figure, dir / (stem + ".svg"));
    }
}

} // namespace qvrt
