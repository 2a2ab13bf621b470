#include "MainChart.h"

#include "UnitRowTicker.h"

#include <QAction>
#include <QApplication>

#include <algorithm>

namespace quorvex {

namespace {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QCPGraph* makeLine(QCustomPlot* plot, const QColor& colour) {
    QCPGraph* graph = plot->addGraph();
    graph->setPen(QPen(colour));
    graph->setAdaptiveSampling(true); // lines only: sampling keeps their envelope
    return graph;
}

} // namespace

MainChart::MainChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("mainChart"));
    setToolTip(QStringLiteral("Chart Graph\nDrag to pan, wheel to zoom, double-click for the "
                              "full view"));
    setBackground(Qt::white);
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.0, QColor(255, 255, 240));
    gradient.setColorAt(1.0, QColor(249, 255, 166));
    axisRect()->setBackground(QBrush(gradient));
    legend->setVisible(false);
    // Only the burst overlays explain themselves in the legend; the raster, the trace and the
    // population line are named by the axes and the title.
    setAutoAddPlottableToLegend(false);
    legend->setBrush(QBrush(QColor(255, 255, 255, 210)));
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    // Ticks point outwards so they never cover a spike.
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTickLength(0, 5);
        axis->setSubTickLength(0, 3);
    }

    // Bands first, so the spikes and lines are drawn over their shade.
    networkBands_ =
        new TimeSpansPlottable(xAxis, yAxis, TimeSpansPlottable::Shape::FullHeightBands);
    networkBands_->setBrush(QBrush(QColor(70, 130, 220, 60)));
    stimulus_ = makeLine(this, Qt::red);
    raster_ = new RasterPlottable(xAxis, yAxis);
    raster_->setPen(QPen(QColor(0, 128, 0)));
    population_ = makeLine(this, QColor(111, 111, 111));
    burstBars_ = new TimeSpansPlottable(xAxis, yAxis, TimeSpansPlottable::Shape::BarsUnderRows);
    burstBars_->setBrush(QBrush(QColor(230, 110, 0)));

    // Nothing is drawn on the overlay layer here (no selection rectangle): buffered on its
    // own it would hold a second image of the whole chart for nothing.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    // Row separators come with the raster when zoomed in; grid lines at the unit ticks would
    // run through the rows of spikes.
    yAxis->grid()->setVisible(false);

    hint_ = new QCPItemText(this);
    hint_->setPositionAlignment(Qt::AlignCenter);
    hint_->setTextAlignment(Qt::AlignLeft);
    hint_->position->setType(QCPItemPosition::ptAxisRectRatio);
    hint_->position->setCoords(0.5, 0.5);
    hint_->setPadding(QMargins(12, 10, 12, 10));
    hint_->setBrush(QBrush(QColor(255, 255, 255, 230)));
    hint_->setPen(QPen(QColor(160, 160, 160)));
    hint_->setClipToAxisRect(false);
    hint_->setVisible(false);

    unitTicker_.reset(new UnitRowTicker);
    numberTicker_ = yAxis->ticker();
    yAxis->setTicker(unitTicker_);
    // A unit label every 24 pixels or so: every row once they are that far apart.
    connect(this, &QCustomPlot::beforeReplot, this,
            [this] { unitTicker_->setTickCount(std::max(2, axisRect()->height() / 24)); });

    // The context menu holds the chart's own commands; their shortcuts work while the chart
    // is on screen, and a settings field keeps its Home key.
    wholeRecordingAction_ = new QAction(QStringLiteral("Whole Recording"), this);
    wholeRecordingAction_->setObjectName(QStringLiteral("wholeRecordingAction"));
    wholeRecordingAction_->setShortcut(QKeySequence(Qt::Key_Home));
    wholeRecordingAction_->setShortcutContext(Qt::WindowShortcut);
    connect(wholeRecordingAction_, &QAction::triggered, this, &MainChart::showFullView);
    compactRasterAction_ = new QAction(QStringLiteral("Compact raster"), this);
    compactRasterAction_->setObjectName(QStringLiteral("compactRasterAction"));
    compactRasterAction_->setCheckable(true);
    connect(compactRasterAction_, &QAction::toggled, this, &MainChart::setCompactRaster);
    addAction(wholeRecordingAction_);
    addAction(compactRasterAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    xAxis->setLabel(QStringLiteral("Time (s)"));
    yAxis->setLabel(QStringLiteral("Unit"));
    setMouseTracking(true);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setNoAntialiasingOnDrag(true);
}

