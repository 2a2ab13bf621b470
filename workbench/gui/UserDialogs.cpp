#include "UserDialogs.h"

#include "OpenOptionsDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace quorvex {

QString QtUserDialogs::openFileName(QWidget* parent, const QString& caption,
                                    const QString& directory) {
    const QString path = QFileDialog::getOpenFileName(
        parent, caption, directory.isEmpty() ? lastDirectory_ : directory);
    if (!path.isEmpty()) lastDirectory_ = QFileInfo(path).absolutePath();
    return path;
}

QString QtUserDialogs::saveFileName(QWidget* parent, const QString& caption) {
    const QString path = QFileDialog::getSaveFileName(parent, caption, lastDirectory_);
    if (!path.isEmpty()) lastDirectory_ = QFileInfo(path).absolutePath();
    return path;
}

QString QtUserDialogs::openDirectoryName(QWidget* parent, const QString& caption) {
    const QString path = QFileDialog::getExistingDirectory(parent, caption, lastDirectory_);
    if (!path.isEmpty()) lastDirectory_ = QFileInfo(path).absolutePath();
    return path;
}

std::optional<OpenChoices> QtUserDialogs::openChoices(QWidget* parent,
                                                      const OpenChoicesRequest& request) {
    OpenOptionsDialog dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choices();
}

void QtUserDialogs::message(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

void QtUserDialogs::information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Information"), text);
}

void QtUserDialogs::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Error"), text);
}

bool QtUserDialogs::question(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace quorvex
