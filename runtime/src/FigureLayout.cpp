#include "qvrt/FigureLayout.h"

#include "qvrt/PrintFormat.h"
#include "qvrt/TickLayout.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace qvrt {

QFont figureFont(double points, double scale) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Points at the 96 dpi a figure's pixel size assumes.
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0 * scale))));
    return font;
}

QString tickText(double value) {
    if (std::fabs(value) < 1e-12) value = 0.0;
    const double magnitude = std::fabs(value);
    // Five digits and more take the width of two panels' worth of labels on a dense page.
    std::string text = magnitude >= 1e4 && magnitude < 1e7 ? format("%g", value / 1000.0) + "k"
                                                           : format("%g", value);
    const auto e = text.find('e');
    if (e != std::string::npos) {
        const std::string exponent = text.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        const auto digits = exponent.find_first_not_of("+-0");
        text = text.substr(0, e) + "e" + (negative ? "-" : "") +
               (digits == std::string::npos ? "0" : exponent.substr(digits));
    }
    return QString::fromStdString(text);
}

std::vector<QRectF> AxesLayout::tickLabelBoxes() const {
    std::vector<QRectF> boxes;
    for (const auto& l : xTickLabels)
        boxes.push_back(l.label.box);
    for (const auto& l : yTickLabels)
        boxes.push_back(l.label.box);
    return boxes;
}

