/*
 * Lays out printed lists in device pixels. ComputePageGeometry turns the margins into text, header
 * and footer rectangles, clamps them to what the printer can reach and shifts them into
 * printable-area coordinates. LinesPerPage and PaginateLines split a list over pages from that
 * geometry. HeaderMarksFor and FooterMarksFor place a rule and a text inside the header and footer
 * rectangles. Fractional pixel measures are rounded through RoundHalfEven, so the floating-point
 * rounding mode does not move them.
 */
#include "PrintLayout.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace quorvex {

int RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode; the default one rounds halves to even,
    // but a library that changed it must not change the page layout.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    // The previous mode is restored, so callers see it unchanged.
    std::fesetround(previous);
    return static_cast<int>(rounded);
}

std::optional<PageGeometry> ComputePageGeometry(const DeviceCaps& caps, const PrintMargins& margins,
                                                float linesPerInch, std::string* error) {
    // Margins are given in single precision; the products are formed in double so that a
    // margin like 0.75 gives exactly 450 at 600 dpi.
    const int left = std::max(RoundHalfEven(double(margins.left) * caps.resolutionX), caps.offsetX);
    const int top = std::max(RoundHalfEven(double(margins.top) * caps.resolutionY), caps.offsetY);
    // The right edge is the sheet width minus the right margin, but no further than the end of the
    // printable area. For example, 5100 - 300 = 4800 for 8.5 in and 0.5 in at 600 dpi.
    const int right =
        std::min(caps.physicalWidth - RoundHalfEven(double(margins.right) * caps.resolutionX),
                 caps.printableWidth + caps.offsetX);
    const int bottom =
        std::min(caps.physicalHeight - RoundHalfEven(double(margins.bottom) * caps.resolutionY),
                 caps.printableHeight + caps.offsetY);
    // A line pitch that is not positive is reported with the same margins message.
    if (left >= right || top >= bottom || linesPerInch <= 0.0f) {
        if (error) *error = kMarginsTooLarge;
        return std::nullopt;
    }
    PageGeometry g;
    g.resolutionX = caps.resolutionX;
    g.resolutionY = caps.resolutionY;
    // Subtracting the offsets moves the sheet coordinates to the printable-area origin.
    g.text = {left - caps.offsetX, top - caps.offsetY, right - caps.offsetX, bottom - caps.offsetY};
    g.header = {g.text.left, 0, g.text.right, g.text.top};
    g.footer = {g.text.left, g.text.bottom, g.text.right, caps.printableHeight};
    g.printableHeight = caps.printableHeight;
    // For example, 600 dpi at 6 lines per inch gives a pitch of 100 pixels.
    g.lineHeight = RoundHalfEven(double(caps.resolutionY) / double(linesPerInch));
    return g;
}

int LinesPerPage(const PageGeometry& g, int textHeight) {
    const int lastTop = g.text.bottom - textHeight;
    if (g.lineHeight <= 0 || lastTop < g.text.top) return 0;
    // For example, with text from 0 to 5400, textHeight 50 and pitch 100, lastTop is 5350, which
    // gives 53 + 1 = 54 lines.
    return (lastTop - g.text.top) / g.lineHeight + 1;
}

std::optional<std::vector<ListPage>> PaginateLines(int lineCount, const PageGeometry& geometry,
                                                   int textHeight, std::string* error) {
    const int perPage = LinesPerPage(geometry, textHeight);
    if (perPage == 0) {
        // Without this check a document would never end: every page would take no line.
        if (error) *error = kFontTooLarge;
        return std::nullopt;
    }
    std::vector<ListPage> pages;
    // For example, 120 lines at 54 per page give {0, 54}, {54, 54} and {108, 12}.
    for (int first = 0; first < lineCount; first += perPage)
        pages.push_back({first, std::min(perPage, lineCount - first)});
    if (pages.empty()) pages.push_back({0, 0});
    return pages;
}

HeaderMarks HeaderMarksFor(const PrintRect& area, int resolutionY, int heightOfW) {
    HeaderMarks m;
    m.penWidth = RoundHalfEven(resolutionY / 72.0);
    // Integer division: at 600 dpi the rule sits 33 pixels above the header area's bottom.
    m.ruleY = area.bottom - resolutionY / 18;
    m.ruleLeft = area.left;
    m.ruleRight = area.right;
    m.textX = area.left;
    // The name's top lies a tenth of an inch above the area bottom, raised further by the height
    // of a W.
    m.textY = area.bottom - resolutionY / 10 - heightOfW;
    return m;
}

FooterMarks FooterMarksFor(const PrintRect& area, int resolutionY, int textWidth) {
    FooterMarks m;
    m.penWidth = RoundHalfEven(resolutionY / 72.0);
    m.ruleY = area.top;
    m.ruleLeft = area.left;
    m.ruleRight = area.right;
    // Right-aligned: the text ends at the area's right edge.
    m.textX = area.right - textWidth;
    m.textY = area.top + resolutionY / 18;
    return m;
}

} // namespace quorvex