void MainChart::drawStimulusTrace(int baseline, const std::vector<StimRecord>& table,
                                  bool keepRaster) {
    stimulus_->data()->clear();
    if (!keepRaster) {
        raster_->clear();
        population_->data()->clear();
        setTitle(QString());
    }
    const auto points = SortedByX(StimulusTracePoints(baseline, table));
    QVector<double> keys, values;
    keys.reserve(static_cast<qsizetype>(points.size()));
    values.reserve(static_cast<qsizetype>(points.size()));
    for (const ChartPoint& p : points) {
        keys.push_back(p.x);
        values.push_back(p.y);
    }
    // Already ordered, stably: QCustomPlot's own sort could swap points of equal x and
    // break the steps.
    stimulus_->setData(keys, values, true);
    refresh();
}

void MainChart::drawStimulusTrace(int baseline, const std::vector<StimRecord>& table) {
    const bool keep = keepRaster_;
    keepRaster_ = false;
    drawStimulusTrace(baseline, table, keep);
}

RasterRowMap MainChart::rowMapFor(const DataSet& data) const {
    return compact_ ? RasterRowMap::Compact(data) : RasterRowMap::Exact(data.UnitCount);
}

void MainChart::setCompactRaster(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    compactRasterAction_->setChecked(compact);
    emit compactRasterChanged(compact);
}

void MainChart::useRowMap(const RasterRowMap& map, bool multicolumn) {
    rowMap_ = map;
    unitTicker_->setRows(map, multicolumn, locale());
    placeBurstBars();
}

void MainChart::showUnitBursts(std::vector<UnitSpan> bursts, const QString& legend) {
    unitBursts_ = std::move(bursts);
    burstBars_->setName(legend);
    placeBurstBars();
    replot();
}

void MainChart::showNetworkBursts(std::vector<TimeSpansPlottable::Span> bursts,
                                  const QString& legend) {
    networkBands_->setSpans(std::move(bursts));
    networkBands_->setName(legend);
    showLegendEntries();
    replot();
}

void MainChart::dropUnitBursts(const std::vector<int>& units) {
    std::erase_if(unitBursts_, [&](const UnitSpan& b) {
        return std::find(units.begin(), units.end(), b.unit) != units.end();
    });
    placeBurstBars();
    replot();
}

void MainChart::clearBurstOverlays() {
    unitBursts_.clear();
    burstBars_->setSpans({});
    networkBands_->setSpans({});
    showLegendEntries();
    replot();
}

void MainChart::placeBurstBars() {
    std::vector<TimeSpansPlottable::Span> spans;
    // Bars belong to raster rows; over counts or conditioned columns they would mean nothing.
    if (rows_ == Rows::Units) {
        spans.reserve(unitBursts_.size());
        for (const UnitSpan& b : unitBursts_)
            if (const int row = rowMap_.rowOf(b.unit)) spans.push_back({b.start, b.end, double(row)});
    }
    burstBars_->setSpans(std::move(spans));
    showLegendEntries();
}

void MainChart::showLegendEntries() {
    legend->clearItems();
    for (TimeSpansPlottable* overlay : {burstBars_, networkBands_})
        if (!overlay->spans().empty()) overlay->addToLegend();
    legend->setVisible(legend->itemCount() > 0);
}

void MainChart::drawRaster(const DataSet& data) {
    WaitCursor wait;
    raster_->setMarkerStyle(MarkerStyle::Dot);
    setRows(Rows::Units);
    useRowMap(rowMapFor(data), data.MulticolumnMode);
    // Every unit that has spikes has a row in either raster, so every spike is drawn.
    for (int u = 1; u <= data.UnitCount && u <= kMaxUnits; ++u)
        if (const int row = rowMap_.rowOf(u)) raster_->addRowOf(row, data.SpikeTimes[u]);
    refresh();
}

