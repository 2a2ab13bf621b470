#include "HintonMap.h"

#include "qvrt/Extremes.h"
#include "qvrt/Graphics.h"
#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvex::activity {

namespace {

// A tick between two squares names no element of the matrix.
std::vector<double> WholeTicks(std::vector<double> ticks) {
    std::erase_if(ticks, [](double t) { return t != std::floor(t); });
    return ticks;
}

} // namespace

void hintonmap(const qvrt::Matrix& w) {
    if (w.empty()) throw qvrt::RuntimeError("hintonmap needs a matrix with at least one element.");

    qvrt::Matrix magnitude = qvrt::abs(w);
    double maxM = qvrt::maxOf(magnitude).value;
    double minM = qvrt::minOf(magnitude).value;
    if (maxM == minM) {
        maxM = 1;
        minM = 0;
    }
    const auto S = static_cast<double>(w.rows());
    const auto R = static_cast<double>(w.cols());

    qvrt::Axes& ax = qvrt::gca();
    ax.clear(true);
    ax.setHold(true);
    ax.setXLim(0.5, R + 0.5);
    ax.setYLim(0.5, S + 0.5);
    ax.setXLimMode(qvrt::LimitMode::Manual);
    ax.setYLimMode(qvrt::LimitMode::Manual);
    ax.setXTick(WholeTicks(ax.xtick()));
    ax.setYTick(WholeTicks(ax.ytick()));
    ax.setYReversed(true);
    if (qvrt::Graphics::shared().screenDepth() > 1) {
        ax.setColor({0.6, 0.6, 0.6});
        qvrt::gcf().setColor({0.8, 0.8, 0.8});
    }

    // At most one bevelled square of one point per element, and the frame.
    ax.reserve(w.numel() + 1, w.numel() + 5);
    // Row-major, as the map is read: row by row from the top.
    for (std::size_t i = 1; i <= w.rows(); ++i) {
        for (std::size_t j = 1; j <= w.cols(); ++j) {
            const double v = w(i, j);
            // The difference is divided by the largest magnitude, not by the range, so the
            // smallest element always vanishes and a largest magnitude below 1 draws smaller.
            double m = std::sqrt((std::abs(v) - minM) / maxM);
            m = std::min(m, maxM) * 0.95;
            if (m == 0 || std::isnan(v)) continue;
            const double x = static_cast<double>(j);
            const double y = static_cast<double>(i);
            // With y reversed the first edge is left and top, the second right and bottom:
            // light on top-left looks raised (positive), dark on top-left sunken (negative).
            ax.bevelledSquare(x, y, m, {m, m, 0}, v >= 0);
        }
    }
    ax.plot(qvrt::Matrix{{0.5, R + 0.5, R + 0.5, 0.5, 0.5}},
            qvrt::Matrix{{0.5, 0.5, S + 0.5, S + 0.5, 0.5}}, 'w');
    ax.setGrid(true);
}

} // namespace quorvex::activity
