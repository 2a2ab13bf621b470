#pragma once

#include "SettingsConversion.h"
#include "exchange/CurveNormalisation.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace quorvex {

// The General Settings panel: the twelve analysis settings as the user typed them, the
// "Save Changes" button and the two chart buttons. It holds texts only; converting them is
// the business of whoever writes param.tvn. Everything on it is kept in the preferences and
// comes back at the next start, until "Reset to defaults".
class GeneralSettingsPanel : public QGroupBox {
    Q_OBJECT
public:
    enum Field {
        FiguresX,
        FiguresY,
        ElectrodesX,
        ElectrodesY,
        KMeansClasses,
        MinSpikes,
        BinSize,
        StartTime,
        StopTime,
        MaximumLag,
        Identifier1,
        Identifier2,
        FieldCount
    };

    explicit GeneralSettingsPanel(QWidget* parent = nullptr);

    SettingsTexts texts() const;
    QLineEdit* edit(Field field) const { return edits_[field]; }
    // Bin size, start and stop time: the fields the histogram settings dialog borrows.
    void setWindowTexts(const QString& bin, const QString& start, const QString& stop);

    // The chart buttons appear with the first recording.
    void showChartButtons();
    void setSaveEnabled(bool enabled);

    // "K-Means Starts": kept between runs of the workbench; changes are stored at once.
    int kMeansStarts() const;
    QSpinBox* kMeansStartsBox() const { return kMeansStartsBox_; }
    // "Curve Normalisation": kept and stored the same way.
    CurveNormalisation curveNormalisation() const;
    QComboBox* curveNormalisationBox() const { return curveNormalisationBox_; }

    // The twelve fields, K-Means Starts and Curve Normalisation back to their defaults, and
    // the stored ones forgotten.
    void resetToDefaults();

    QPushButton* saveChangesButton() const { return saveChangesButton_; }
    QPushButton* resetButton() const { return resetButton_; }
    QToolButton* plotRasterButton() const { return plotRasterButton_; }
    QToolButton* clearChartButton() const { return clearChartButton_; }

signals:
    void saveChangesClicked();
    void plotRasterClicked();
    void clearChartClicked();

private:
    QLineEdit* edits_[FieldCount] = {};
    QSpinBox* kMeansStartsBox_ = nullptr;
    QComboBox* curveNormalisationBox_ = nullptr;
    QPushButton* saveChangesButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QToolButton* plotRasterButton_ = nullptr;
    QToolButton* clearChartButton_ = nullptr;
};

} // namespace quorvex
