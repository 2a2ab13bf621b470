#include "ClassMapFigure.h"

#include "ClassMapLevels.h"

#include "qvrt/Graphics.h"

#include <algorithm>
#include <cmath>

namespace quorvex::unitclust {

namespace {

// Whole-number ticks only: a grid position between two cells means nothing.
std::vector<double> WholeTicks(std::vector<double> ticks) {
    std::erase_if(ticks, [](double t) { return t != std::floor(t); });
    return ticks;
}

qvrt::Matrix Shifted(std::initializer_list<double> offsets, double by) {
    qvrt::Matrix m(1, offsets.size());
    std::size_t k = 1;
    for (const double o : offsets)
        m.at(1, k++) = o + by;
    return m;
}

} // namespace

void hintdifcols(const GridMatrix& w, std::optional<double> maxM, std::optional<double> minM) {
    const ClassMapLevels levels = ComputeClassMapLevels(w, maxM, minM);
    const int rows = w.rows();
    const int cols = w.cols();
    const qvrt::Rgb grey{0.8, 0.8, 0.8};

    qvrt::Axes& ax = qvrt::gca();
    ax.clear(true);
    ax.setHold(true);
    // An empty map still gets a one-cell frame, so the figure shows an empty grid rather than
    // failing on limits that do not increase.
    const double right = std::max(cols, 1) + 0.5;
    const double bottom = std::max(rows, 1) + 0.5;
    ax.setXLim(0.5, right);
    ax.setYLim(0.5, bottom);
    ax.setXLimMode(qvrt::LimitMode::Manual);
    ax.setYLimMode(qvrt::LimitMode::Manual);
    ax.setXTick(WholeTicks(ax.xtick()));
    ax.setYTick(WholeTicks(ax.ytick()));
    ax.setYReversed(true);
    if (qvrt::Graphics::shared().screenDepth() > 1) {
        ax.setColor(grey);
        qvrt::gcf().setColor(grey);
    }

    for (int i = 1; i <= cols; ++i) {
        for (int j = 1; j <= rows; ++j) {
            const ClassMapCell& cell = levels.at(j, i);
            if (!cell.colour) continue;
            const qvrt::Rgb colour{cell.colour->r, cell.colour->g, cell.colour->b};
            ax.fill(Shifted({-0.5, -0.5, 0.5, 0.5, -0.5}, i),
                    Shifted({-0.5, 0.5, 0.5, -0.5, -0.5}, j), colour);
            // Light edge left and top (y reversed), dark edge right and bottom: a raised tile.
            ax.plot(Shifted({-0.5, -0.5, 0.5}, i), Shifted({0.5, -0.5, -0.5}, j), 'w');
            ax.plot(Shifted({0.5, 0.5, -0.5}, i), Shifted({-0.5, 0.5, 0.5}, j), 'k');
        }
    }
    ax.plot(qvrt::Matrix{{0.5, right, right, 0.5, 0.5}},
            qvrt::Matrix{{0.5, 0.5, bottom, bottom, 0.5}}, 'w');
    ax.setXLabel("ElectrodesX.Units", 10);
    ax.setYLabel("Electrodes Y", 10);
    ax.setGrid(true);
}

} // namespace quorvex::unitclust
