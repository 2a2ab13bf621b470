#pragma once

#include "RasterMask.h"

#include <qcustomplot.h>

#include <QImage>
#include <span>
#include <vector>

namespace quorvex {

// A point series for rasters. QCustomPlot's scatter graph either draws every point (too
// slow for millions of spikes) or samples them away (wrong: most spikes vanish), so this
// plottable lights exactly the pixels that hold a spike, in one pass per replot.
class RasterPlottable : public QCPAbstractPlottable {
    Q_OBJECT
public:
    RasterPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis);

    void clear();
    // Adds the points (t, y) for every t of xs, drawn from xs itself: the caller keeps xs as it
    // is until clear(). A whole recording is drawn so, without a second copy of its spikes.
    void addRowOf(double y, std::span<const double> xs);
    // The same for times the plottable keeps a copy of, for spikes that may change while they
    // are on screen.
    void addRow(double y, std::vector<double> xs);
    void setMarkerStyle(MarkerStyle style) { style_ = style; }
    MarkerStyle markerStyle() const { return style_; }
    // Ticks at least 2 * half + 1 pixels tall even where rows are packed closer (0: a dot),
    // for a raster of few spikes a figure must show.
    void setMinimumTickHalfHeight(int half) { minTickHalf_ = half; }
    const std::vector<RasterRow>& rows() const { return rows_; }
    std::size_t pointCount() const { return pointCount_; }

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    void drawRowSeparators(QCPPainter* painter, const QRect& area);
    void drawVectorMarks(QCPPainter* painter, const QRect& area);

    std::vector<RasterRow> rows_;
    // The times of the rows added by copy; a vector's elements stay where they are when the
    // vector itself is moved, so rows_ may point into them.
    std::vector<std::vector<double>> kept_;
    std::size_t pointCount_ = 0;
    MarkerStyle style_ = MarkerStyle::Dot;
    int minTickHalf_ = 0;
    // Key range of all points, kept up to date on add so auto-scaling needs no scan.
    double minX_ = 0.0, maxX_ = 0.0;
    QImage image_;
};

} // namespace quorvex