namespace {

// Lengths that grow with the figure's scale.
struct Spacing {
    double gap;        // between a box and its labels
    double pad;        // kept free along the edge of a grid cell
    double tickLength; // inward
    double margin;     // along the edge of the figure
};

Spacing spacingAt(double scale) {
    return {2.0 * scale, 2.0 * scale, std::max(2.0, 4.0 * scale), 4.0 * scale};
}

// A page of a hundred charts measures the same few tick labels hundreds of times, and each
// measure shapes its text afresh: they are kept per thread (each lays out figures of its own),
// by font and text.
double heightOf(const QFont& font) {
    thread_local QHash<QFont, double> heights;
    const auto found = heights.constFind(font);
    if (found != heights.cend()) return *found;
    return *heights.insert(font, QFontMetricsF(font).height());
}

double widthOf(const QFont& font, const QString& text) {
    thread_local QHash<QFont, QHash<QString, double>> widths;
    QHash<QString, double>& ofFont = widths[font];
    const auto found = ofFont.constFind(text);
    if (found != ofFont.cend()) return *found;
    if (ofFont.size() >= 20000) ofFont.clear(); // a workbench open for days
    return *ofFont.insert(text, QFontMetricsF(font).horizontalAdvance(text));
}

bool inside(double v, double low, double high) {
    const double tolerance = (high - low) * 1e-9;
    return v >= low - tolerance && v <= high + tolerance;
}

std::vector<double> insideLimits(const std::vector<double>& ticks, double low, double high) {
    std::vector<double> out;
    for (const double t : ticks)
        if (inside(t, low, high)) out.push_back(t);
    std::sort(out.begin(), out.end());
    return out;
}

// Data to device coordinates along one axis of a box.
struct AxisMap {
    double low, high; // limits
    double from, to;  // device position of low and of high
    double at(double v) const { return from + (v - low) / (high - low) * (to - from); }
};

AxisMap xMapOf(const Axes& axes, const QRectF& box) {
    const auto [low, high] = axes.xlim();
    return {low, high, box.left(), box.right()};
}

AxisMap yMapOf(const Axes& axes, const QRectF& box) {
    const auto [low, high] = axes.ylim();
    return axes.yReversed() ? AxisMap{low, high, box.top(), box.bottom()}
                            : AxisMap{low, high, box.bottom(), box.top()};
}

PlacedText textAt(const AxesText& text, double scale, const QRectF& box = {}) {
    return {QString::fromStdString(text.text), figureFont(text.fontSize, scale), box, text.colour,
            false};
}

bool apart(const QRectF& a, const QRectF& b, double by) {
    return !a.adjusted(-by / 2, -by / 2, by / 2, by / 2)
                .intersects(b.adjusted(-by / 2, -by / 2, by / 2, by / 2));
}

bool within(const QRectF& inner, const QRectF& outer) {
    const double e = 1e-6;
    return inner.left() >= outer.left() - e && inner.right() <= outer.right() + e &&
           inner.top() >= outer.top() - e && inner.bottom() <= outer.bottom() + e;
}

struct Labelled {
    std::vector<double> ticks;
    std::vector<TickLabel> labels;
    bool complete = false; // every tick labelled
};

// Labels of ticks along one axis: each one in its place, left out when it would touch the one
// kept before it or leave the cell.
// The text of a tick: its own when the axis gives one, else its value.
struct TickTexts {
    const std::vector<double>* ticks = nullptr; // as set, in order
    const std::vector<std::string>* texts = nullptr;
    QString of(double t) const {
        if (ticks && texts)
            for (std::size_t k = 0; k < ticks->size() && k < texts->size(); ++k)
                if ((*ticks)[k] == t) return QString::fromStdString((*texts)[k]);
        return tickText(t);
    }
};

template <typename BoxOf>
Labelled labelTicks(const std::vector<double>& ticks, const TickTexts& texts, const QFont& font,
                    const QRectF& cell, double gap, BoxOf boxOf) {
    Labelled out{ticks, {}, true};
    std::optional<QRectF> last;
    for (const double t : ticks) {
        const QString text = texts.of(t);
        const QRectF box = boxOf(t, widthOf(font, text));
        if (!within(box, cell) || (last && !apart(box, *last, gap))) {
            out.complete = false;
            continue;
        }
        out.labels.push_back({t, {text, font, box, Rgb{0, 0, 0}, false}});
        last = box;
    }
    return out;
}

// The ticks of one axis and their labels. Set ticks are kept as set, their labels thinned
// where they collide; automatic ones go to coarser steps until every label has room.
template <typename BoxOf>
Labelled chooseTicks(bool manual, const std::vector<double>& modelTicks,
                     const std::vector<std::string>& texts, double low, double high,
                     const QFont& font, const QRectF& cell, double gap, BoxOf boxOf) {
    if (manual)
        return labelTicks(insideLimits(modelTicks, low, high), TickTexts{&modelTicks, &texts}, font,
                          cell, gap, boxOf);
    Labelled l;
    for (const auto& ticks : TickLayout::tickChoices(low, high)) {
        l = labelTicks(insideLimits(ticks, low, high), TickTexts{}, font, cell, gap, boxOf);
        if (l.complete) break;
    }
    // When not even the coarsest step fits, it stays, with the labels that do.
    return l;
}

Labelled yTicksOf(const Axes& axes, const QRectF& box, const QRectF& cell, const QFont& font,
                  double gap) {
    const AxisMap map = yMapOf(axes, box);
    const double h = heightOf(font);
    auto boxOf = [&](double t, double w) {
        return QRectF(box.left() - gap - w, map.at(t) - h / 2, w, h);
    };
    const std::vector<double> set = axes.ytick();
    Labelled l = chooseTicks(axes.ytickManual(), set, axes.yticklabels(), map.low, map.high, font,
                             cell, std::max(gap, 0.2 * h), boxOf);
    // Top to bottom on the device, whichever way the axis runs.
    std::sort(l.labels.begin(), l.labels.end(), [](const TickLabel& a, const TickLabel& b) {
        return a.label.box.top() < b.label.box.top();
    });
    return l;
}

Labelled xTicksOf(const Axes& axes, const QRectF& box, const QRectF& cell, const QFont& font,
                  double gap) {
    const AxisMap map = xMapOf(axes, box);
    const double h = heightOf(font);
    auto boxOf = [&](double t, double w) {
        return QRectF(map.at(t) - w / 2, box.bottom() + gap, w, h);
    };
    const std::vector<double> set = axes.xtick();
    // Labels side by side need about a space between them to be read as separate numbers.
    return chooseTicks(axes.xtickManual(), set, axes.xticklabels(), map.low, map.high, font, cell,
                       std::max(gap, 0.5 * h), boxOf);
}

// What axes need around their box, besides the tick labels' width.
struct Surround {
    double top = 0, bottom = 0, yLabel = 0, legend = 0;
};

Surround surroundOf(const Axes& axes, double scale, const Spacing& s) {
    const double h = heightOf(figureFont(axes.fontSize(), scale));
    Surround out;
    // The top and bottom y tick labels stand half a line beyond the box.
    out.top = h / 2;
    if (!axes.title().text.empty())
        out.top = std::max(out.top, s.gap + heightOf(figureFont(axes.title().fontSize, scale)));
    out.bottom = std::max(h / 2, s.gap + h);
    if (!axes.xlabel().text.empty())
        out.bottom += s.gap + heightOf(figureFont(axes.xlabel().fontSize, scale));
    if (!axes.note().text.empty())
        out.bottom += s.gap + heightOf(figureFont(axes.note().fontSize, scale));
    if (!axes.ylabel().text.empty())
        out.yLabel = s.gap + heightOf(figureFont(axes.ylabel().fontSize, scale));
    return out;
}

// Legend box right of an axes box: a line per entry, a swatch and its text.
QRectF legendFrame(const std::vector<LegendEntry>& entries, const QFont& font, const QRectF& box,
                   double gap) {
    if (entries.empty()) return {};
    const QFontMetricsF metrics(font);
    const double line = metrics.height() * 1.3;
    const double swatch = metrics.height() * 0.8;
    double textWidth = 0.0;
    for (const LegendEntry& e : entries)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(QString::fromStdString(e.text)));
    const double pad = 3 * gap;
    return QRectF(box.right() + 4 * gap, box.top(), pad + swatch + pad + textWidth + pad,
                  pad + line * static_cast<double>(entries.size()) + pad - (line - swatch));
}

