#pragma once

#include "qvrt/Figure.h"

#include <functional>
#include <memory>
#include <vector>

namespace qvrt {

// The root of all figures of a program: which exist, which is current, and the root
// properties.
class Graphics {
public:
    // A new figure, numbered with the lowest number not in use (1, 2, ... in opening order
    // while none is closed), made current.
    Figure& newFigure();
    // The current figure, made when there is none.
    Figure& currentFigure();
    bool hasFigures() const { return !figures_.empty(); }
    Figure* find(int number) const;
    void makeCurrent(int number);
    // Removes a figure (its window was closed); the most recent remaining one becomes current.
    // References to it stay valid until closeAll.
    void close(int number);
    // Removes every figure and frees them all (between tests).
    void closeAll();
    // In opening order.
    const std::vector<std::unique_ptr<Figure>>& figures() const { return figures_; }

    // "defaultaxesfontsize": the font size of axes made from now on, in points.
    double defaultAxesFontSize() const { return defaultAxesFontSize_; }
    void setDefaultAxesFontSize(double points) { defaultAxesFontSize_ = points; }
    // "screendepth": bits per pixel of the display; figures are always drawn in full colour.
    int screenDepth() const { return 24; }

    static Graphics& shared();

private:
    std::vector<std::unique_ptr<Figure>> figures_;
    std::vector<std::unique_ptr<Figure>> retired_;
    Figure* current_ = nullptr;
    double defaultAxesFontSize_ = 10.0;
};

// The routines' figure calls on the shared root.
inline Figure& figure() {
    return Graphics::shared().newFigure();
}
inline Figure& gcf() {
    return Graphics::shared().currentFigure();
}
inline Axes& gca() {
    return gcf().gca();
}
inline Axes& subplot(int rows, int cols, int index) {
    return gcf().subplot(rows, cols, index);
}

} // namespace qvrt
