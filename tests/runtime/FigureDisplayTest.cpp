/*
 * Tests figure windows shown on the offscreen platform: waiting for a key, closing a window during
 * that wait, and the run ending once the last window closes. Each test queues a single-shot timer
 * that acts on the shown windows from inside the event loop run by waitForKey or finish, then
 * checks what that call returns. A fixture watchdog closes every top-level window and exits the
 * loop after five seconds, setting timedOut_, which each test asserts stayed false.
 */
#include "QtSupport.h"

#include "qvrt/FigureDisplay.h"
#include "qvrt/Graphics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include <cstdlib>

using namespace qvrt;

namespace {

// Windows are real here (on the offscreen platform): no figure directory is set.
class FigureDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        unsetenv("QUORVEX_FIGURE_DIR");
        Graphics::shared().closeAll();
        // A broken wait would hang the suite; end any event loop after a few seconds.
        watchdog_ = new QTimer;
        watchdog_->setSingleShot(true);
        // The lambda captures this, so the timer must not outlive the fixture; TearDown deletes it
        // first.
        QObject::connect(watchdog_, &QTimer::timeout, [this] {
            timedOut_ = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
            QApplication::exit(0);
        });
        watchdog_->start(5000);
    }
    void TearDown() override {
        // Deleting the watchdog stops it, so it cannot fire during the cleanup below or after the
        // fixture is gone.
        delete watchdog_;
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Lets the close events just sent be handled before the figures are closed.
        QApplication::processEvents();
        Graphics::shared().closeAll();
    }

    // The figure windows, which come from their module.
    static std::vector<QMainWindow*> figureWindows() {
        std::vector<QMainWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<QMainWindow*>(w);
                f && f->inherits("qvrt::FigureWindow") && f->isVisible())
                out.push_back(f);
        return out;
    }

    QTimer* watchdog_ = nullptr;
    bool timedOut_ = false;
};

} // namespace

TEST_F(FigureDisplayTest, WaitForKeyShowsTheFiguresAndReturnsOnAKeyPress) {
    figure().gca().bar(Matrix{{1, 2}}, Matrix{{1, 2}}, 'r');
    figure().gca().plot(Matrix{{1, 2}}, Matrix{{1, 2}}, 'k');
    std::size_t windowsDuringWait = 0;
    // Fires 50 ms into the wait, inside waitForKey's event loop, when both windows are expected to
    // be shown.
    QTimer::singleShot(50, [&] {
        const auto windows = figureWindows();
        windowsDuringWait = windows.size();
        if (windows.empty()) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // One key press on one window ends the wait, and both figures remain afterwards.
        QApplication::sendEvent(windows.back()->centralWidget(), &press);
    });
    EXPECT_TRUE(waitForKey());
    EXPECT_FALSE(timedOut_);
    EXPECT_EQ(windowsDuringWait, 2u);
    EXPECT_EQ(Graphics::shared().figures().size(), 2u);
}

TEST_F(FigureDisplayTest, ClosingTheWindowInsteadOfPressingAKeyEndsTheWaitAsStopped) {
    figure().gca().bar(Matrix{{1, 2}}, Matrix{{1, 2}}, 'r');
    QString hint;
    QTimer::singleShot(50, [&] {
        const auto windows = figureWindows();
        if (windows.empty()) return;
        // The hint is read before the close, while the status bar still shows it.
        hint = windows.front()->statusBar()->currentMessage();
        windows.front()->close();
    });
    EXPECT_FALSE(waitForKey());
    EXPECT_FALSE(timedOut_);
    EXPECT_TRUE(hint.startsWith("Press a key")) << hint.toStdString();
    EXPECT_FALSE(Graphics::shared().hasFigures());
}

TEST_F(FigureDisplayTest, TheRunEndsWhenTheLastFigureWindowIsClosed) {
    figure().gca().bar(Matrix{{1, 2}}, Matrix{{1, 2}}, 'r');
    figure();
    QTimer::singleShot(50, [&] {
        auto windows = figureWindows();
        // An ASSERT here returns from the lambda only; the watchdog would then end the loop.
        ASSERT_EQ(windows.size(), 2u);
        windows.front()->close();
        QApplication::processEvents();
        // A closed window takes its figure with it; the other stays.
        EXPECT_EQ(Graphics::shared().figures().size(), 1u);
        EXPECT_EQ(figureWindows().size(), 1u);
        figureWindows().front()->close();
    });
    EXPECT_EQ(FigureDisplay::shared().finish(), 0);
    EXPECT_FALSE(timedOut_);
    EXPECT_FALSE(Graphics::shared().hasFigures());
}
