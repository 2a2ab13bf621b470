#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvex {

// Step, minimum and maximum for the rate and ISI histogram classifications. Modeless: the
// main window decides what "Send" does and what showing the dialog logs.
class HistogramSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit HistogramSettingsDialog(QWidget* parent = nullptr);

    // Frequency mode (rate histograms) or ISI mode: heading and captions.
    void setFrequencyMode(bool frequency);

    QLineEdit* Edit1; // step
    QLineEdit* Edit2; // minimum
    QLineEdit* Edit3; // maximum
    QPushButton* BitBtn1;
    QLabel* Label2; // heading
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label4;

signals:
    void shown();
    void sendClicked();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace quorvex
