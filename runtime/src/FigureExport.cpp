#include "qvrt/FigureExport.h"

#include "exchange/AtomicFileWrite.h"
#include "exchange/LargeBlock.h"
#include "qvrt/Application.h"
#include "qvrt/FigureLayout.h"
#include "qvrt/FigureRenderer.h"
#include "qvrt/Graphics.h"
#include "qvrt/PngWriter.h"
#include "qvrt/RuntimeError.h"
#include "qvrt/SvgRectRuns.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qvrt {

namespace {

[[noreturn]] void cannotSave(const Figure& figure, const std::filesystem::path& file,
                             const QString& reason) {
    std::string text = "Cannot save figure " + std::to_string(figure.number()) + " to \"" +
                       file.string() + "\"";
    if (!reason.isEmpty()) text += ": " + reason.toStdString();
    throw RuntimeError(text + ".");
}

// A figure file is written beside its name and renamed over it only once every byte is
// written, as the result files are: a full disk or a failed render leaves the previous file
// (or none), never a file cut short that passes for a figure. Qt's QSaveFile also waited for
// each file to reach the disk; the twelve waits of a run's figures were up to a tenth of it.
void saveBytes(const Figure& figure, const std::filesystem::path& file, const char* data,
               std::size_t size) {
    std::string error;
    if (!quorvex::WriteFileAtomically(file.string(), std::string_view(data, size), &error)) {
        // "Cannot write <file>: <reason>": the file is named once, by cannotSave.
        const std::string named = file.string() + ": ";
        if (const std::size_t at = error.find(named); at != std::string::npos)
            error.erase(0, at + named.size());
        cannotSave(figure, file, QString::fromStdString(error));
    }
}

// A thread keeps the memory of a file it made in memory for its next one, but not that of a
// figure far larger than a page's.
template <typename Bytes> void keepIfSmall(Bytes& bytes) {
    constexpr std::size_t kKept = std::size_t(16) << 20;
    if (std::size_t(bytes.capacity()) > kKept) bytes = Bytes();
}

// The file made by write on a device in memory, then saved whole.
template <typename Write>
void saveWhole(const Figure& figure, const std::filesystem::path& file, Write write) {
    thread_local QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!write(buffer)) cannotSave(figure, file, QString());
    }
    saveBytes(figure, file, bytes.constData(), std::size_t(bytes.size()));
    keepIfSmall(bytes);
}

} // namespace

double FigureExport::pngScale() {
    const char* given = std::getenv("QUORVEX_FIGURE_SCALE");
    if (!given || !*given) return DefaultPngScale;
    const std::string text = given;
    double scale = 0.0;
    // "." whatever the locale Qt has set, as everywhere else in the programs' settings.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // Beyond 8 a dense page would take hundreds of megabytes before it is even encoded.
    if (error != std::errc() || end != text.data() + text.size() || !(scale >= 1.0 && scale <= 8.0))
        throw RuntimeError("QUORVEX_FIGURE_SCALE must be a number from 1 to 8, not \"" + text +
                           "\".");
    return scale;
}

namespace {

QSize pictureSize(const Figure& figure, double scale) {
    return {int(std::lround(figure.width() * scale)), int(std::lround(figure.height() * scale))};
}

// The memory of a picture of size, four bytes a pixel.
std::size_t pictureBytes(QSize size) {
    return std::size_t(size.width()) * std::size_t(size.height()) * 4;
}

// Paints the figure over the whole of image, which is of pictureSize(figure, scale).
void paintPicture(const Figure& figure, const FigureLayout& layout, double scale, QImage& image) {
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    FigureRenderer::paint(figure, layout, painter, {});
}

// A picture of the size asked for over block, taken or grown for it: memory a program may
// have used before (a recording's numbers, the figure before), cleared here as new memory
// would be, so the picture comes out the same to the bit.
QImage pictureOver(quorvex::LargeBlock& block, QSize size) {
    if (block.size() < pictureBytes(size)) {
        block.release(); // first, so that the heap can take it up for the larger one
        block = quorvex::LargeBlock::take(pictureBytes(size));
    }
    if (!block) return {};
    QImage picture(static_cast<uchar*>(block.data()), size.width(), size.height(),
                   qsizetype(size.width()) * 4, QImage::Format_RGB32);
    picture.fill(0);
    return picture;
}

// block: the memory of this thread's pictures.
void writePng(const Figure& figure, const FigureLayout& layout, double scale,
              const std::filesystem::path& file, quorvex::LargeBlock& block) {
    const QSize size = pictureSize(figure, scale);
    QImage picture = size.isEmpty() ? QImage() : pictureOver(block, size);
    if (picture.isNull()) cannotSave(figure, file, QStringLiteral("the image cannot be made"));
    paintPicture(figure, layout, scale, picture);
    // The figure's size at 96 dpi, whatever its pixel count: placed in a document, a PNG at
    // twice the pixels prints at the figure's own size, twice as sharp.
    const auto dotsPerMetre = std::uint32_t(std::lround(96.0 * scale / 0.0254));
    saveWhole(figure, file,
              [&](QIODevice& out) { return PngWriter::write(picture, dotsPerMetre, out); });
}

// The generator's whole output, with the bars written in after it when runs is given.
bool renderSvg(const Figure& figure, const FigureLayout& layout, QIODevice& out,
               SvgRectRuns* runs) {
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(QSize(figure.width(), figure.height()));
    svg.setViewBox(QRect(0, 0, figure.width(), figure.height()));
    // The figure's pixels are taken at 96 dpi, as its fonts are; the generator's own 72
    // would print every figure a third larger than it was laid out.
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("Figure %1").arg(figure.number()));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    FigureRenderer::paint(figure, layout, painter, {FigureExport::VectorDrawingLimit, runs});
    return painter.end();
}

