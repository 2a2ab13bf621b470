#include "PrintLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvex;

namespace {

// An A4 sheet at 600 dpi as a PDF printer reports it: no unprintable margin.
DeviceCaps A4At600() {
    DeviceCaps c;
    c.resolutionX = c.resolutionY = 600;
    c.physicalWidth = c.printableWidth = 4961;
    c.physicalHeight = c.printableHeight = 7016;
    return c;
}

PageGeometry ListGeometry(const DeviceCaps& caps) {
    std::string error;
    const auto g = ComputePageGeometry(caps, kListMargins, kListLinesPerInch, &error);
    EXPECT_TRUE(g.has_value()) << error;
    return g.value_or(PageGeometry{});
}

} // namespace

TEST(PrintLayoutTest, ListPageAt600DpiWithoutUnprintableMargin) {
    const PageGeometry g = ListGeometry(A4At600());
    EXPECT_EQ(g.text, (PrintRect{450, 450, 4961 - 300, 7016 - 600}));
    EXPECT_EQ(g.header, (PrintRect{450, 0, 4661, 450}));
    EXPECT_EQ(g.footer, (PrintRect{450, 6416, 4661, 7016}));
    EXPECT_EQ(g.lineHeight, 100);

    // One point pens; the header rule a third of a line above the text, the footer's page
    // number a third of a line below its rule.
    const HeaderMarks h = HeaderMarksFor(g.header, 600, 70);
    EXPECT_EQ(h.penWidth, 8);
    EXPECT_EQ(g.text.top - h.ruleY, 33);
    EXPECT_EQ(h.ruleLeft, 450);
    EXPECT_EQ(h.ruleRight, 4661);
    EXPECT_EQ(h.textX, 450);
    EXPECT_EQ(h.textY, 450 - 60 - 70);
    const FooterMarks f = FooterMarksFor(g.footer, 600, 300);
    EXPECT_EQ(f.penWidth, 8);
    EXPECT_EQ(f.ruleY, g.text.bottom);
    EXPECT_EQ(f.textY - f.ruleY, 33);
    EXPECT_EQ(f.textX + 300, g.text.right);
}

TEST(PrintLayoutTest, UnprintableMarginsShiftTheAreasAndBoundTheText) {
    struct Case {
        const char* what;
        int offset;       // unprintable margin at the left and at the top
        int printableCut; // printable size = physical - printableCut
        PrintRect text;
        PrintRect footer;
    };
    const Case cases[] = {
        // The margins lie inside the printable area: only the origin moves.
        {"small offsets", 100, 200, {350, 350, 4561, 6316}, {350, 6316, 4561, 6816}},
        // The left and top margins fall in the unprintable band: text starts at its edge.
        {"offsets beyond the margins", 500, 1000, {0, 0, 3961, 5916}, {0, 5916, 3961, 6016}},
        // The printable area ends before the right and bottom margins.
        {"short printable area", 0, 2000, {450, 450, 2961, 5016}, {450, 5016, 2961, 5016}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceCaps caps = A4At600();
        caps.offsetX = caps.offsetY = c.offset;
        caps.printableWidth = caps.physicalWidth - c.printableCut;
        caps.printableHeight = caps.physicalHeight - c.printableCut;
        const PageGeometry g = ListGeometry(caps);
        EXPECT_EQ(g.text, c.text);
        EXPECT_EQ(g.header, (PrintRect{c.text.left, 0, c.text.right, c.text.top}));
        EXPECT_EQ(g.footer, c.footer);
    }
}

TEST(PrintLayoutTest, MeasuresRoundHalvesToTheEvenNeighbour) {
    const std::pair<double, int> values[] = {{0.5, 0},     {1.5, 2},     {2.5, 2},
                                             {-0.5, 0},    {-1.5, -2},   {150.49, 150},
                                             {150.5, 150}, {151.5, 152}, {8.3333, 8}};
    for (const auto& [value, rounded] : values)
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;

    // The same rule inside the geometry: a half-inch right margin at 301 dpi is 150.5 pixels,
    // six lines per inch at 303 dpi are 50.5 pixels apart, at 309 dpi 51.5.
    struct Case {
        int dpi;
        int rightMargin;
        int lineHeight;
    };
    for (const Case c : {Case{301, 150, 50}, Case{303, 152, 50}, Case{309, 154, 52}}) {
        DeviceCaps caps;
        caps.resolutionX = caps.resolutionY = c.dpi;
        caps.physicalWidth = caps.printableWidth = 3000;
        caps.physicalHeight = caps.printableHeight = 4000;
        const PageGeometry g = ListGeometry(caps);
        EXPECT_EQ(3000 - g.text.right, c.rightMargin) << c.dpi;
        EXPECT_EQ(g.lineHeight, c.lineHeight) << c.dpi;
    }
}

TEST(PrintLayoutTest, MarginsThatLeaveNoAreaAreRefused) {
    // 1.25 inches of side margins: a sheet 750 pixels wide at 600 dpi is exactly used up, one
    // pixel more leaves a column of one pixel.
    for (const auto& [width, fits] : {std::pair{750, false}, {751, true}, {100, false}}) {
        DeviceCaps caps = A4At600();
        caps.physicalWidth = caps.printableWidth = width;
        std::string error;
        const auto g = ComputePageGeometry(caps, kListMargins, kListLinesPerInch, &error);
        EXPECT_EQ(g.has_value(), fits) << width;
        if (!fits) {
            EXPECT_EQ(error, "PrintString: the supplied margins are too large, there is no area "
                             "to print left on the page.");
        }
    }
    DeviceCaps caps = A4At600();
    caps.physicalHeight = caps.printableHeight = 1050; // 1.75 inches of top and bottom margin
    std::string error;
    EXPECT_FALSE(ComputePageGeometry(caps, kListMargins, kListLinesPerInch, &error));
    EXPECT_EQ(error, kMarginsTooLarge);
}

TEST(PrintLayoutTest, ListsBreakIntoPagesAtTheLastRowThatHoldsTheText) {
    // Text area 450..6416, text 66 pixels high: the last row may start at 6350, so rows start
    // at 450, 550, ..., 6350: 60 rows.
    const PageGeometry g = ListGeometry(A4At600());
    ASSERT_EQ(LinesPerPage(g, 66), 60);
    // A row whose top lies exactly at text bottom - text height still prints.
    EXPECT_EQ(LinesPerPage(g, 5966 - 5900), 60);
    EXPECT_EQ(LinesPerPage(g, 67), 59);

    struct Case {
        int lines;
        std::vector<ListPage> pages;
    };
    const Case cases[] = {
        {0, {{0, 0}}}, // header and footer only
        {1, {{0, 1}}},
        {60, {{0, 60}}},
        {61, {{0, 60}, {60, 1}}},
        {125, {{0, 60}, {60, 60}, {120, 5}}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto pages = PaginateLines(c.lines, g, 66, &error);
        ASSERT_TRUE(pages) << error;
        EXPECT_EQ(*pages, c.pages) << c.lines << " lines";
    }
}

TEST(PrintLayoutTest, AFontTallerThanTheTextAreaIsRefusedInsteadOfPrintingForever) {
    const PageGeometry g = ListGeometry(A4At600());
    std::string error;
    EXPECT_EQ(LinesPerPage(g, g.text.height() + 1), 0);
    EXPECT_FALSE(PaginateLines(3, g, g.text.height() + 1, &error));
    EXPECT_EQ(error, kFontTooLarge);
    // Exactly as tall as the area: one row per page.
    const auto pages = PaginateLines(2, g, g.text.height(), &error);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->size(), 2u);
}
