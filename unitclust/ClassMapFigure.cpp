#include "ClassMapFigure.h"

#include "ClassMapLevels.h"

#include "qvrt/Graphics.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvex::unitclust {

namespace {

// Whole-number ticks only: a grid position between two cells means nothing.
std::vector<double> WholeTicks(std::vector<double> ticks) {
    std::erase_if(ticks, [](double t) { return t != std::floor(t); });
    return ticks;
}

qvrt::Rgb ToRuntime(const Rgb& c) {
    return {c.r, c.g, c.b};
}

// Colour of the cell at (row, column), or nothing for a cell left undrawn.
using CellColour = std::function<std::optional<qvrt::Rgb>(int row, int column)>;

// The tiles of a rows x cols grid in the current axes, which are reset first.
qvrt::Axes& DrawTiles(int rows, int cols, const CellColour& colourOf) {
    const qvrt::Rgb grey = ToRuntime(kEmptyCellColour);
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
            const std::optional<qvrt::Rgb> colour = colourOf(j, i);
            if (!colour) continue;
            // Light edge left and top (y reversed), dark edge right and bottom: a raised tile.
            ax.bevelledSquare(i, j, 1.0, *colour, true);
        }
    }
    ax.plot(qvrt::Matrix{{0.5, right, right, 0.5, 0.5}},
            qvrt::Matrix{{0.5, 0.5, bottom, bottom, 0.5}}, 'w');
    ax.setXLabel("ElectrodesX.Units", 10);
    ax.setYLabel("Electrodes Y", 10);
    ax.setGrid(true);
    return ax;
}

} // namespace

qvrt::Rgb ClassFigureColour(int c) {
    return ToRuntime(c >= 1 ? ClassColour(c) : kEmptyCellColour);
}

qvrt::LegendEntry ClassLegendEntry(int c) {
    return {c >= 1 ? "class " + std::to_string(c) : std::string("no class"), ClassFigureColour(c)};
}

void hintdifcols(const GridMatrix& w, std::optional<double> maxM, std::optional<double> minM) {
    const ClassMapLevels levels = ComputeClassMapLevels(w, maxM, minM);
    DrawTiles(w.rows(), w.cols(), [&](int row, int column) -> std::optional<qvrt::Rgb> {
        const std::optional<Rgb> colour = levels.at(row, column).colour;
        if (!colour) return std::nullopt;
        return ToRuntime(*colour);
    });
}

void DrawClassMap(const GridMatrix& map, int classes, const std::string& title,
                  const std::string& note) {
    qvrt::Axes& ax = DrawTiles(map.rows(), map.cols(), [&](int row, int column) {
        const double c = map.at(row, column);
        return std::optional<qvrt::Rgb>(ClassFigureColour(c >= 1 ? static_cast<int>(c) : 0));
    });
    ax.setTitle(title, 12);
    // Dark red: units missing from the map are worth a look before the map is trusted.
    ax.setNote(note, 9, {0.7, 0, 0});
    std::vector<qvrt::LegendEntry> legend;
    for (int c = 1; c <= classes; ++c)
        legend.push_back(ClassLegendEntry(c));
    legend.push_back({"no unit", ToRuntime(kEmptyCellColour)});
    ax.setLegend(std::move(legend));
    // Room on the right for the legend box.
    const qvrt::AxesPosition p = qvrt::Figure::DefaultPosition;
    ax.setPosition({p.left - 0.04, p.bottom, p.width - 0.14, p.height});
}

std::string OutsideGridNote(std::size_t units, int elecx, int elecy) {
    if (units == 0) return {};
    // The multiplication sign in UTF-8, which the figure's texts are read as, whatever the
    // compiler's own character set.
    const std::string grid = std::to_string(elecx) + " \xc3\x97 " + std::to_string(elecy) + " grid";
    if (units == 1) return "1 unit lies outside the " + grid;
    return std::to_string(units) + " units lie outside the " + grid;
}

} // namespace quorvex::unitclust
