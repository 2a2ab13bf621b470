#pragma once

#include <QMainWindow>

namespace qvrt {

class FigureCanvas;

// A top-level window for one figure, with File > Save... (PNG, SVG or PDF) and Close.
class FigureWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit FigureWindow(int figureNumber, QWidget* parent = nullptr);
    int figureNumber() const { return figureNumber_; }
    void refresh();
    // While the program waits for a key, the window says so, and what closing it does.
    void setWaiting(bool waiting);

signals:
    void keyPressed();
    void closed(int figureNumber);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void saveAs();

    int figureNumber_;
    FigureCanvas* canvas_;
};

} // namespace qvrt
