/*
 * Works out where a saved figure goes and in which format, how many pixels a PNG gets, and the
 * footer line and layout drawn under the chart. ResolveFigureTarget takes the format from the
 * name's extension through FigureFormatOfName. FigureFormatOfName compares the lowercased result
 * of ExtensionOf with each FigureExtension. The size, footer and layout functions only compute
 * values, share no state and may be called in any order.
 */
#include "FigureFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace quorvex {

namespace {

// Each char goes through unsigned char, so bytes above 127 (as in UTF-8 names) reach std::tolower
// as non-negative values it accepts.
std::string Lowercase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The extension of the last component, with its dot; empty when there is none. A leading dot
// (".png" alone) names a hidden file, not an extension.
std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // A dot that lies in a folder name comes before start and so gives no extension: "dir.v2/plot"
    // has its slash at 6 and its dot at 3, so the result is empty.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start) return {};
    return path.substr(dot);
}

// Pixels above and below the footer text, and the footer text's indent from the left.
constexpr int kFooterMargin = 6;

} // namespace

const char* FigureExtension(FigureFormat format) {
    switch (format) {
    case FigureFormat::Png:
        return ".png";
    case FigureFormat::Svg:
        return ".svg";
    case FigureFormat::Pdf:
        return ".pdf";
    }
    // Reached only for a value outside the three enumerators, which falls back to PNG.
    return ".png";
}

std::optional<FigureFormat> FigureFormatOfName(const std::string& fileName) {
    // Only the last extension counts, letter case aside: "plot.tar.PNG" gives Png.
    const std::string ext = Lowercase(ExtensionOf(fileName));
    for (FigureFormat f : {FigureFormat::Png, FigureFormat::Svg, FigureFormat::Pdf})
        if (ext == FigureExtension(f)) return f;
    return std::nullopt;
}

std::optional<FigureTarget> ResolveFigureTarget(const std::string& path,
                                                std::optional<FigureFormat> filter,
                                                std::string* error) {
    if (path.empty()) {
        if (error) *error = "No file was named for the figure.";
        return std::nullopt;
    }
    // A known extension wins over the dialog's filter: "a.svg" saved under the PDF filter is still
    // SVG.
    if (const auto format = FigureFormatOfName(path)) return FigureTarget{path, *format};
    const std::string ext = ExtensionOf(path);
    // Only a name with no extension takes the filter's format: "plot" under the PDF filter becomes
    // "plot.pdf". With no filter the name is refused below.
    if (ext.empty() && filter) return FigureTarget{path + FigureExtension(*filter), *filter};
    if (error)
        *error = "Cannot save the figure as " + path + ": " +
                 (ext.empty() ? std::string("the name has no extension")
                              : "\"" + ext + "\" is no figure format") +
                 "; name it .png, .svg or .pdf.";
    return std::nullopt;
}

std::optional<PixelSize> FigurePixelSize(int width, int height, double scale, std::string* error) {
    // The negated test also refuses a NaN scale, which fails both comparisons.
    if (!(scale >= kMinFigureScale && scale <= kMaxFigureScale)) {
        if (error) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "The figure's resolution must be %g to %g times its size on screen.",
                          kMinFigureScale, kMaxFigureScale);
            *error = text;
        }
        return std::nullopt;
    }
    if (width <= 0 || height <= 0) {
        if (error) *error = "The figure has no size to save: show it in the window first.";
        return std::nullopt;
    }
    // For example, 301 x 200 at scale 1.5 gives 451.5 x 300, which is rounded up to 452 x 300.
    return PixelSize{static_cast<int>(std::ceil(width * scale)),
                     static_cast<int>(std::ceil(height * scale))};
}

std::string FigureFooterText(const std::string& recordingPath, int year, int month, int day) {
    const std::size_t slash = recordingPath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? recordingPath : recordingPath.substr(slash + 1);
    // A path that ends in a slash leaves no name; "/data/run1.nwb" gives "run1.nwb".
    if (name.empty()) name = "no recording";
    char date[16];
    // Zero-padded fields keep the yyyy-mm-dd shape for one-digit months and days.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    return name + "  \xE2\x80\x94  " + date;
}

FigureLayout FigureLayoutFor(int contentWidth, int contentHeight, int footerLineHeight) {
    FigureLayout l;
    // Sizes are clamped to at least 1, so an empty chart still gets a layout. Content of 600 x 400
    // with a 14-pixel line gives a footer band of 14 + 12 = 26, a height of 426, and text starting
    // 6 pixels from the left.
    l.width = std::max(contentWidth, 1);
    l.footerTop = std::max(contentHeight, 1);
    l.footerHeight = std::max(footerLineHeight, 1) + 2 * kFooterMargin;
    l.height = l.footerTop + l.footerHeight;
    l.footerLeft = kFooterMargin;
    return l;
}

} // namespace quorvex
