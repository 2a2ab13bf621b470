/*
 * A modeless dialog with two line edits, for the maximum and minimum velocity in Hz, and OK and
 * Cancel buttons. showCentred centres it on the primary screen only while it is hidden, then
 * brings it forward. onOk parses both texts with ToInteger in the dialog's locale. If either
 * fails, the reason is shown through UserDialogs and the dialog stays open; otherwise it closes
 * and emits velocitiesChosen with the maximum first.
 */
#include "ChooseVelocitiesDialog.h"

#include "SettingsConversion.h"
#include "UserDialogs.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvex {

ChooseVelocitiesDialog::ChooseVelocitiesDialog(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("chooseVelocitiesDialog"));
    setWindowTitle(QStringLiteral("Choose Velocities"));
    setModal(false);

    maxVelocityEdit_ = new QLineEdit;
    maxVelocityEdit_->setObjectName(QStringLiteral("maxVelocityEdit"));
    minVelocityEdit_ = new QLineEdit;
    minVelocityEdit_->setObjectName(QStringLiteral("minVelocityEdit"));
    auto* grid = new QGridLayout;
    // Each pair gives one grid row: caption, edit and a fixed "Hz" label.
    const std::pair<const char*, QLineEdit*> rows[] = {{"Max Velocity", maxVelocityEdit_},
                                                       {"Min velocity", minVelocityEdit_}};
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromLatin1(caption));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Hz")), row, 2);
        ++row;
    }

    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK is triggered by Enter in either edit.
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    connect(okButton_, &QPushButton::clicked, this, &ChooseVelocitiesDialog::onOk);
    // Cancel only closes; nothing is emitted.
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
}

void ChooseVelocitiesDialog::showCentred() {
    // Only a hidden dialog is resized and centred, so an open one keeps the place it was moved to.
    if (!isVisible()) {
        // The size is settled first so that the frame used for centring is the final one.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void ChooseVelocitiesDialog::onOk() {
    int maxVelocity = 0, minVelocity = 0;
    QString message;
    // The check stops at the first failure, so the minimum is not parsed when the maximum fails,
    // and message holds the reason for the failed field.
    if (!ToInteger(maxVelocityEdit_->text(), locale(), &maxVelocity, &message) ||
        !ToInteger(minVelocityEdit_->text(), locale(), &minVelocity, &message)) {
        dialogs_.error(this, message);
        return;
    }
    // The dialog is closed before the signal, so it is already hidden while the receivers run.
    close();
    emit velocitiesChosen(maxVelocity, minVelocity);
}

} // namespace quorvex
