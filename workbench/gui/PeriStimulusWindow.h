#pragma once

#include "PeriStimulusRaster.h"

#include <QString>
#include <QWidget>

#include <vector>

class QCPBars;
class QCustomPlot;

namespace quorvex {

class RasterPlottable;
class UserDialogs;

// One unit's spikes around every stimulus onset, one row per stimulus, over the PSTH window,
// drawn above the unit's PSTH bars on the same time axis. A window of its own beside the
// workbench, which it does not block; it only draws what the alignment computed and can be
// saved as a figure like the main chart.
class PeriStimulusWindow : public QWidget {
    Q_OBJECT
public:
    struct Content {
        int unit = 0;
        QString unitLabel;
        PeriStimulusRaster raster;
        std::vector<double> psth; // the run's PSTH of the unit, one value per row
        QString psthCaption;      // what the PSTH values are
        QString footer;           // the figure's footer line: recording and date
    };

    // scale is the PNG resolution offered by Export and kept there; it must outlive the window.
    PeriStimulusWindow(Content content, UserDialogs& dialogs, double& scale,
                       QWidget* parent = nullptr);

    int unit() const { return content_.unit; }
    const PeriStimulusRaster& raster() const { return content_.raster; }
    QCustomPlot* chart() const { return plot_; }
    RasterPlottable* rasterSeries() const { return rasterSeries_; }
    QCPBars* bars() const { return bars_; }

public slots:
    // Saves the window's chart as PNG, SVG or PDF with the footer line.
    void exportFigure();

private:
    Content content_;
    UserDialogs& dialogs_;
    double& scale_;
    QCustomPlot* plot_ = nullptr;
    RasterPlottable* rasterSeries_ = nullptr;
    QCPBars* bars_ = nullptr;
};

} // namespace quorvex
