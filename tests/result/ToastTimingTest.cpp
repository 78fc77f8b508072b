// The toast's timing after load: hidden until half a second has passed, fully visible for one
// second, then fading out over three seconds with an ease-out curve. The fade is checked on the
// fade animation's own time line, so the machine's load cannot change the result.

#include "ResultScreenFixture.h"

#include "result/ToastLabel.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QElapsedTimer>

namespace {

using velora::platform::PhotoAuthorization;
using velora::result::RateShareController;
using velora::testing::ResultScreenFixture;

class ToastTimingTest : public ResultScreenFixture, public ::testing::Test {};

TEST_F(ToastTimingTest, VisibleAtHalfASecondFadingFromOneAndAHalfGoneAtFourAndAHalf) {
    settings_.setPhotoLibraryAuthorization(PhotoAuthorization::Authorized);
    QElapsedTimer sinceLoad;
    sinceLoad.start();
    RateShareController* screen = presentResult();
    velora::result::ToastLabel* toast = screen->toastLbl;
    EXPECT_EQ(toast->alpha(), 0.0);
    EXPECT_FALSE(toast->isVisible());

    QTest::qWait(350);
    EXPECT_EQ(toast->alpha(), 0.0) << "a timer never fires early";
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast->alpha() == 1.0; }, 5000));
    EXPECT_GE(sinceLoad.elapsed(), RateShareController::toastDelayMs);
    EXPECT_TRUE(toast->isVisible());

    // The running fade is the toast's own child (ui::animateProperty's ownership).
    auto* fade = toast->findChild<QAbstractAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->totalDuration(),
              RateShareController::toastHoldMs + RateShareController::toastFadeMs);
    fade->pause();
    const QEasingCurve easeOut(QEasingCurve::OutQuad);
    // Milliseconds after the toast appeared (0.5 s after load), and the alpha then.
    const struct {
        int ms;
        double alpha;
    } timeline[] = {
        {0, 1.0},
        {500, 1.0},
        {999, 1.0},
        {1000, 1.0},
        {1750, 1.0 - easeOut.valueForProgress(0.25)},
        {2500, 1.0 - easeOut.valueForProgress(0.5)},
        {3250, 1.0 - easeOut.valueForProgress(0.75)},
    };
    for (const auto& moment : timeline) {
        fade->setCurrentTime(moment.ms);
        EXPECT_NEAR(toast->alpha(), moment.alpha, 1e-3) << "at " << moment.ms << " ms";
    }
    EXPECT_LT(toast->alpha(), 0.1) << "ease-out: most of the fading is done early";
    fade->setCurrentTime(4000);  // 4.5 s after load
    EXPECT_EQ(toast->alpha(), 0.0);
    EXPECT_FALSE(toast->isVisible());
}

}  // namespace
