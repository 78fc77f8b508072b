// The progress overlay covers the window, keeps every kind of input from what it covers, and can
// be dismissed from a worker thread.

#include "ui/MainWindow.h"
#include "ui/ProgressOverlay.h"
#include "ui/ViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

using velora::ui::MainWindow;
using velora::ui::ProgressOverlay;
using velora::ui::ViewController;

class ProgressOverlayTest : public ::testing::Test {
  protected:
    // The window must be shown and exposed before any test clicks, because clickThroughWindow
    // sends its events to the native window handle.
    void SetUp() override {
        auto* screen = new ViewController;
        button_ = new QPushButton(QStringLiteral("Speed"), screen);
        button_->setGeometry(40, 600, 120, 44);
        QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
        window_.setRootViewController(screen);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // A click as the window system delivers it: to whatever widget is at that point.
    void clickThroughWindow() {
        const QPoint centre = button_->mapTo(&window_, button_->rect().center());
        QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, centre);
    }

    MainWindow window_;
    QPushButton* button_ = nullptr;
    // Counts only the clicks that reached the button, which is how the tests tell whether input
    // got past the overlay.
    int clicks_ = 0;
};

// The setters run first, so the resets are checked after an explicit choice. The casts pin the
// numeric values of the defaults, so renumbering those enumerators fails here even if the names
// stay the same.
TEST_F(ProgressOverlayTest, ResetsGiveTheDefaultStyleAnimationAndMask) {
    ProgressOverlay& overlay = window_.progressOverlay();
    overlay.setDefaultStyle(ProgressOverlay::Style::Dark);
    overlay.setDefaultAnimationType(ProgressOverlay::AnimationType::Native);
    overlay.setDefaultMaskType(ProgressOverlay::MaskType::Black);
    overlay.resetDefaultStyle();
    overlay.resetDefaultAnimationType();
    overlay.resetDefaultMaskType();
    EXPECT_EQ(static_cast<int>(overlay.defaultStyle()), 0);
    EXPECT_EQ(static_cast<int>(overlay.defaultAnimationType()), 0);
    EXPECT_EQ(static_cast<int>(overlay.defaultMaskType()), 4);
}

TEST_F(ProgressOverlayTest, CoversTheWholeWindowAndSwallowsInputUntilDismissedFromAWorker) {
    // This first click proves that the computed point hits the button. Without it, a wrong
    // position would also leave the count unchanged later and the test would pass for nothing.
    clickThroughWindow();
    ASSERT_EQ(clicks_, 1) << "the button works before the overlay is shown";

    ProgressOverlay& overlay = window_.progressOverlay();
    overlay.show(QStringLiteral("Please wait..."));
    EXPECT_TRUE(overlay.isShown());
    EXPECT_EQ(overlay.status(), "Please wait...");
    QWidget* view = overlay.view();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), window_.rect());
    // The hit test has to return the overlay's view itself, not merely find the button hidden.
    const QPoint buttonInWindow = button_->mapTo(&window_, button_->rect().center());
    EXPECT_EQ(window_.childAt(buttonInWindow), view) << "the overlay is on top of the button";

    clickThroughWindow();
    QTest::mouseClick(button_, Qt::LeftButton);  // straight at the button, past the overlay
    // Keys go to the button directly after asking for focus, so blocking the mouse alone would not
    // be enough to keep the count at 1.
    button_->setFocus();
    QTest::keyClick(button_, Qt::Key_Space);
    QTest::keyClick(button_, Qt::Key_Return);
    EXPECT_EQ(clicks_, 1) << "nothing under the overlay reacted";

    // A second show without a dismiss between them replaces the text of the overlay already up.
    overlay.show(QStringLiteral("Reversing Video..."));
    EXPECT_EQ(overlay.status(), "Reversing Video...");
    window_.resize(500, 700);
    EXPECT_EQ(view->geometry(), window_.rect()) << "follows the window's size";

    // The join only guarantees that dismiss() has returned on the worker. Hiding the view may need
    // the GUI thread's event loop, so the test waits for it.
    std::thread worker([&overlay] { overlay.dismiss(); });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isShown(); }, 5000));
    EXPECT_FALSE(view->isVisible());
    clickThroughWindow();
    EXPECT_EQ(clicks_, 2) << "input reaches the screen again";
}

