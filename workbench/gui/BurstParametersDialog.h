#pragma once

#include "BurstChoices.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace quorvex {

class UserDialogs;

// The parameters of one of the Bursts menu's commands: the method (where there is a choice)
// and every parameter of it, with the library's captions, units and ranges. Modeless, like
// the histogram settings: OK checks the texts and, when all are accepted, keeps them in the
// preferences and emits accepted; a refused text is shown in the error box, naming the
// parameter, and the dialog stays open on it.
class BurstParametersDialog : public QDialog {
    Q_OBJECT
public:
    BurstParametersDialog(BurstCommand command, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Shows the stored choice.
    void open() override;
    BurstCommand command() const { return command_; }

    QComboBox* methodBox() const { return methodBox_; }
    // The field of parameter k of method m: a line edit, or a check box for a yes/no one.
    QLineEdit* edit(int method, int k) const;
    QCheckBox* checkBox(int method, int k) const;
    QPushButton* okButton() const { return okButton_; }
    QPushButton* resetButton() const { return resetButton_; }

signals:
    void choiceAccepted(const BurstParameterChoice& choice);

private:
    void showChoice(const BurstParameterChoice& choice);
    void onOk();
    void onReset();

    BurstCommand command_;
    UserDialogs& dialogs_;
    QComboBox* methodBox_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QList<QList<QWidget*>> fields_; // [method][parameter]
    QPushButton* okButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
};

} // namespace quorvex
