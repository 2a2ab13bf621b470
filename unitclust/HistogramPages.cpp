#include "HistogramPages.h"

#include "ClassMapFigure.h"

#include "exchange/UnitCode.h"

#include "qvrt/Graphics.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quorvex::unitclust {

std::string HistogramTitle(double code, bool multicolumn) {
    return qvrt::shortestText(multicolumn ? std::floor(code) : UnitLabel(code, false));
}

std::string AxisTitle(std::string_view caption) {
    for (const std::string_view prefix : {"X: ", "Y: "})
        if (caption.starts_with(prefix)) caption.remove_prefix(prefix.size());
    return std::string(caption);
}

PageTexts PageTextsOf(const RoutineInfo& routine, std::string recording) {
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    return {text(routine.browserTitle), std::move(recording), AxisTitle(text(routine.xCaption)),
            AxisTitle(text(routine.yCaption))};
}

std::string TitleWithRecording(const std::string& analysis, const std::string& recording) {
    // An em dash in UTF-8, which the figure's texts are read as.
    return recording.empty() ? analysis : analysis + " \xe2\x80\x94 " + recording;
}

std::string PageTitle(const PageTexts& texts, int page, int pages) {
    std::string title = TitleWithRecording(texts.analysis, texts.recording);
    if (pages > 1) title += " (page " + std::to_string(page) + " of " + std::to_string(pages) + ")";
    return title;
}

int DrawHistogramPages(const UnitCurves& curves, std::span<const double> codes,
                       std::span<const int> classes, bool multicolumn, int grafx, int grafy,
                       const PageTexts& texts) {
    const int perPage = grafx * grafy;
    if (perPage <= 0 || grafx <= 0) return 0;
    if (classes.size() < static_cast<std::size_t>(curves.col) ||
        codes.size() < static_cast<std::size_t>(curves.col))
        throw qvrt::RuntimeError("Every curve needs its unit's code and class to be drawn.");
    // The last page is drawn too, as far as it is filled: a recording of 99 units on 10 x 10
    // pages would otherwise show no chart at all.
    const int pages = (curves.col + perPage - 1) / perPage;
    const qvrt::Matrix x = qvrt::Matrix::rowVector(curves.x);
    qvrt::Matrix heights(1, static_cast<std::size_t>(curves.r));
    int unit = 0;
    for (int p = 0; p < pages; ++p) {
        qvrt::Figure& page = qvrt::figure();
        // A dense page gets a larger window: each chart keeps about 110 x 90 pixels, and the
        // page's title, legend and axis titles their bands around the charts.
        page.setSize(std::max(qvrt::Figure::DefaultWidth, 110 * grafy + 30),
                     std::max(qvrt::Figure::DefaultHeight, 90 * grafx + 70));
        std::set<int> present;
        for (int j = 1; j <= perPage && unit < curves.col; ++j, ++unit) {
            const int c = classes[static_cast<std::size_t>(unit)];
            present.insert(c);
            qvrt::Axes& ax = qvrt::subplot(grafx, grafy, j);
            for (int b = 0; b < curves.r; ++b)
                heights.at(1, static_cast<std::size_t>(b) + 1) = curves.at(b, unit);
            ax.bar(x, heights, ClassFigureColour(c));
            ax.axisTight();
            ax.setTitle(HistogramTitle(codes[static_cast<std::size_t>(unit)], multicolumn), 7,
                        qvrt::Rgb{0, 0, 1});
        }
        // The axis titles once per page: on every chart they would take the room of the
        // charts themselves on a dense page.
        page.setTitle(PageTitle(texts, p + 1, pages), 12);
        page.setXLabel(texts.xTitle, 10);
        page.setYLabel(texts.yTitle, 10);
        std::vector<qvrt::LegendEntry> legend;
        for (const int c : present)
            if (c >= 1) legend.push_back(ClassLegendEntry(c));
        // Units left without a class last, as "no unit" closes the class map's legend.
        if (present.count(0)) legend.push_back(ClassLegendEntry(0));
        page.setLegend(std::move(legend), 9);
    }
    return pages;
}

} // namespace quorvex::unitclust
