#pragma once

#include <qcustomplot.h>

#include <vector>

namespace quorvex {

// Spans of time drawn over the main chart: bars just under a raster row (a unit's bursts) or
// bands over the whole height (network bursts). Every span is drawn at least a pixel wide,
// however far the view is zoomed out: QCustomPlot's own sampling would let short ones vanish,
// and a burst that is there must show.
class TimeSpansPlottable : public QCPAbstractPlottable {
    Q_OBJECT
public:
    struct Span {
        double start = 0.0;
        double end = 0.0;
        double row = 0.0; // bars only: the raster row the span lies under
    };
    enum class Shape { BarsUnderRows, FullHeightBands };

    TimeSpansPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, Shape shape);

    void setSpans(std::vector<Span> spans);
    const std::vector<Span>& spans() const { return spans_; }
    Shape shape() const { return shape_; }
    // Where bar k lies on screen, in the chart's pixels: what a test compares with the rows.
    QRectF pixelRect(const Span& span) const;

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    // The spans lie within the recording the raster already spans: they widen no axis.
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    Shape shape_;
    std::vector<Span> spans_;
};

} // namespace quorvex