// Everything of one axes once its box and cell are known.
AxesLayout placeAxes(const Axes& axes, const QRectF& box, const QRectF& cell, double scale,
                     const Spacing& s) {
    AxesLayout out;
    out.axes = &axes;
    out.box = box;
    out.cell = cell;
    out.tickFont = figureFont(axes.fontSize(), scale);
    const double h = heightOf(out.tickFont);

    Labelled x = xTicksOf(axes, box, cell, out.tickFont, s.gap);
    Labelled y = yTicksOf(axes, box, cell, out.tickFont, s.gap);
    out.xTicks = std::move(x.ticks);
    out.yTicks = std::move(y.ticks);
    out.xTickLabels = std::move(x.labels);
    // A y label in the corner where the first x label stands gives way to it.
    for (TickLabel& l : y.labels) {
        const bool clear =
            std::all_of(out.xTickLabels.begin(), out.xTickLabels.end(), [&](const TickLabel& xl) {
                return apart(l.label.box, xl.label.box, s.gap);
            });
        if (clear) out.yTickLabels.push_back(std::move(l));
    }

    double yLabelWidth = 0.0;
    for (const TickLabel& l : out.yTickLabels)
        yLabelWidth = std::max(yLabelWidth, l.label.box.width());

    if (!axes.title().text.empty()) {
        out.title = textAt(axes.title(), scale);
        const double w = widthOf(out.title.font, out.title.text);
        const double th = heightOf(out.title.font);
        out.title.box = QRectF(box.center().x() - w / 2, box.top() - s.gap - th, w, th);
    }
    double below = box.bottom() + s.gap + (out.xTickLabels.empty() ? 0.0 : h + s.gap);
    if (!axes.xlabel().text.empty()) {
        out.xLabel = textAt(axes.xlabel(), scale);
        const double w = widthOf(out.xLabel.font, out.xLabel.text);
        const double lh = heightOf(out.xLabel.font);
        out.xLabel.box = QRectF(box.center().x() - w / 2, below, w, lh);
        below += lh + s.gap;
    }
    if (!axes.note().text.empty()) {
        out.note = textAt(axes.note(), scale);
        const double w = widthOf(out.note.font, out.note.text);
        out.note.box = QRectF(box.center().x() - w / 2, below, w, heightOf(out.note.font));
    }
    if (!axes.ylabel().text.empty()) {
        out.yLabel = textAt(axes.ylabel(), scale);
        out.yLabel.rotated = true;
        const double length = widthOf(out.yLabel.font, out.yLabel.text);
        const double lh = heightOf(out.yLabel.font);
        const double right = box.left() - s.gap - yLabelWidth - s.gap;
        out.yLabel.box = QRectF(right - lh, box.center().y() - length / 2, lh, length);
    }
    out.legend = legendFrame(axes.legend(), out.tickFont, box, s.gap);
    return out;
}

