// Panel offsets: where a panel sits for each constant the screens use, instantly and animated.

#include "ui/Animation.h"
#include "ui/BottomConstraint.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using velora::ui::AnimationOptions;
using velora::ui::BottomConstraint;
using Direction = BottomConstraint::Direction;

// An iPhone-like portrait host would add nothing here: the numbers only have to leave room below,
// because a shown or hidden position is measured from the host's 844 high bottom edge.
constexpr int hostWidth = 390;
constexpr int hostHeight = 844;
constexpr int panelHeight = 120;

// The direction decides the sign of an offset from the host's bottom edge. The speed panel at -80
// has its bottom at 844 - 80 = 764, and at 300 its top is at 844 + 300 - 120 = 1024. The popup
// counts the other way, so it hides at -550.
struct PanelCase {
    const char* panel;
    Direction direction;
    qreal shown;
    qreal hidden;
    int shownBottom;  // the panel's bottom edge, from the host's top, when shown
};

// The speed panel sits on top of the 80-high tool bar; the filter panel and popup reach the
// bottom edge. Hidden, each is entirely below the host.
const PanelCase panelCases[] = {
    {"speed", Direction::PositiveMovesDown, -80, 300, hostHeight - 80},
    {"filter", Direction::PositiveMovesDown, 0, 300, hostHeight},
    {"popup", Direction::PositiveMovesUp, 0, -550, hostHeight},
};

class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_.resize(hostWidth, hostHeight);
        // The host owns the panel through Qt's parent link, so nothing deletes it here.
        panel_ = new QWidget(&host_);
        panel_->resize(100, panelHeight);
    }
    // The instant setting outlives the test object, so it is switched off here, which also covers
    // a test that stopped at a failed assertion.
    void TearDown() override { velora::ui::setAnimationsInstant(false); }

    QWidget host_;
    QWidget* panel_ = nullptr;
};

TEST_F(AnimationTest, InstantModeLandsEveryPanelOnItsEndValueBeforeReturning) {
    velora::ui::setAnimationsInstant(true);
    for (const PanelCase& c : panelCases) {
        SCOPED_TRACE(c.panel);
        BottomConstraint constraint(panel_, c.hidden, c.direction);
        EXPECT_GE(panel_->y(), hostHeight) << "starts hidden below the host";
        EXPECT_EQ(panel_->width(), hostWidth);

        // No event loop runs between the call and the checks, so the completion has to come from
        // inside animateConstant.
        bool completed = false;
        constraint.animateConstant(c.shown, {}, [&] { completed = true; });
        EXPECT_TRUE(completed);
        EXPECT_EQ(constraint.constant(), c.shown);
        EXPECT_EQ(constraint.presentedConstant(), c.shown);
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the + 1.
        EXPECT_EQ(panel_->geometry().bottom() + 1, c.shownBottom);

        constraint.animateConstant(c.hidden);
        EXPECT_GE(panel_->y(), hostHeight);
    }
}

TEST_F(AnimationTest, AnimatedOffsetKeepsTheNewConstantAndArrivesAtTheEnd) {
    BottomConstraint constraint(panel_, 300);
    bool completed = false;
    constraint.animateConstant(-80, AnimationOptions{}, [&] { completed = true; });
    EXPECT_EQ(constraint.constant(), -80) << "the constant changes at once, like a constraint's";
    EXPECT_EQ(constraint.presentedConstant(), 300) << "the panel itself has not moved yet";
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 5000));
    EXPECT_EQ(constraint.presentedConstant(), -80);
    EXPECT_EQ(panel_->geometry().bottom() + 1, hostHeight - 80);
}

TEST_F(AnimationTest, ReplacedAnimationStillCompletesOnceAndTheLastTargetWins) {
    BottomConstraint constraint(panel_, 300);
    int firstCompletions = 0;
    int secondCompletions = 0;
    constraint.animateConstant(-80, {}, [&] { ++firstCompletions; });
    constraint.animateConstant(
        0, AnimationOptions{.durationMs = 200, .delayMs = 100, .curve = QEasingCurve::OutCubic},
        [&] { ++secondCompletions; });
    // Checked before any event is processed: replacing an animation completes it within the second
    // animateConstant call.
    EXPECT_EQ(firstCompletions, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondCompletions == 1; }, 5000));
    // The extra wait gives a late second completion from either animation time to show up in the
    // counts.
    QTest::qWait(50);
    EXPECT_EQ(firstCompletions, 1);
    EXPECT_EQ(secondCompletions, 1);
    EXPECT_EQ(constraint.presentedConstant(), 0);
}

TEST_F(AnimationTest, PanelFollowsItsHostWhenTheWindowIsResized) {
    BottomConstraint constraint(panel_, -80);
    host_.show();  // hidden widgets get their resize events only when shown
    host_.resize(500, 700);
    EXPECT_EQ(panel_->width(), 500);
    EXPECT_EQ(panel_->geometry().bottom() + 1, 700 - 80);
}

}  // namespace