void MainChart::drawUnitRaster(const DataSet& data, int u) {
    raster_->setMarkerStyle(MarkerStyle::Circle);
    setRows(Rows::Units);
    // Over the raster on screen the unit goes to its row there; with no raster drawn yet,
    // to the row the recording would be drawn with.
    if (rowMap_.rowCount() == 0) useRowMap(rowMapFor(data), data.MulticolumnMode);
    if (const int row = rowMap_.rowOf(u); row && u <= kMaxUnits)
        raster_->addRowOf(row, data.SpikeTimes[u]);
    refresh();
}

void MainChart::drawConditionedRaster(const std::vector<std::vector<double>>& columns,
                                      const QString& title) {
    WaitCursor wait;
    raster_->setMarkerStyle(MarkerStyle::Circle);
    setRows(Rows::ConditionedColumns);
    setTitle(title);
    for (std::size_t k = 1; k < columns.size(); ++k)
        raster_->addRow(static_cast<double>(k), columns[k]);
    refresh();
}

void MainChart::drawPopulationResponse(const std::vector<int>& counts, const QString& title) {
    WaitCursor wait;
    QVector<double> keys, values;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        keys.push_back(static_cast<double>(i) * 0.005);
        values.push_back(counts[i]);
    }
    population_->addData(keys, values, true);
    setRows(Rows::SpikeCounts);
    setTitle(title);
    refresh();
}

void MainChart::setRows(Rows rows) {
    rows_ = rows;
    // Only raster rows are units; the other drawings count on the axis.
    if (rows == Rows::Units)
        yAxis->setTicker(unitTicker_);
    else
        yAxis->setTicker(numberTicker_);
    placeBurstBars();
    switch (rows) {
    case Rows::Units:
        yAxis->setLabel(QStringLiteral("Unit"));
        // A title names conditioned spikes or counts, never the recording's own rows.
        setTitle(QString());
        break;
    case Rows::ConditionedColumns:
        // Row k is the k-th unit, in unit order, that has conditioned spikes.
        yAxis->setLabel(QStringLiteral("Units with conditioned spikes"));
        break;
    case Rows::SpikeCounts:
        yAxis->setLabel(QStringLiteral("Spikes per 5 ms"));
        break;
    }
}

void MainChart::clearRaster() {
    raster_->clear();
    replot(QCustomPlot::rpQueuedReplot);
}

void MainChart::clearAll() {
    stimulus_->data()->clear();
    raster_->clear();
    population_->data()->clear();
    setTitle(QString());
    clearBurstOverlays();
}

void MainChart::setTitle(const QString& text) {
    if (text.isEmpty()) {
        if (!title_) return;
        plotLayout()->remove(title_);
        plotLayout()->simplify();
        title_ = nullptr;
        return;
    }
    if (!title_) {
        plotLayout()->insertRow(0);
        QFont bold = font();
        bold.setBold(true);
        title_ = new QCPTextElement(this, text, bold);
        plotLayout()->addElement(0, 0, title_);
    }
    title_->setText(text);
}

QString MainChart::title() const {
    return title_ ? title_->text() : QString();
}

void MainChart::showFullView() {
    rescaleAxes();
    // A little room so the outermost dots do not sit on the axes.
    for (QCPAxis* axis : {xAxis, yAxis}) {
        const QCPRange r = axis->range();
        const double pad = r.size() > 0 ? r.size() * 0.02 : 1.0;
        axis->setRange(r.lower - pad, r.upper + pad);
    }
    replot();
}

void MainChart::refresh() {
    showFullView();
}

void MainChart::setHintText(const QString& text) {
    hint_->setText(text);
    hint_->setVisible(!text.isEmpty());
    replot();
}

QString MainChart::hintText() const {
    return hint_->visible() ? hint_->text() : QString();
}

void MainChart::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    const QPointF pos = event->position();
    if (axisRect()->rect().contains(pos.toPoint()))
        emit hovered(xAxis->pixelToCoord(pos.x()), yAxis->pixelToCoord(pos.y()));
    else
        emit left();
}

void MainChart::leaveEvent(QEvent* event) {
    QCustomPlot::leaveEvent(event);
    emit left();
}

void MainChart::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    showFullView();
}

} // namespace quorvex