void writeSvg(const Figure& figure, const FigureLayout& layout, const std::filesystem::path& file) {
    // The generator's output and the file with the bars written in, over memory this thread
    // keeps from one figure to the next.
    thread_local QByteArray generated;
    thread_local std::string expanded;
    const auto render = [&](SvgRectRuns* runs) {
        QBuffer buffer(&generated);
        buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!renderSvg(figure, layout, buffer, runs))
            cannotSave(figure, file, QStringLiteral("the SVG cannot be drawn"));
    };
    SvgRectRuns runs;
    render(&runs);
    if (!runs.empty() && runs.expand(generated, expanded)) {
        saveBytes(figure, file, expanded.data(), expanded.size());
    } else {
        // Should the generator ever write a stand-in otherwise than expected, the figure is
        // drawn again without them rather than written wrong.
        if (!runs.empty()) render(nullptr);
        saveBytes(figure, file, generated.constData(), std::size_t(generated.size()));
    }
    keepIfSmall(generated);
    keepIfSmall(expanded);
}

} // namespace

QImage FigureExport::image(const Figure& figure, double scale) {
    Application::ensure();
    QImage image(pictureSize(figure, scale), QImage::Format_RGB32);
    paintPicture(figure, FigureLayout::of(figure), scale, image);
    return image;
}

void FigureExport::savePng(const Figure& figure, const std::filesystem::path& file) {
    Application::ensure();
    quorvex::LargeBlock picture;
    writePng(figure, FigureLayout::of(figure), pngScale(), file, picture);
}

void FigureExport::saveSvg(const Figure& figure, const std::filesystem::path& file) {
    Application::ensure();
    writeSvg(figure, FigureLayout::of(figure), file);
}

void FigureExport::savePdf(const Figure& figure, const std::filesystem::path& file) {
    Application::ensure();
    saveWhole(figure, file, [&](QIODevice& out) {
        QPdfWriter pdf(&out);
        pdf.setResolution(96);
        // One page the size of the figure at 96 dpi, without margins.
        pdf.setPageSize(
            QPageSize(QSizeF(figure.width() * 72.0 / 96.0, figure.height() * 72.0 / 96.0),
                      QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QStringLiteral("Figure %1").arg(figure.number()));
        QPainter painter;
        if (!painter.begin(&pdf)) return false;
        FigureRenderer::paint(figure, painter, QRectF(0, 0, pdf.width(), pdf.height()),
                              {VectorDrawingLimit});
        return painter.end();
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
    // Every file is drawn on its own painter from figures no one changes meanwhile, so the
    // files are made on all cores at once; the first failure in the usual order is reported,
    // once every other file is whole.
    Application::ensure();
    struct Job {
        std::size_t figure;
        std::filesystem::path file;
        bool png;
    };
    const auto& figures = Graphics::shared().figures();
    std::vector<Job> jobs;
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const std::string stem = "figure-" + std::to_string(figures[k]->number());
        jobs.push_back({k, dir / (stem + ".png"), true});
        jobs.push_back({k, dir / (stem + ".svg"), false});
    }
    // The scale is read once. A bad one fails each PNG as its own save would, and the SVGs
    // are still written.
    std::optional<double> scale;
    std::exception_ptr badScale;
    try {
        scale = pngScale();
    } catch (...) {
        badScale = std::current_exception();
    }
    // A figure's two files share one layout, made by whichever comes first.
    std::vector<std::once_flag> laidOut(figures.size());
    std::vector<std::optional<FigureLayout>> layouts(figures.size());
    std::vector<std::exception_ptr> failures(jobs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&](quorvex::LargeBlock& picture) {
        for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) {
            try {
                const std::size_t f = jobs[k].figure;
                std::call_once(laidOut[f], [&] { layouts[f] = FigureLayout::of(*figures[f]); });
                if (jobs[k].png && !scale)
                    std::rethrow_exception(badScale);
                else if (jobs[k].png)
                    writePng(*figures[f], *layouts[f], *scale, jobs[k].file, picture);
                else
                    writeSvg(*figures[f], *layouts[f], jobs[k].file);
            } catch (...) {
                failures[k] = std::current_exception();
            }
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    // Each thread's picture memory is taken here, once, for the largest of the pictures. On
    // the heap that is the memory the program is done with (its recording's numbers); a
    // thread's own allocations would come from fresh pages, which the system clears first.
    std::vector<quorvex::LargeBlock> pictures(threads);
    if (quorvex::LargeBlock::fromHeapNow() && scale) {
        std::size_t largest = 0;
        for (const auto& figure : figures)
            largest = std::max(largest, pictureBytes(pictureSize(*figure, *scale)));
        if (largest > 0)
            for (quorvex::LargeBlock& picture : pictures)
                picture = quorvex::LargeBlock::take(largest);
    }
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(work, std::ref(pictures[t]));
    work(pictures[0]);
    for (std::thread& w : workers)
        w.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

} // namespace qvrt
