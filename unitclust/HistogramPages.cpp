#include "HistogramPages.h"

#include "exchange/UnitCode.h"

#include "qvrt/Graphics.h"
#include "qvrt/PrintFormat.h"

#include <algorithm>
#include <cmath>

namespace quorvex::unitclust {

std::string HistogramTitle(double code, bool multicolumn) {
    return qvrt::shortestText(multicolumn ? std::floor(code) : UnitLabel(code, false));
}

int DrawHistogramPages(const UnitCurves& curves, std::span<const double> codes, bool multicolumn,
                       int grafx, int grafy, const PageAxisLabel& label) {
    const int perPage = grafx * grafy;
    if (perPage <= 0 || grafx <= 0) return 0;
    // The last page is drawn too, as far as it is filled: a recording of 99 units on 10 x 10
    // pages would otherwise show no chart at all.
    const int pages = (curves.col + perPage - 1) / perPage;
    const qvrt::Matrix x = qvrt::Matrix::rowVector(curves.x);
    qvrt::Matrix heights(1, static_cast<std::size_t>(curves.r));
    int unit = 0;
    for (int p = 0; p < pages; ++p) {
        // A dense page gets a larger window: below about 90 x 110 pixels per chart a title
        // runs into the tick labels of the chart above it.
        qvrt::figure().setSize(std::max(qvrt::Figure::DefaultWidth, 110 * grafy),
                               std::max(qvrt::Figure::DefaultHeight, 90 * grafx));
        qvrt::Axes* last = nullptr;
        for (int j = 1; j <= perPage && unit < curves.col; ++j, ++unit) {
            qvrt::Axes& ax = qvrt::subplot(grafx, grafy, j);
            for (int b = 0; b < curves.r; ++b)
                heights.at(1, static_cast<std::size_t>(b) + 1) = curves.at(b, unit);
            ax.bar(x, heights, 'r');
            ax.axisTight();
            ax.setTitle(HistogramTitle(codes[static_cast<std::size_t>(unit)], multicolumn), 7,
                        qvrt::Rgb{0, 0, 1});
            last = &ax;
        }
        if (last && (multicolumn || label.pairsToo)) last->setXLabel(label.xLabel, 10);
    }
    return pages;
}

} // namespace quorvex::unitclust
