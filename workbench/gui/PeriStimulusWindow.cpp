/*
 * Builds a standalone window that draws one unit's peri-stimulus raster above its PSTH bars and
 * can export that chart. The constructor does all the work: a title row, the raster's axis rect
 * and a second axis rect for the bars are stacked in one QCustomPlot. Both rects share a margin
 * group and the same time range, so every bar sits under the spikes it counts. The export button
 * reuses the caller's scale value, which outlives the window.
 */
#include "PeriStimulusWindow.h"

#include "FigureExport.h"
#include "RasterPlottable.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvex {

PeriStimulusWindow::PeriStimulusWindow(Content content, UserDialogs& dialogs, double& scale,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window), content_(std::move(content)), dialogs_(dialogs),
      scale_(scale) {
    setObjectName(QStringLiteral("periStimulusWindow"));
    // The window frees itself when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    const PeriStimulusRaster& r = content_.raster;
    setWindowTitle(QStringLiteral("Peri-stimulus raster of unit %1").arg(content_.unitLabel));

    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("periStimulusChart"));
    plot_->setBackground(Qt::white);
    plot_->plotLayout()->insertRow(0);
    QFont bold = plot_->font();
    bold.setBold(true);
    const double first = r.rowCentres.empty() ? 0.0 : r.rowCentres.front();
    // The bin is the spacing of the first two centres, for example -0.095 and -0.085 give 0.01.
    // With fewer than two centres it is 0, which the bar width and time range handle below.
    const double bin = r.rowCentres.size() > 1 ? r.rowCentres[1] - r.rowCentres[0] : 0.0;
    plot_->plotLayout()->addElement(
        0, 0,
        new QCPTextElement(plot_,
                           QStringLiteral("Unit %1: spikes around %2 stimulus onsets")
                               .arg(content_.unitLabel)
                               .arg(r.onsets.size()),
                           bold));

    // The raster above, the PSTH below, on one time axis: a bar stands under the spikes it
    // counts.
    QCPAxisRect* top = plot_->axisRect();
    auto* bottom = new QCPAxisRect(plot_);
    plot_->plotLayout()->addElement(2, 0, bottom);
    // Row 0 is the title, so the raster takes three parts of the height and the bars two.
    plot_->plotLayout()->setRowStretchFactor(1, 3);
    plot_->plotLayout()->setRowStretchFactor(2, 2);
    auto* margins = new QCPMarginGroup(plot_);
    top->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    bottom->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    // Puts the new rect's axes on the same layer as the first rect's axes.
    for (QCPAxis* axis : bottom->axes())
        axis->setLayer(QStringLiteral("axes"));
    for (QCPAxis* axis : {top->axis(QCPAxis::atBottom), top->axis(QCPAxis::atLeft),
                          bottom->axis(QCPAxis::atBottom), bottom->axis(QCPAxis::atLeft)}) {
        // Ticks point outward only, so they do not cover spikes or bars.
        axis->setTickLength(0, 5);
        axis->setSubTickLength(0, 3);
    }

    rasterSeries_ = new RasterPlottable(top->axis(QCPAxis::atBottom), top->axis(QCPAxis::atLeft));
    rasterSeries_->setPen(QPen(Qt::black));
    // A few hundred spikes over hundreds of rows: dots of one pixel would hardly show.
    rasterSeries_->setMinimumTickHalfHeight(1);
    std::vector<std::vector<double>> rows(r.onsets.size());
    for (const AlignedSpike& s : r.spikes)
        rows[static_cast<std::size_t>(s.stimulus)].push_back(s.offset);
    for (std::size_t k = 0; k < rows.size(); ++k)
        rasterSeries_->addRow(static_cast<double>(k + 1), std::move(rows[k]));
    top->axis(QCPAxis::atLeft)->setLabel(QStringLiteral("Stimulus"));
    // With no onsets the range still spans one row, 0.5 to 1.5.
    top->axis(QCPAxis::atLeft)->setRange(0.5, std::max<double>(1.0, r.onsets.size()) + 0.5);
    top->axis(QCPAxis::atLeft)->setRangeReversed(true); // the first stimulus on top

    bars_ = new QCPBars(bottom->axis(QCPAxis::atBottom), bottom->axis(QCPAxis::atLeft));
    bars_->setPen(QPen(QColor(0, 110, 0)));
    bars_->setBrush(QColor(0, 170, 0));
    QVector<double> keys, values;
    // Only as many bars are drawn as both the centres and the PSTH values allow.
    for (std::size_t k = 0; k < r.rowCentres.size() && k < content_.psth.size(); ++k) {
        keys << r.rowCentres[k];
        values << content_.psth[k];
    }
    // A width of 90% of the bin leaves a gap between bars (0.009 for a 0.01 bin). Without a bin it
    // falls back to a sliver of 0.001.
    bars_->setWidth(bin > 0 ? bin * 0.9 : 0.001);
    bars_->setData(keys, values, true);
    bottom->axis(QCPAxis::atLeft)->setLabel(content_.psthCaption);
    bottom->axis(QCPAxis::atBottom)->setLabel(QStringLiteral("Time after the stimulus onset (s)"));
    bars_->rescaleValueAxis(false, true);
    QCPRange counts = bottom->axis(QCPAxis::atLeft)->range();
    // The count axis always includes zero and gets 5% headroom. The tiny addition keeps the range
    // non-empty when every count is 0.
    bottom->axis(QCPAxis::atLeft)->setRange(std::min(0.0, counts.lower), counts.upper * 1.05 + 1e-9);

    // The rows reach half a bin beyond their outer centres, the window's ends.
    const double last = r.rowCentres.empty() ? 0.0 : r.rowCentres.back();
    // Centres 0.005 to 0.995 with bin 0.01 give 0 to 1. Without a bin a lone centre at 0.5 gets
    // 0.5 to 1.5.
    const QCPRange time(first - bin / 2, last + bin / 2 + (bin > 0 ? 0.0 : 1.0));
    top->axis(QCPAxis::atBottom)->setRange(time);
    bottom->axis(QCPAxis::atBottom)->setRange(time);

    auto* exportButton = new QPushButton(QStringLiteral("Export Figure\u2026"), this);
    exportButton->setObjectName(QStringLiteral("exportFigureButton"));
    exportButton->setToolTip(QStringLiteral("Save this chart as PNG, SVG or PDF"));
    connect(exportButton, &QPushButton::clicked, this, &PeriStimulusWindow::exportFigure);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot_, 1);
    layout->addLayout(buttons);
    resize(640, 560);
    plot_->replot();
}

void PeriStimulusWindow::exportFigure() {
    // The chosen resolution goes back into the shared scale for the next export.
    ExportFigure(this, dialogs_, QStringLiteral("Export Figure"), scale_, ChartFigure(*plot_),
                 content_.footer);
}

} // namespace quorvex
