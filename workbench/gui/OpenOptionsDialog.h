#pragma once

#include "UserDialogs.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace quorvex {

// The open options of one recording: electrodes numbered from 0, a channel map, the sorter
// clusters to keep; only those the layout takes are shown. Asks and shows, decides nothing.
class OpenOptionsDialog : public QDialog {
    Q_OBJECT
public:
    OpenOptionsDialog(const OpenChoicesRequest& request, QWidget* parent = nullptr);
    OpenChoices choices() const;

private:
    OpenChoices given_;
    QCheckBox* fromZero_ = nullptr;
    QLineEdit* map_ = nullptr;
    QRadioButton* leaveOutNoise_ = nullptr;
    QRadioButton* keepNoise_ = nullptr;
    QRadioButton* onlyGood_ = nullptr;
};

} // namespace quorvex
