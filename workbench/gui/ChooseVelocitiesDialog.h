#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quorvex {

class UserDialogs;

// Asks for the velocity window of "One Window": the rates (Hz, whole numbers) between which
// a spike counts as conditioned. Modeless; "OK" checks both numbers, closes the dialog and
// hands them on, a text that is no whole number is reported and the dialog stays open.
class ChooseVelocitiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChooseVelocitiesDialog(UserDialogs& dialogs, QWidget* parent = nullptr);

    QLineEdit* maxVelocityEdit() const { return maxVelocityEdit_; }
    QLineEdit* minVelocityEdit() const { return minVelocityEdit_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Shows the dialog in the middle of the screen, or brings it forward when already open.
    void showCentred();

signals:
    void velocitiesChosen(int maxVelocity, int minVelocity);

private:
    void onOk();

    UserDialogs& dialogs_;
    QLineEdit* maxVelocityEdit_;
    QLineEdit* minVelocityEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

} // namespace quorvex
