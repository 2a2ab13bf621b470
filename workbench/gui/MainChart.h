#pragma once

#include "DataSet.h"
#include "RasterPlottable.h"
#include "RasterRows.h"
#include "StimulusTrace.h"
#include "TimeSpansPlottable.h"

#include <qcustomplot.h>

#include <vector>

namespace quorvex {

class UnitRowTicker;

// The main chart: the stimulus trace, the raster and the population response. Its operations only
// clear series and add points; the axes follow the data, and the user can zoom and pan with the
// mouse and get the full view back with a double click.
class MainChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit MainChart(QWidget* parent = nullptr);

    QCPGraph* stimulusSeries() const { return stimulus_; }
    RasterPlottable* rasterSeries() const { return raster_; }
    QCPGraph* populationSeries() const { return population_; }

    // Empties the stimulus series, or every series unless keepRaster is set, then adds the
    // stimulus trace above a raster whose top row is baseline.
    void drawStimulusTrace(int baseline, const std::vector<StimRecord>& table, bool keepRaster);
    // The same, keeping the raster only when setKeepRaster(true) came before. The flag holds
    // for that one drawing: a drawing that goes over the raster must not leave the next
    // recording's trace on top of the old raster.
    void drawStimulusTrace(int baseline, const std::vector<StimRecord>& table);
    void setKeepRaster(bool keep) { keepRaster_ = keep; }
    bool keepsRaster() const { return keepRaster_; }
    // Adds one row of dots per unit: every unit 1..unitCount at its code, or in the compact
    // raster the units with spikes one row each. The raster draws from data's own columns:
    // data stays as it is until the raster is cleared (clearRaster, or a drawing that does).
    void drawRaster(const DataSet& data);
    // Restyles the raster as circles and adds unit u's spikes in the row the raster drawn
    // gives it; drawn from data's column as drawRaster does.
    void drawUnitRaster(const DataSet& data, int u);
    // Lets go of the spikes drawn, before the data set they belong to changes.
    void clearRaster();
    // Circles at the conditioned spikes; the row is the column number (index 0 unused). The
    // title says which spikes they are.
    void drawConditionedRaster(const std::vector<std::vector<double>>& columns,
                               const QString& title);
    // The population line: count of bin i at (i - 1) * 0.005 s, under a title saying whose
    // spikes were counted.
    void drawPopulationResponse(const std::vector<int>& counts, const QString& title);
    void clearAll();

    // Bursts of single units: a bar under each burst's spikes in its unit's row, whatever
    // raster (exact or compact) is drawn; shown over a raster only. legend names the method.
    struct UnitSpan {
        int unit = 0;
        double start = 0.0;
        double end = 0.0;
    };
    void showUnitBursts(std::vector<UnitSpan> bursts, const QString& legend);
    // Network bursts: shaded bands over the whole height, over the raster and the population
    // response alike.
    void showNetworkBursts(std::vector<TimeSpansPlottable::Span> bursts, const QString& legend);
    // Takes the bars of these units away (dismissed): the other units' bursts are their own.
    void dropUnitBursts(const std::vector<int>& units);
    // Takes both away (another recording, Clear Graph).
    void clearBurstOverlays();
    TimeSpansPlottable* burstBars() const { return burstBars_; }
    TimeSpansPlottable* networkBands() const { return networkBands_; }

    // Above the plot while the drawing it names is shown; empty when there is none.
    QString title() const;

    // Back to the whole data: what a double click and the Home key do.
    void showFullView();

    // The compact raster (the chart's context menu): rows for the units with spikes only.
    // Off at start; compactRasterChanged asks for the recording to be drawn again.
    bool compactRaster() const { return compact_; }
    void setCompactRaster(bool compact);
    QAction* compactRasterAction() const { return compactRasterAction_; }
    QAction* wholeRecordingAction() const { return wholeRecordingAction_; }
    // The rows data would be drawn in now, and the rows of the raster last drawn.
    RasterRowMap rowMapFor(const DataSet& data) const;
    const RasterRowMap& rowMap() const { return rowMap_; }

    // What the y values of the chart stand for, as the last drawing left it; the y axis is
    // titled after it.
    enum class Rows { Units, ConditionedColumns, SpikeCounts };
    Rows rows() const { return rows_; }

    // A text shown in the middle of the empty chart (how to begin); empty hides it.
    void setHintText(const QString& text);
    QString hintText() const;

signals:
    // The plot coordinates under the mouse, or left() when it leaves the plot area.
    void hovered(double time, double row);
    void left();
    void compactRasterChanged(bool compact);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void setRows(Rows rows);
    // An empty text takes the title's row away, so a raster gets the full height.
    void setTitle(const QString& text);
    void useRowMap(const RasterRowMap& map, bool multicolumn);
    // The bars in the rows of the raster drawn now, and the legend for what is shown.
    void placeBurstBars();
    void showLegendEntries();

    QCPGraph* stimulus_;
    RasterPlottable* raster_;
    QCPGraph* population_;
    TimeSpansPlottable* networkBands_;
    TimeSpansPlottable* burstBars_;
    std::vector<UnitSpan> unitBursts_;
    QCPItemText* hint_;
    QCPTextElement* title_ = nullptr;
    Rows rows_ = Rows::Units;
    bool keepRaster_ = false;
    bool compact_ = false;
    RasterRowMap rowMap_;
    QSharedPointer<UnitRowTicker> unitTicker_;
    QSharedPointer<QCPAxisTicker> numberTicker_;
    QAction* wholeRecordingAction_;
    QAction* compactRasterAction_;
};

} // namespace quorvex
