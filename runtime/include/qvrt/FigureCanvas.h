#pragma once

#include <QWidget>

namespace qvrt {

// The widget that shows one figure of the shared root, looked up by number at every paint
// so it never holds on to a figure that has gone.
class FigureCanvas : public QWidget {
    Q_OBJECT
public:
    FigureCanvas(int figureNumber, QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void keyPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int figureNumber_;
};

} // namespace qvrt
