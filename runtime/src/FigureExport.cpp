#include "qvrt/FigureExport.h"

#include "qvrt/Application.h"
#include "qvrt/FigureRenderer.h"
#include "qvrt/Graphics.h"
#include "qvrt/RuntimeError.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <string>

namespace qvrt {

namespace {

QString fileName(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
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
    if (!image(figure).save(fileName(file), "PNG"))
        throw RuntimeError("Cannot save figure " + std::to_string(figure.number()) + " to \"" +
                           file.string() + "\".");
}

void FigureExport::saveSvg(const Figure& figure, const std::filesystem::path& file) {
    Application::ensure();
    QSvgGenerator svg;
    svg.setFileName(fileName(file));
    svg.setSize(QSize(figure.width(), figure.height()));
    svg.setViewBox(QRect(0, 0, figure.width(), figure.height()));
    svg.setTitle(QStringLiteral("Figure %1").arg(figure.number()));
    QPainter painter;
    if (!painter.begin(&svg))
        throw RuntimeError("Cannot save figure " + std::to_string(figure.number()) + " to \"" +
                           file.string() + "\".");
    FigureRenderer::paint(figure, painter, QRectF(0, 0, figure.width(), figure.height()),
                          {VectorDrawingLimit});
    painter.end();
}

void FigureExport::savePdf(const Figure& figure, const std::filesystem::path& file) {
    Application::ensure();
    QPdfWriter pdf(fileName(file));
    pdf.setResolution(96);
    // One page the size of the figure at 96 dpi, without margins.
    pdf.setPageSize(QPageSize(QSizeF(figure.width() * 72.0 / 96.0, figure.height() * 72.0 / 96.0),
                              QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QStringLiteral("Figure %1").arg(figure.number()));
    QPainter painter;
    if (!painter.begin(&pdf))
        throw RuntimeError("Cannot save figure " + std::to_string(figure.number()) + " to \"" +
                           file.string() + "\".");
    FigureRenderer::paint(figure, painter, QRectF(0, 0, pdf.width(), pdf.height()),
                          {VectorDrawingLimit});
    painter.end();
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
