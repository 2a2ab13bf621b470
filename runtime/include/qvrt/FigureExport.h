#pragma once

#include "qvrt/Figure.h"

#include <cstddef>
#include <filesystem>

class QImage;

namespace qvrt {

// Figures to files. Vector files (SVG, PDF) are at the figure's pixel size, their texts kept
// as text; a PNG is drawn at pngScale() times that size, the figure laid out exactly as at
// its own size. Needs a Qt application (Application::ensure makes one, offscreen when there
// is no display).
class FigureExport {
public:
    // SVG and PDF files put the plot area of axes with more drawings than this in as an image:
    // a vector file of a million shapes takes long to write and longer to open, and shows no
    // more than the picture does.
    static constexpr std::size_t VectorDrawingLimit = 100000;

    // How many PNG pixels a figure pixel takes along each side: $QUORVEX_FIGURE_SCALE (a
    // number from 1 to 8), else DefaultPngScale. RuntimeError for any other value.
    static constexpr double DefaultPngScale = 2.0;
    static double pngScale();

    // The figure as a picture of scale times its pixel size (device pixel ratio scale).
    static QImage image(const Figure& figure, double scale = 1.0);
    // By the file's extension: .png, .svg or .pdf. Throws RuntimeError on failure.
    static void save(const Figure& figure, const std::filesystem::path& file);
    static void savePng(const Figure& figure, const std::filesystem::path& file);
    static void saveSvg(const Figure& figure, const std::filesystem::path& file);
    static void savePdf(const Figure& figure, const std::filesystem::path& file);
    // Every figure of the shared root as figure-<n>.png and figure-<n>.svg in dir, which is
    // made when missing.
    static void saveAll(const std::filesystem::path& dir);
};

} // namespace qvrt