TEST_F(ProgressOverlayTest, DismissOnTheGuiThreadIsImmediateAndHarmlessWhenHidden) {
    ProgressOverlay& overlay = window_.progressOverlay();
    // Dismissing while nothing is shown must leave the overlay usable, which the show that follows
    // relies on.
    overlay.dismiss();
    EXPECT_FALSE(overlay.isShown());
    overlay.show(QStringLiteral("Trimming..."));
    // The checks come straight after this call with no events processed, so on the GUI thread the
    // hiding cannot be left to a queued task.
    overlay.dismiss();
    EXPECT_FALSE(overlay.isShown());
    EXPECT_FALSE(overlay.view()->isVisible());
    clickThroughWindow();
    EXPECT_EQ(clicks_, 1);
}

TEST_F(ProgressOverlayTest, ShowsTheWorksProgressAndItsCancelButtonIsTheOnlyWayThrough) {
    ProgressOverlay& overlay = window_.progressOverlay();
    // The overlay reads this through the callback, so changing the variable stands for progress in
    // the work. Both 0.25 and 0.5 are exact in binary, so comparing floats for equality holds.
    float done = 0.25f;
    int cancels = 0;
    // The braces hold two callbacks: the first reports progress, the second is told to cancel.
    overlay.show(QStringLiteral("Please wait..."), {[&] { return done; }, [&] { ++cancels; }});
    EXPECT_EQ(overlay.shownProgress(), 0.25f) << "shown at once";
    done = 0.5f;
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.shownProgress() == 0.5f; }, 2000))
        << "and followed while the work runs";

    QAbstractButton* cancel = overlay.cancelButton();
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->accessibleName(), "Cancel");
    EXPECT_TRUE(cancel->hasFocus()) << "Return or Space cancels too";
    clickThroughWindow();
    EXPECT_EQ(clicks_, 0) << "what the overlay covers still takes nothing";
    // Clicked by window position, as the covered button was, so the hit test must let the cancel
    // button through.
    const QPoint cancelInWindow = cancel->mapTo(&window_, cancel->rect().center());
    QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, cancelInWindow);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(overlay.isCancelling());
    EXPECT_EQ(overlay.status(), "Cancelling...");
    EXPECT_FALSE(cancel->isEnabled());
    // A second click and an Escape both arrive while cancelling is under way, and neither may call
    // the callback again.
    QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, cancelInWindow);
    QTest::keyClick(overlay.view(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1) << "asked once";
    EXPECT_TRUE(overlay.isShown()) << "the work's own end dismisses the overlay";

    overlay.dismiss();
    EXPECT_FALSE(overlay.shownProgress());
    EXPECT_FALSE(overlay.isCancelling());

    // Escape cancels as the button does; a show without work has neither bar nor button.
    overlay.show(QStringLiteral("Trimming..."), {{}, [&] { ++cancels; }});
    // An empty progress callback means there is no progress to show, yet cancelling still works.
    EXPECT_FALSE(overlay.shownProgress());
    // Sent to whichever widget holds the focus, so the key must work from there and not only from
    // the overlay's view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 2);
    // Shown over an overlay that is still cancelling: the new show has to drop both the old cancel
    // callback and the cancelling state.
    overlay.show(QStringLiteral("Reversing Video..."));
    EXPECT_FALSE(overlay.cancelButton()->isVisible());
    EXPECT_FALSE(overlay.isCancelling());
    QTest::keyClick(overlay.view(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 2) << "nothing to cancel";
    overlay.dismiss();
    clickThroughWindow();
    EXPECT_EQ(clicks_, 1);
}

}  // namespace
