#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// A rectangle in device pixels; right and bottom are the first pixel outside, as printer
// drivers describe pages.
struct PrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PrintRect&) const = default;
};

// What a printer says about its sheet, all in device pixels.
struct DeviceCaps {
    int resolutionX = 0; // pixels per inch
    int resolutionY = 0;
    int physicalWidth = 0; // the whole sheet
    int physicalHeight = 0;
    int offsetX = 0; // unprintable margin at the left and at the top
    int offsetY = 0;
    int printableWidth = 0; // the area the printer can reach
    int printableHeight = 0;
};

// Page margins in inches, measured from the edges of the sheet.
struct PrintMargins {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// The margins and line pitch of every printed list.
inline constexpr PrintMargins kListMargins{0.75f, 0.5f, 0.75f, 1.0f};
inline constexpr float kListLinesPerInch = 6.0f;

inline constexpr const char* kMarginsTooLarge =
    "PrintString: the supplied margins are too large, there is no area to print left on the "
    "page.";
inline constexpr const char* kFontTooLarge =
    "PrintString: the list font is too large, not one line of it fits on the page.";

// Where things go on every page of a document, in printable-area coordinates (the origin is
// the first pixel the printer can reach).
struct PageGeometry {
    int resolutionX = 0;
    int resolutionY = 0;
    PrintRect text;   // list lines
    PrintRect header; // from the top of the printable area down to the text
    PrintRect footer; // from the text down to the bottom of the printable area
    int printableHeight = 0;
    int lineHeight = 0; // vertical pitch of list lines
};

// Nearest integer, halves to the even neighbour: the rounding every page measure uses.
int RoundHalfEven(double value);

// The page geometry for the given margins and line pitch, or nothing with kMarginsTooLarge
// in error when the margins leave no text area.
std::optional<PageGeometry> ComputePageGeometry(const DeviceCaps& caps, const PrintMargins& margins,
                                                float linesPerInch, std::string* error);

// How many list lines one page holds: a line is printed while its top is not below the text
// bottom minus the text height. 0 when not even one fits.
int LinesPerPage(const PageGeometry& geometry, int textHeight);

// One page of a list: lines firstLine .. firstLine + lineCount - 1; line i of the page has
// its top at text.top + i * lineHeight.
struct ListPage {
    int firstLine = 0;
    int lineCount = 0;
    bool operator==(const ListPage&) const = default;
};

// The pages of a list of lineCount lines. An empty list gets one page, which carries the
// header and footer only, so that the page count reported to the user is what came out of
// the printer. Nothing with kFontTooLarge in error when no line fits on a page.
std::optional<std::vector<ListPage>> PaginateLines(int lineCount, const PageGeometry& geometry,
                                                   int textHeight, std::string* error);

// Where the header painter draws: a rule across the header area one eighteenth of an inch
// above the text, and the product name above the rule.
struct HeaderMarks {
    int penWidth = 0; // one point
    int ruleY = 0;
    int ruleLeft = 0;
    int ruleRight = 0;
    int textX = 0; // top left of the product name
    int textY = 0;
};
HeaderMarks HeaderMarksFor(const PrintRect& area, int resolutionY, int heightOfW);

// Where the footer painter draws: a rule along the top of the footer area and the page
// number right-aligned one eighteenth of an inch below it.
struct FooterMarks {
    int penWidth = 0;
    int ruleY = 0;
    int ruleLeft = 0;
    int ruleRight = 0;
    int textX = 0; // top left of "Page n"
    int textY = 0;
};
FooterMarks FooterMarksFor(const PrintRect& area, int resolutionY, int textWidth);

} // namespace quorvex
