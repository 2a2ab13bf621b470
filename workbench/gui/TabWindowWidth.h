#pragma once

#include <QHash>
#include <QObject>

class QTabWidget;
class QWidget;

namespace quorvex {

// The main window's width follows its tab: Edit Plot Mode wants room for eight charts and
// the process list, the General tab for the settings and the raster. Each tab keeps the width
// the window last had while that tab was shown, and gets it back when it is chosen again.
class TabWindowWidth : public QObject {
    Q_OBJECT
public:
    TabWindowWidth(QWidget* window, QTabWidget* tabs);

private:
    void follow(int index);

    QWidget* window_;
    QTabWidget* tabs_;
    int current_;
    QHash<int, int> widths_;
};

} // namespace quorvex
