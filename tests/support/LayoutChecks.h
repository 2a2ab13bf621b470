#pragma once

// Checks on a figure's layout (qvrt::FigureLayout) that pages of panels must pass whatever
// they show: read from the boxes the renderer paints into, not from pixels.

#include "qvrt/FigureLayout.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <sstream>
#include <string>
#include <vector>

namespace quorvex::testing {

inline std::string Describe(const QRectF& r) {
    std::ostringstream s;
    s << "[" << r.left() << ", " << r.top() << " .. " << r.right() << ", " << r.bottom() << "]";
    return s.str();
}

inline bool Contains(const QRectF& outer, const QRectF& inner) {
    const double e = 1e-6;
    return inner.left() >= outer.left() - e && inner.right() <= outer.right() + e &&
           inner.top() >= outer.top() - e && inner.bottom() <= outer.bottom() + e;
}

// No tick label of a panel meets a tick label or the plot box of any other panel, or another
// label or the box of its own panel; every label lies inside the figure. The figure's own
// texts and legend keep off every panel's box, title and tick labels.
inline void ExpectNoPanelRunsIntoAnother(const qvrt::FigureLayout& layout) {
    for (std::size_t a = 0; a < layout.axes.size(); ++a) {
        const qvrt::AxesLayout& own = layout.axes[a];
        const std::vector<QRectF> boxes = own.tickLabelBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(Contains(layout.area, boxes[i]))
                << "panel " << a << ": label outside the figure " << Describe(boxes[i]);
            EXPECT_FALSE(boxes[i].intersects(own.box))
                << "panel " << a << ": label in its own box " << Describe(boxes[i]);
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << "panel " << a << ": " << Describe(boxes[i]) << " meets "
                    << Describe(boxes[j]);
        }
        for (std::size_t b = 0; b < layout.axes.size(); ++b) {
            if (b == a) continue;
            const qvrt::AxesLayout& other = layout.axes[b];
            for (const QRectF& mine : boxes) {
                EXPECT_FALSE(mine.intersects(other.box))
                    << "label " << Describe(mine) << " of panel " << a << " in the box of panel "
                    << b;
                for (const QRectF& theirs : other.tickLabelBoxes())
                    EXPECT_FALSE(mine.intersects(theirs))
                        << "label " << Describe(mine) << " of panel " << a << " meets label "
                        << Describe(theirs) << " of panel " << b;
            }
        }
    }
    std::vector<QRectF> pageTexts{layout.title.box, layout.xLabel.box, layout.yLabel.box};
    for (const auto& entry : layout.legendEntries) {
        pageTexts.push_back(entry.swatch);
        pageTexts.push_back(entry.label.box);
    }
    for (const QRectF& text : pageTexts) {
        if (text.isEmpty()) continue;
        EXPECT_TRUE(Contains(layout.area, text)) << Describe(text);
        for (const qvrt::AxesLayout& panel : layout.axes) {
            EXPECT_FALSE(text.intersects(panel.box)) << Describe(text);
            EXPECT_FALSE(text.intersects(panel.title.box)) << Describe(text);
            for (const QRectF& label : panel.tickLabelBoxes())
                EXPECT_FALSE(text.intersects(label)) << Describe(text);
        }
    }
}

} // namespace quorvex::testing
