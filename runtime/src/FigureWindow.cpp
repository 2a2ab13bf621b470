/*
 * A main window that shows one figure's canvas, offers saving and closing from a File menu, and
 * reports key presses and closing as signals. Key presses reach keyPressed both through the
 * canvas's own signal and through keyPressEvent. saveAs looks the figure up by number in the
 * shared Graphics root, so once that figure is gone it does nothing.
 */
#include "qvrt/FigureWindow.h"

#include "qvrt/FigureCanvas.h"
#include "qvrt/FigureExport.h"
#include "qvrt/Graphics.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include <exception>

namespace qvrt {

FigureWindow::FigureWindow(int figureNumber, QWidget* parent)
    : QMainWindow(parent), figureNumber_(figureNumber),
      canvas_(new FigureCanvas(figureNumber, this)) {
    // The window deletes itself once a close is accepted, so a pointer to it must not be used
    // after closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Figure %1").arg(figureNumber));
    setCentralWidget(canvas_);
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Save..."), QKeySequence::Save, this, &FigureWindow::saveAs);
    file->addSeparator();
    file->addAction(tr("&Close"), QKeySequence::Close, this, &QWidget::close);
    connect(canvas_, &FigureCanvas::keyPressed, this, &FigureWindow::keyPressed);
}

void FigureWindow::refresh() {
    canvas_->update();
}

void FigureWindow::setWaiting(bool waiting) {
    if (waiting)
        statusBar()->showMessage(tr("Press a key for the next frame; close the window to stop."));
    else
        statusBar()->clearMessage();
}

void FigureWindow::saveAs() {
    const Figure* figure = Graphics::shared().find(figureNumber_);
    if (!figure) return;
    // Starts as PNG so the dialog preselects it; afterwards it holds the filter the user chose.
    QString filter = tr("PNG image (*.png)");
    const QString name = QFileDialog::getSaveFileName(
        this, tr("Save Figure %1").arg(figureNumber_),
        QStringLiteral("figure-%1.png").arg(figureNumber_),
        tr("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"), &filter);
    if (name.isEmpty()) return;
    QString target = name;
    // An extension is added only to a name with no dot at all, from the chosen filter: "plot" with
    // the SVG filter becomes "plot.svg".
    if (!target.contains(QLatin1Char('.'))) {
        if (filter.contains(QStringLiteral("svg")))
            target += QStringLiteral(".svg");
        else if (filter.contains(QStringLiteral("pdf")))
            target += QStringLiteral(".pdf");
        else
            target += QStringLiteral(".png");
    }
    // Export failures become a warning dialog rather than escaping into the event loop.
    try {
        FigureExport::save(*figure, target.toStdString());
    } catch (const std::exception& error) {
        QMessageBox::warning(this, tr("Save Figure"), QString::fromStdString(error.what()));
    }
}

void FigureWindow::closeEvent(QCloseEvent* event) {
    // Emitted before the close is accepted, while the window still exists.
    emit closed(figureNumber_);
    event->accept();
}

void FigureWindow::keyPressEvent(QKeyEvent* event) {
    emit keyPressed();
    // Passed on so keys the window does not handle still behave as the base class makes them.
    QMainWindow::keyPressEvent(event);
}

} // namespace qvrt
