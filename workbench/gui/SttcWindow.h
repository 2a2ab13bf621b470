#pragma once

#include "SttcDistances.h"

#include "bursts/SpikeTimeTiling.h"
#include "bursts/SttcSurrogates.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCPColorMap;
class QCPColorScale;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvex {

// The Spike Time Tiling window: the unit x unit STTC matrix as a heat map (diverging, -1 to
// 1, undefined cells left blank) and STTC against electrode distance (every pair, the mean
// per distance as a line, significant pairs marked once the surrogates have been run).
class SttcWindow : public QWidget {
    Q_OBJECT
public:
    explicit SttcWindow(QWidget* parent = nullptr);

    void showBusy(const QString& what);
    // The matrix of the units with spikes; heading says over what (Δt, recording).
    void showMatrix(const bursts::SttcMatrix& matrix, bool multicolumn, int electrodesAcross,
                    const QString& heading);
    // The surrogates' progress, 0..1; Stop asks them to end.
    void showProgress(double fraction);
    void showConnections(const bursts::ConnectionsOutcome& outcome, double percentile);
    void clear();

    const bursts::SttcMatrix& matrix() const { return matrix_; }
    // The pairs of the last complete surrogate run over the matrix shown, if there was one.
    const std::optional<std::vector<bursts::FunctionalConnection>>& connections() const {
        return connections_;
    }
    QCPColorMap* colorMap() const { return colorMap_; }
    QCustomPlot* heatMapPlot() const { return heatMap_; }
    QCustomPlot* distancePlot() const { return distance_; }
    QCPGraph* pairsGraph() const { return pairs_; }
    QCPGraph* significantGraph() const { return significant_; }
    QCPGraph* meanGraph() const { return means_; }
    QString note() const;
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* stopButton() const { return stopButton_; }

signals:
    void stopRequested();

private:
    void drawDistances(const std::vector<bursts::FunctionalConnection>* connections);

    bursts::SttcMatrix matrix_;
    std::optional<std::vector<bursts::FunctionalConnection>> connections_;
    bool multicolumn_ = false;
    int electrodesAcross_ = 0;
    QLabel* heading_;
    QCustomPlot* heatMap_;
    QCPColorMap* colorMap_;
    QCPColorScale* colorScale_;
    QCustomPlot* distance_;
    QCPGraph* pairs_;
    QCPGraph* significant_;
    QCPGraph* means_;
    QLabel* note_;
    QProgressBar* progress_;
    QPushButton* stopButton_;
};

} // namespace quorvex
