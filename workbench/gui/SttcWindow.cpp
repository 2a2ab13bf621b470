/*
 * Shows spike time tiling coefficients in a top-level window: a heat map of every unit pair on the
 * left, and each pair's coefficient against electrode distance, with a mean per distance, on the
 * right. showMatrix stores the matrix and layout flags and draws both plots. Later, showProgress
 * and showConnections report a surrogate run, and drawDistances redraws the scatter from the
 * stored matrix with significant pairs in red. So showConnections needs a showMatrix first. clear
 * empties everything, and the constructor ends with it.
 */
#include "SttcWindow.h"

#include "BurstStatisticsModel.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace quorvex {

namespace {

// Runs from blue at 0 through near-white at 0.5 to red at 1. With the data range of -1 to 1 set
// below, a coefficient of 0 lands on the white middle stop.
QCPColorGradient Diverging() {
    QCPColorGradient g;
    g.clearColorStops();
    g.setColorStopAt(0.0, QColor(33, 102, 172));
    g.setColorStopAt(0.25, QColor(146, 197, 222));
    g.setColorStopAt(0.5, QColor(247, 247, 247));
    g.setColorStopAt(0.75, QColor(244, 165, 130));
    g.setColorStopAt(1.0, QColor(178, 24, 43));
    // An undefined STTC is no colour on the scale: the cell stays blank.
    g.setNanHandling(QCPColorGradient::nhTransparent);
    return g;
}

// Markers only, with no connecting line, so pairs at the same distance stay separate points.
QCPGraph* ScatterGraph(QCustomPlot* plot, QCPScatterStyle style, const QString& name) {
    QCPGraph* g = plot->addGraph();
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(style);
    // Every pair is a point of its own: none may be thinned away.
    g->setAdaptiveSampling(false);
    g->setName(name);
    return g;
}

} // namespace

SttcWindow::SttcWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("sttcWindow"));
    setWindowTitle(QStringLiteral("Spike Time Tiling Coefficients"));
    heading_ = new QLabel;
    heading_->setWordWrap(true);

    heatMap_ = new QCustomPlot;
    heatMap_->setObjectName(QStringLiteral("sttcHeatMap"));
    heatMap_->axisRect()->setupFullAxesBox(true);
    heatMap_->xAxis->setLabel(QStringLiteral("Unit"));
    heatMap_->yAxis->setLabel(QStringLiteral("Unit"));
    heatMap_->xAxis->setTickLabelRotation(90);
    colorMap_ = new QCPColorMap(heatMap_->xAxis, heatMap_->yAxis);
    colorMap_->setInterpolate(false);
    colorMap_->setTightBoundary(false);
    colorMap_->setGradient(Diverging());
    // The range is fixed rather than fitted to the data, so a colour means the same coefficient in
    // every matrix shown.
    colorMap_->setDataRange(QCPRange(-1.0, 1.0));
    colorScale_ = new QCPColorScale(heatMap_);
    // Column 1 of the plot layout puts the colour scale right of the axis rect in column 0. The
    // margin group keeps their top and bottom edges level.
    heatMap_->plotLayout()->addElement(0, 1, colorScale_);
    colorScale_->setLabel(QStringLiteral("STTC"));
    colorMap_->setColorScale(colorScale_);
    colorScale_->setDataRange(QCPRange(-1.0, 1.0));
    colorScale_->setGradient(Diverging());
    auto* margins = new QCPMarginGroup(heatMap_);
    heatMap_->axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
    colorScale_->setMarginGroup(QCP::msBottom | QCP::msTop, margins);

    distance_ = new QCustomPlot;
    distance_->setObjectName(QStringLiteral("sttcDistancePlot"));
    distance_->xAxis->setLabel(QStringLiteral("Distance between electrodes (electrode pitches)"));
    distance_->yAxis->setLabel(QStringLiteral("STTC"));
    pairs_ = ScatterGraph(distance_, QCPScatterStyle(QCPScatterStyle::ssCircle,
                                                     QColor(90, 90, 90), 5),
                          QStringLiteral("Pairs"));
    significant_ = ScatterGraph(distance_, QCPScatterStyle(QCPScatterStyle::ssDisc,
                                                           QColor(200, 30, 30), 7),
                                QStringLiteral("Significant pairs"));
    means_ = distance_->addGraph();
    means_->setPen(QPen(QColor(33, 102, 172), 2));
    means_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, 5));
    means_->setName(QStringLiteral("Mean per distance"));
    distance_->legend->setVisible(true);
    distance_->legend->setBrush(QBrush(QColor(255, 255, 255, 210)));
    distance_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("sttcNote"));
    note_->setWordWrap(true);

    progress_ = new QProgressBar;
    // A range of 1000 gives showProgress tenths of a percent: a fraction of 0.4567 becomes 457.
    progress_->setRange(0, 1000);
    progress_->setFormat(QStringLiteral("Surrogates %p%"));
    stopButton_ = new QPushButton(QStringLiteral("Stop"));
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    // Disabling stops repeated requests. Only showProgress re-enables the button, on the first
    // report after the bar was hidden.
    connect(stopButton_, &QPushButton::clicked, this, [this] {
        stopButton_->setEnabled(false);
        emit stopRequested();
    });
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(stopButton_);

    auto* left = new QVBoxLayout;
    left->addWidget(heatMap_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(distance_, 1);
    right->addWidget(note_);
    auto* plots = new QHBoxLayout;
    plots->addLayout(left, 1);
    plots->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(plots, 1);
    layout->addLayout(progressRow);
    clear();
    resize(1200, 560);
}