QRectF boxAt(const AxesPosition& p, const QRectF& area) {
    return QRectF(area.left() + p.left * area.width(),
                  area.top() + (1.0 - p.bottom - p.height) * area.height(), p.width * area.width(),
                  p.height * area.height());
}

// The axes of one m x n grid laid out in region: one set of margins for every cell, taken
// from the widest labels of any of them, so the boxes line up in rows and columns.
void layOutGrid(const std::vector<const Axes*>& members, int rows, int cols, const QRectF& region,
                double scale, const Spacing& s, std::vector<AxesLayout>& out,
                std::vector<std::size_t>& places) {
    const double cellWidth = region.width() / cols;
    const double cellHeight = region.height() / rows;
    auto cellOf = [&](const Axes& axes) {
        const int index = axes.subplotCell()->index - 1;
        return QRectF(region.left() + (index % cols) * cellWidth,
                      region.top() + (index / cols) * cellHeight, cellWidth, cellHeight);
    };

    Surround need;
    for (const Axes* axes : members) {
        const Surround own = surroundOf(*axes, scale, s);
        need.top = std::max(need.top, own.top);
        need.bottom = std::max(need.bottom, own.bottom);
        need.yLabel = std::max(need.yLabel, own.yLabel);
        const QFont font = figureFont(axes->fontSize(), scale);
        const QRectF legend = legendFrame(axes->legend(), font, QRectF(), s.gap);
        if (!legend.isNull()) need.legend = std::max(need.legend, 4 * s.gap + legend.width());
    }
    const double top = s.pad + need.top;
    const double bottom = s.pad + need.bottom;
    const double boxHeight = std::max(1.0, cellHeight - top - bottom);

    // Widths: the y labels of the ticks each box's height allows, the half of an x label that
    // stands out beyond either end of the box.
    double yLabels = 0.0, xOverhang = 0.0;
    for (const Axes* axes : members) {
        const QRectF cell = cellOf(*axes);
        const QFont font = figureFont(axes->fontSize(), scale);
        // A cell as wide as the figure: only the height matters to the y ticks here.
        const QRectF probe(cell.left() + cell.width(), cell.top() + top, cell.width(), boxHeight);
        const QRectF open(cell.left(), cell.top(), 2 * cell.width(), cell.height());
        for (const TickLabel& l : yTicksOf(*axes, probe, open, font, s.gap).labels)
            yLabels = std::max(yLabels, l.label.box.width());
        const auto [low, high] = axes->xlim();
        const std::vector<double> candidates = axes->xtick();
        const TickTexts texts =
            axes->xtickManual() ? TickTexts{&candidates, &axes->xticklabels()} : TickTexts{};
        for (const double t : insideLimits(candidates, low, high))
            xOverhang = std::max(xOverhang, widthOf(font, texts.of(t)) / 2);
    }
    const double left = s.pad + std::max(need.yLabel + s.gap + yLabels + s.gap, xOverhang);
    const double right = s.pad + std::max(xOverhang, need.legend);
    const double boxWidth = std::max(1.0, cellWidth - left - right);

    for (std::size_t k = 0; k < members.size(); ++k) {
        const QRectF cell = cellOf(*members[k]);
        const QRectF box(cell.left() + left, cell.top() + top, boxWidth, boxHeight);
        out[places.at(k)] =
            placeAxes(*members[k], box, cell.adjusted(s.pad, s.pad, -s.pad, -s.pad), scale, s);
    }
}

