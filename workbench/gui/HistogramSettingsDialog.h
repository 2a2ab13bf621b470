#pragma once

#include "HistogramSettings.h"
#include "exchange/RoutineTable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvex {

// Step, minimum and maximum for the rate and ISI histogram classifications. Modeless, so
// the user may pick another analysis while it is open: it remembers the analysis it was
// opened for, and "Send" runs that one; "Cancel" (or Escape, or closing it) runs nothing.
class HistogramSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit HistogramSettingsDialog(QWidget* parent = nullptr);

    // Shows the dialog for the frequency histograms or the ISI histograms, its fields
    // holding texts.
    void openFor(quorvex::Routine routine, const HistogramSettingsTexts& texts);
    quorvex::Routine routine() const { return routine_; }
    bool frequencyMode() const { return routine_ == quorvex::Routine::FrequencyHistogram; }
    HistogramKind kind() const;
    HistogramSettingsTexts texts() const;

    QLineEdit* stepEdit() const { return stepEdit_; }
    QLineEdit* minimumEdit() const { return minimumEdit_; }
    QLineEdit* maximumEdit() const { return maximumEdit_; }
    QLineEdit* edit(int field) const;
    QPushButton* sendButton() const { return sendButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QString heading() const;

signals:
    // Emitted when the dialog opens, with the analysis it was opened for.
    void opened(quorvex::Routine routine);
    void sendClicked(quorvex::Routine routine);
    // The dialog was put away without sending.
    void cancelled(quorvex::Routine routine);

private:
    void setFrequencyMode(bool frequency);

    quorvex::Routine routine_ = quorvex::Routine::FrequencyHistogram;
    QLineEdit* stepEdit_;
    QLineEdit* minimumEdit_;
    QLineEdit* maximumEdit_;
    QPushButton* sendButton_;
    QPushButton* cancelButton_;
    QLabel* heading_;
    QLabel* labels_[HistogramFieldCount];
};

} // namespace quorvex