void SttcWindow::clear() {
    // Dropping the matrix and connections also leaves drawDistances nothing to plot until the next
    // showMatrix.
    matrix_ = {};
    connections_.reset();
    colorMap_->data()->clear();
    pairs_->data()->clear();
    significant_->data()->clear();
    means_->data()->clear();
    heading_->setText(QStringLiteral("No spike time tiling for this recording yet."));
    note_->clear();
    progress_->hide();
    stopButton_->hide();
    heatMap_->replot();
    distance_->replot();
}

void SttcWindow::showBusy(const QString& what) {
    heading_->setText(what);
}

void SttcWindow::showMatrix(const bursts::SttcMatrix& matrix, bool multicolumn,
                            int electrodesAcross, const QString& heading) {
    matrix_ = matrix;
    // Connections from a surrogate run belong to the previous matrix, so they are dropped before
    // the new one is drawn.
    connections_.reset();
    // Surrogates still going belong to the matrix before; they no longer report here.
    progress_->hide();
    stopButton_->hide();
    multicolumn_ = multicolumn;
    electrodesAcross_ = electrodesAcross;
    heading_->setText(heading);
    const int n = static_cast<int>(matrix.size());
    colorMap_->data()->setSize(n, n);
    // Clamping at 0 keeps the range valid for an empty matrix. Cell centres sit on integer keys 0
    // to n-1, which the axis ranges of -0.5 to n-0.5 frame exactly.
    colorMap_->data()->setRange(QCPRange(0, std::max(n - 1, 0)), QCPRange(0, std::max(n - 1, 0)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const std::optional<double>& v =
                matrix.at(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
            // Column j is the x key and row i the y key, so a unit reads the same along both axes.
            // An absent coefficient becomes NaN, which the gradient leaves transparent.
            colorMap_->data()->setCell(j, i, v ? *v : std::numeric_limits<double>::quiet_NaN());
        }
    // A label per unit while they fit, else every k-th: crowded labels are unreadable.
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    // This is n/40 rounded up, so there are at most 40 labels. n=100 gives 3, labelling units 0,
    // 3, 6 and so on; n=40 gives 1, labelling every unit.
    const int every = std::max(1, n / 40 + (n % 40 ? 1 : 0));
    for (int k = 0; k < n; k += every)
        ticker->addTick(k, BurstStatisticsModel::UnitText(matrix.codes[static_cast<std::size_t>(k)],
                                                          multicolumn, locale()));
    heatMap_->xAxis->setTicker(ticker);
    heatMap_->yAxis->setTicker(ticker);
    heatMap_->xAxis->setRange(-0.5, n - 0.5);
    heatMap_->yAxis->setRange(-0.5, n - 0.5);
    heatMap_->replot();
    // Significance marks of the old matrix go, and the scatter is redrawn with no connections.
    significant_->data()->clear();
    drawDistances(nullptr);
}

void SttcWindow::drawDistances(const std::vector<bursts::FunctionalConnection>* connections) {
    // Points and means come from the stored matrix and layout flags. Every point goes to pairs_,
    // and significant ones are drawn again on top in red.
    const SttcDistancePlot plot =
        SttcAgainstDistance(matrix_, connections, multicolumn_, electrodesAcross_);
    QVector<double> x, y, sx, sy, mx, my;
    for (const SttcDistancePoint& p : plot.points) {
        x << p.distance;
        y << p.sttc;
        if (p.significant) {
            sx << p.distance;
            sy << p.sttc;
        }
    }
    for (const SttcDistanceMean& m : plot.means) {
        mx << m.distance;
        my << m.meanSttc;
    }
    pairs_->setData(x, y);
    significant_->setData(sx, sy);
    // The true flag tells the graph the means already come in key order, so they are not sorted
    // again.
    means_->setData(mx, my, true);
    QString note = QString::fromStdString(plot.note);
    // A note from SttcAgainstDistance wins. Otherwise, with connections, the note counts them: for
    // example "3 of 45 pairs significant (red)."
    if (connections && plot.note.empty()) {
        std::size_t count = 0;
        for (const auto& c : *connections)
            count += c.significant ? 1 : 0;
        note = QStringLiteral("%1 of %2 pairs significant (red).").arg(count).arg(connections->size());
    }
    note_->setText(note);
    // The red entry appears in the legend only when at least one pair is significant.
    significant_->removeFromLegend();
    if (!sx.isEmpty()) significant_->addToLegend();
    distance_->rescaleAxes();
    const QCPRange xr = distance_->xAxis->range();
    // The x axis always includes distance 0, with half a pitch of padding on each side. The y axis
    // covers the whole coefficient range of -1 to 1 plus a margin.
    distance_->xAxis->setRange(std::min(0.0, xr.lower) - 0.5, xr.upper + 0.5);
    distance_->yAxis->setRange(-1.05, 1.05);
    distance_->replot();
}

void SttcWindow::showProgress(double fraction) {
    if (!progress_->isVisible()) {
        progress_->show();
        stopButton_->show();
        stopButton_->setEnabled(true);
    }
    // The fraction is expected in 0 to 1. The bar's range clamps anything outside it.
    progress_->setValue(static_cast<int>(std::lround(fraction * 1000.0)));
}

void SttcWindow::showConnections(const bursts::ConnectionsOutcome& outcome, double percentile) {
    progress_->hide();
    stopButton_->hide();
    // A stopped run keeps the current points and any earlier marks, and only extends the note.
    if (outcome.stopped) {
        note_->setText(note_->text() + QStringLiteral(" Surrogates stopped: no pairs marked."));
        return;
    }
    connections_ = outcome.pairs;
    drawDistances(&outcome.pairs);
    // The suffix is added only to the count sentence. Chopping its final period gives "3 of 45
    // pairs significant (red), above the 95th percentile of their surrogates." The 'g' format with
    // 6 digits prints 95 as "95" and 99.5 as "99.5".
    if (note_->text().endsWith(QLatin1String("(red)."))) {
        QString text = note_->text();
        text.chop(1);
        note_->setText(text + QStringLiteral(", above the %1th percentile of their surrogates.")
                                  .arg(locale().toString(percentile, 'g', 6)));
    }
}

QString SttcWindow::note() const {
    return note_->text();
}

} // namespace quorvex