// The figure's own legend: entries in rows centred under its title, as many to a row as fit.
double layOutLegend(const Figure& figure, double top, const QRectF& area, double scale,
                    const Spacing& s, FigureLayout& out) {
    if (figure.legend().empty()) return top;
    const QFont font = figureFont(figure.legendFontSize(), scale);
    const double h = heightOf(font);
    const double swatch = h * 0.8;
    const double space = h; // between entries
    const double usable = area.width() - 2 * s.margin;
    struct Item {
        double width;
        PlacedLegendEntry entry;
    };
    std::vector<std::vector<Item>> rows(1);
    double rowWidth = 0.0;
    for (const LegendEntry& e : figure.legend()) {
        const QString text = QString::fromStdString(e.text);
        const double width = swatch + s.gap * 2 + widthOf(font, text);
        const double needed = rowWidth == 0.0 ? width : rowWidth + space + width;
        if (needed > usable && !rows.back().empty()) {
            rows.emplace_back();
            rowWidth = width;
        } else {
            rowWidth = needed;
        }
        rows.back().push_back({width, {{}, {text, font, {}, {0, 0, 0}, false}, e.colour}});
    }
    double y = top;
    for (auto& row : rows) {
        double total = -space;
        for (const Item& item : row)
            total += space + item.width;
        double x = area.center().x() - total / 2;
        for (Item& item : row) {
            PlacedLegendEntry& e = item.entry;
            e.swatch = QRectF(x, y + (h - swatch) / 2, swatch, swatch);
            e.label.box = QRectF(x + swatch + s.gap * 2, y, item.width - swatch - s.gap * 2, h);
            out.legendEntries.push_back(e);
            x += item.width + space;
        }
        y += h * 1.2;
    }
    out.legend = QRectF(area.left() + s.margin, top, usable, y - top);
    return y;
}

} // namespace

FigureLayout FigureLayout::of(const Figure& figure) {
    return of(figure, QRectF(0, 0, figure.width(), figure.height()));
}

FigureLayout FigureLayout::of(const Figure& figure, const QRectF& area) {
    FigureLayout out;
    out.area = area;
    out.scale = std::min(area.width() / figure.width(), area.height() / figure.height());
    const double scale = out.scale;
    const Spacing s = spacingAt(scale);

    // The figure's own texts take bands along the edges; the axes share the rest.
    QRectF region = area;
    double top = area.top();
    if (!figure.title().text.empty()) {
        out.title = textAt(figure.title(), scale);
        const double h = heightOf(out.title.font);
        const double w = widthOf(out.title.font, out.title.text);
        out.title.box = QRectF(area.center().x() - w / 2, top + s.margin, w, h);
        top += s.margin + h;
    }
    if (!figure.legend().empty()) top = layOutLegend(figure, top + s.margin, area, scale, s, out);
    if (top > area.top()) region.setTop(top + s.margin);
    if (!figure.xlabel().text.empty()) {
        out.xLabel = textAt(figure.xlabel(), scale);
        region.setBottom(area.bottom() - s.margin - heightOf(out.xLabel.font) - s.margin);
    }
    if (!figure.ylabel().text.empty()) {
        out.yLabel = textAt(figure.ylabel(), scale);
        out.yLabel.rotated = true;
        const double h = heightOf(out.yLabel.font);
        const double length = widthOf(out.yLabel.font, out.yLabel.text);
        region.setLeft(area.left() + s.margin + h + s.margin);
        out.yLabel.box =
            QRectF(area.left() + s.margin, region.center().y() - length / 2, h, length);
    }
    // Centred under the panels, not under the whole figure.
    if (!out.xLabel.text.isEmpty()) {
        const double w = widthOf(out.xLabel.font, out.xLabel.text);
        const double h = heightOf(out.xLabel.font);
        out.xLabel.box = QRectF(region.center().x() - w / 2, area.bottom() - s.margin - h, w, h);
    }

    const auto& all = figure.axes();
    out.axes.resize(all.size());
    std::map<std::pair<int, int>, std::pair<std::vector<const Axes*>, std::vector<std::size_t>>>
        grids;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Axes& axes = *all[k];
        if (const auto& cell = axes.subplotCell()) {
            auto& grid = grids[std::make_pair(cell->rows, cell->cols)];
            grid.first.push_back(&axes);
            grid.second.push_back(k);
            continue;
        }
        out.axes[k] = placeAxes(axes, boxAt(axes.position(), region), area, scale, s);
    }
    for (auto& [shape, grid] : grids)
        layOutGrid(grid.first, shape.first, shape.second, region, scale, s, out.axes, grid.second);
    return out;
}

} // namespace qvrt
