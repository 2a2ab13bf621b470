#pragma once

#include "qvrt/Figure.h"

#include <cstddef>
#include <filesystem>

class QImage;

namespace qvrt {

// Figures to files, at the figure's pixel size. Needs a Qt application (Application::ensure
// makes one, offscreen when there is no display).
class FigureExport {
public:
    // SVG and PDF files put the plot area of axes with more drawings than this in as an image:
    // a vector file of a million shapes takes long to write and longer to open, and shows no
    // more than the picture does.
    static constexpr std::size_t VectorDrawingLimit = 100000;

    static QImage image(const Figure& figure);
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
