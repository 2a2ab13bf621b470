#include "HistogramPages.h"

#include "UnitLabel.h"

#include "qvrt/Graphics.h"
#include "qvrt/PrintFormat.h"

#include <algorithm>
#include <cmath>

namespace quorvex::unitclust {

std::string HistogramTitle(double code, bool multicolumn) {
    return qvrt::shortestText(multicolumn ? std::floor(code) : UnitLabel(code, false));
}

int DrawHistogramPages(const PsthMatrix& psth, std::span<const double> codes, bool multicolumn,
                       int grafx, int grafy) {
    const int perPage = grafx * grafy;
    if (perPage <= 0 || grafx <= 0) return 0;
    const int pages = psth.col / perPage;
    const qvrt::Matrix t = qvrt::Matrix::rowVector(psth.t);
    qvrt::Matrix heights(1, static_cast<std::size_t>(psth.r));
    int unit = 0;
    for (int p = 0; p < pages; ++p) {
        // A dense page gets a larger window: below about 90 x 110 pixels per chart a title
        // runs into the tick labels of the chart above it.
        qvrt::figure().setSize(std::max(qvrt::Figure::DefaultWidth, 110 * grafy),
                               std::max(qvrt::Figure::DefaultHeight, 90 * grafx));
        qvrt::Axes* last = nullptr;
        for (int j = 1; j <= perPage; ++j, ++unit) {
            qvrt::Axes& ax = qvrt::subplot(grafx, grafy, j);
            for (int b = 0; b < psth.r; ++b)
                heights.at(1, static_cast<std::size_t>(b) + 1) = psth.at(b, unit);
            ax.bar(t, heights, 'r');
            ax.axisTight();
            ax.setTitle(HistogramTitle(codes[static_cast<std::size_t>(unit)], multicolumn), 7,
                        qvrt::Rgb{0, 0, 1});
            last = &ax;
        }
        if (multicolumn && last) last->setXLabel("Time (in seconds)", 10);
    }
    return pages;
}

} // namespace quorvex::unitclust
