/*
 * A Qt widget that draws the figure with its number, looked up in the shared registry on every
 * paint and size query.
 */
#include "qvrt/FigureCanvas.h"

#include "qvrt/FigureRenderer.h"
#include "qvrt/Graphics.h"

#include <QKeyEvent>
#include <QPainter>

namespace qvrt {

FigureCanvas::FigureCanvas(int figureNumber, QWidget* parent)
    : QWidget(parent), figureNumber_(figureNumber) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt skips clearing the background here, so the widget must paint every pixel; this is why a
    // missing figure still fills the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize FigureCanvas::sizeHint() const {
    if (const Figure* figure = Graphics::shared().find(figureNumber_))
        return {figure->width(), figure->height()};
    return {Figure::DefaultWidth, Figure::DefaultHeight};
}

void FigureCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (const Figure* figure = Graphics::shared().find(figureNumber_))
        FigureRenderer::paint(*figure, painter, QRectF(rect()));
    else
        painter.fillRect(rect(), palette().window());
}

void FigureCanvas::keyPressEvent(QKeyEvent* event) {
    emit keyPressed();
    QWidget::keyPressEvent(event);
}

} // namespace qvrt
