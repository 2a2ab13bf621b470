#include "qvrt/Graphics.h"

#include "qvrt/RuntimeError.h"

#include <algorithm>
#include <string>

namespace qvrt {

Figure& Graphics::newFigure() {
    int number = 1;
    while (find(number))
        ++number;
    figures_.push_back(std::make_unique<Figure>(number, defaultAxesFontSize_));
    current_ = figures_.back().get();
    return *current_;
}

Figure& Graphics::currentFigure() {
    return current_ ? *current_ : newFigure();
}

Figure* Graphics::find(int number) const {
    for (const auto& f : figures_)
        if (f->number() == number) return f.get();
    return nullptr;
}

void Graphics::makeCurrent(int number) {
    Figure* f = find(number);
    if (!f) throw RuntimeError("There is no figure " + std::to_string(number) + ".");
    current_ = f;
}

void Graphics::close(int number) {
    if (current_ && current_->number() == number) current_ = nullptr;
    const auto found = std::find_if(figures_.begin(), figures_.end(),
                                    [number](const auto& f) { return f->number() == number; });
    if (found == figures_.end()) return;
    // A routine may still hold a reference to the figure or its axes when the user closes the
    // window; the object outlives its window so such a reference stays harmless.
    retired_.push_back(std::move(*found));
    figures_.erase(found);
    if (!current_ && !figures_.empty()) current_ = figures_.back().get();
}

void Graphics::closeAll() {
    figures_.clear();
    retired_.clear();
    current_ = nullptr;
}

Graphics& Graphics::shared() {
    static Graphics root;
    return root;
}

} // namespace qvrt
