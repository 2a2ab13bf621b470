// The figure windows' module: the screen behind FigureDisplay when a program shows its
// figures, and the application with widgets. Built as libquorvex_figure_windows and loaded
// by figureWindowsModule(); what it uses of the run-time (the shared root, the renderer, the
// export) it takes from the program that loads it.

#include "qvrt/FigureScreen.h"
#include "qvrt/FigureWindow.h"
#include "qvrt/Graphics.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <map>
#include <vector>

namespace qvrt {

namespace {

class FigureWindowScreen : public QObject, public FigureScreen {
public:
    void showFigures() override {
        Graphics& root = Graphics::shared();
        // Windows whose figure has gone (closed by the routine) go too.
        for (auto it = windows_.begin(); it != windows_.end();) {
            if (!it->second || !root.find(it->first)) {
                if (it->second) it->second->deleteLater();
                it = windows_.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& figure : root.figures()) {
            auto& window = windows_[figure->number()];
            if (!window) {
                window = new FigureWindow(figure->number());
                connect(window, &FigureWindow::closed, this, [this](int number) {
                    windows_.erase(number);
                    Graphics::shared().close(number);
                });
                window->show();
            }
            window->refresh();
        }
    }

    bool pause(int wait, int closeAt) override {
        showFigures();
        QEventLoop loop;
        bool keyPressed = false;
        if (closeAt > 0 && wait <= closeAt) {
            // What a user does, for runs no one sits at: a key press at every wait before the
            // chosen one, then the windows' Close. The same events reach the same windows, so
            // each wait ends the way it ends for the user.
            const bool close = wait == closeAt;
            QTimer::singleShot(0, &loop, [this, close] {
                std::vector<QPointer<FigureWindow>> open;
                for (const auto& [number, window] : windows_)
                    if (window) open.push_back(window);
                if (open.empty()) return;
                if (!close) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                                    QStringLiteral(" "));
                    QCoreApplication::sendEvent(open.front()->centralWidget(), &press);
                    return;
                }
                for (const QPointer<FigureWindow>& window : open)
                    if (window) window->close();
            });
        }
        for (const auto& [number, window] : windows_) {
            if (!window) continue;
            window->setWaiting(true);
            connect(window, &FigureWindow::keyPressed, &loop, [&] {
                keyPressed = true;
                loop.quit();
            });
            // Closing the last window would otherwise leave the pause waiting for nothing.
            // The closed window has already been dropped when this runs.
            connect(window, &FigureWindow::closed, &loop, [&] {
                for (const auto& [other, open] : windows_)
                    if (open) return;
                loop.quit();
            });
        }
        loop.exec();
        for (const auto& [number, window] : windows_)
            if (window) window->setWaiting(false);
        return keyPressed;
    }

    int runUntilClosed() override {
        showFigures();
        QApplication::setQuitOnLastWindowClosed(true);
        return QApplication::exec();
    }

private:
    std::map<int, QPointer<FigureWindow>> windows_;
};

QCoreApplication* makeApplication(int& argc, char** argv) {
    return new QApplication(argc, argv);
}

FigureScreen* makeScreen() {
    return new FigureWindowScreen;
}

} // namespace

} // namespace qvrt

extern "C" Q_DECL_EXPORT const qvrt::FigureWindowsModule* quorvex_figure_windows() {
    static const qvrt::FigureWindowsModule module{qvrt::makeApplication, qvrt::makeScreen};
    return &module;
}
