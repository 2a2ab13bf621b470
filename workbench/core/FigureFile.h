#pragma once

#include <optional>
#include <string>

namespace quorvex {

// What a figure saved from the window is written as. PNG keeps the pixels of the chart at a
// chosen multiple of its size on screen; SVG and PDF keep its text as text and its lines as
// lines, so a journal's layout can scale them.
enum class FigureFormat { Png, Svg, Pdf };

// ".png", ".svg", ".pdf".
const char* FigureExtension(FigureFormat format);

// The format a file name asks for by its extension (letter case aside), nothing for another
// or no extension.
std::optional<FigureFormat> FigureFormatOfName(const std::string& fileName);

struct FigureTarget {
    std::string path;
    FigureFormat format = FigureFormat::Png;
};

// Where the figure goes and as what. The name's own extension decides; a name without one
// takes the format of the save dialog's filter, whose extension is added. Any other extension
// is refused (nothing, with the reason naming the file in *error): written as PNG under a
// ".jpg" name the file would lie about what it holds.
std::optional<FigureTarget> ResolveFigureTarget(const std::string& path,
                                                std::optional<FigureFormat> filter,
                                                std::string* error);

// PNG pixels per pixel of the chart on screen: twice by default, so a figure printed in a
// column stays sharp; the user may choose from 1 to 8.
inline constexpr double kDefaultFigureScale = 2.0;
inline constexpr double kMinFigureScale = 1.0;
inline constexpr double kMaxFigureScale = 8.0;

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The PNG's size for a figure of width x height screen pixels at scale, rounded up so it is
// never below scale times the figure. Nothing (with the reason in *error) for a scale outside
// kMinFigureScale..kMaxFigureScale or an empty figure.
std::optional<PixelSize> FigurePixelSize(int width, int height, double scale, std::string* error);

// The line under every figure the window saves or prints: the recording's file name (without
// its folders) and the date as yyyy-mm-dd, so a figure found later says what it shows and
// when it was made.
std::string FigureFooterText(const std::string& recordingPath, int year, int month, int day);

// A figure of chart content with its footer line below: the content at the top left, the
// footer text in a band of its own under it, all in screen pixels.
struct FigureLayout {
    int width = 0;
    int height = 0;       // content + footer band
    int footerTop = 0;    // where the footer band starts: the content's height
    int footerHeight = 0; // the text line and a margin above and below
    int footerLeft = 0;   // where the footer text starts
};

FigureLayout FigureLayoutFor(int contentWidth, int contentHeight, int footerLineHeight);

} // namespace quorvex
