#include "TabWindowWidth.h"

#include <QScreen>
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
    int width = std::max(widths_[index], window_->minimumSizeHint().width());
    if (const QScreen* screen = window_->screen())
        width = std::min(width, screen->availableGeometry().width());
    window_->resize(width, window_->height());
}

} // namespace quorvex
