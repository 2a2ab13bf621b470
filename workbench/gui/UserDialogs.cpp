/*
 * Shows the real Qt file, input and message dialogs behind UserDialogs. lastDirectory_ holds the
 * folder of the last path chosen, so the next file dialog opens there; a cancelled dialog leaves
 * it unchanged. figureFile chains a save dialog with a resolution prompt for PNG output, and
 * cancelling either one returns nothing.
 */
#include "UserDialogs.h"

#include "OpenOptionsDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace quorvex {

QString QtUserDialogs::openFileName(QWidget* parent, const QString& caption,
                                    const QString& directory) {
    // A directory given by the caller wins; an empty one falls back to the remembered folder.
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
    // For a folder, absolutePath is the folder containing it, so the next dialog starts one level
    // up.
    if (!path.isEmpty()) lastDirectory_ = QFileInfo(path).absolutePath();
    return path;
}

std::optional<OpenChoices> QtUserDialogs::openChoices(QWidget* parent,
                                                      const OpenChoicesRequest& request) {
    OpenOptionsDialog dialog(request, parent);
    // Any result but Accepted, closing the window included, counts as a cancel.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choices();
}

std::optional<FigureChoice> QtUserDialogs::figureFile(QWidget* parent, const QString& caption,
                                                      const FigureChoice& current) {
    const QString png = QStringLiteral("PNG image (*.png)");
    const QString svg = QStringLiteral("SVG drawing (*.svg)");
    const QString pdf = QStringLiteral("PDF document (*.pdf)");
    // PNG is preselected; the dialog overwrites selected with the filter in use when the user
    // accepts.
    QString selected = png;
    const QString path = QFileDialog::getSaveFileName(
        parent, caption, lastDirectory_, png + QStringLiteral(";;") + svg + QStringLiteral(";;") + pdf,
        &selected);
    if (path.isEmpty()) return std::nullopt;
    lastDirectory_ = QFileInfo(path).absolutePath();
    // Copying current keeps its scale when no PNG prompt is shown.
    FigureChoice choice = current;
    choice.path = path;
    choice.filter = selected == svg   ? FigureFormat::Svg
                    : selected == pdf ? FigureFormat::Pdf
                                      : FigureFormat::Png;
    // When FigureFormatOfName finds a format in the path, that format decides over the filter;
    // otherwise the filter does. E.g. a path that names SVG, chosen under the PNG filter, asks no
    // scale.
    const auto named = FigureFormatOfName(path.toStdString());
    // Only a PNG has a resolution to choose; vector files scale by themselves.
    if (named.value_or(*choice.filter) == FigureFormat::Png) {
        bool ok = false;
        // The prompt offers current.scale with one decimal, bounded by kMinFigureScale and
        // kMaxFigureScale; cancelling it drops the whole choice, not just the scale.
        const double scale = QInputDialog::getDouble(
            parent, caption, QStringLiteral("PNG pixels per pixel on screen:"), current.scale,
            kMinFigureScale, kMaxFigureScale, 1, &ok);
        if (!ok) return std::nullopt;
        choice.scale = scale;
    }
    return choice;
}

void QtUserDialogs::message(QWidget* parent, const QString& text) {
    // message takes the application's display name as its title, while information and error take
    // fixed words.
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

void QtUserDialogs::information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Information"), text);
}

void QtUserDialogs::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Error"), text);
}

bool QtUserDialogs::question(QWidget* parent, const QString& text) {
    // No is the default button, so pressing Enter answers No.
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace quorvex
