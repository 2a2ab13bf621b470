#include "TabWindowWidth.h"

#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace quorvex {

TabWindowWidth::TabWindowWidth(QWidget* window, QTabWidget* tabs)
    : QObject(tabs), window_(window), tabs_(tabs), current_(tabs->currentIndex()) {
    connect(tabs_, &QTabWidget::currentChanged, this, &TabWindowWidth::follow);
}

void TabWindowWidth::follow(int index) {
    widths_[current_] = window_->width();
    current_ = index;
    // A maximised or full-screen window stays as the user made it.
    if (!widths_.contains(index) || window_->isMaximized() || window_->isFullScreen()) return;
    // A width the window had before on this tab; it may since have grown a larger minimum.
    window_->resize(std::max(widths_[index], window_->minimumSizeHint().width()),
                    window_->height());
}

} // namespace quorvex
