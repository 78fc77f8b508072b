// The editor's keys, pressed as a user presses them in the editor's window: Space, Left and
// Right, Home and End on the preview; Escape on an open panel and on the editor; Ctrl+S; and every
// tool button reachable by Tab, with a name for screen readers.

#include "EditorHarness.h"
#include "editor/curve/CurveTool.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace velora::editor::testing {
namespace {

// Opens the editor on a two-second clip, sends keys to whichever widget holds the focus, and reads
// the outcome from the preview player, the open panel and the window's top screen. The window must
// be active before a key is sent, because the focus that decides where the key goes depends on it.
// The player only records what it is asked, so a shown position is the last seek requested, not a
// decoded picture. State carries over within a test, so the order of the presses matters.
class KeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        editor = harness.openEditor(harness.makeClip("clip.mp4", 2.0));
        // A fatal failure in SetUp keeps the test body from running, so the tests use editor
        // without checking it again.
        ASSERT_NE(editor, nullptr);
        harness.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window));
    }
    // As the keyboard sends it: to the widget with the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Looked up at every press, since the previous key may have closed the widget that had the
        // focus. With no focus at all, the window gets the key.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &harness.window, static_cast<Qt::Key>(key),
                        modifiers);
    }
    // The player is fetched on each call, so this follows a replaced one. It reads zero until the
    // first seek and does not advance while playing.
    double shownSeconds() { return harness.previewPlayer()->currentTime().seconds(); }

    EditorHarness harness;
    VideoEditController* editor = nullptr;
};

TEST_F(KeysTest, SpaceArrowsHomeAndEndDriveThePreview) {
    const std::shared_ptr<RecordingPlayer> player = harness.previewPlayer();
    ASSERT_NE(player, nullptr);
    // The starting state is not assumed: Space must flip it, and a second Space is sent only if
    // the first one started playback. The stepping below needs a paused player.
    const bool playing = player->isPlaying();
    press(Qt::Key_Space);
    EXPECT_NE(player->isPlaying(), playing);
    if (player->isPlaying()) {
        press(Qt::Key_Space);
    }
    ASSERT_FALSE(player->isPlaying());

    press(Qt::Key_Right);
    EXPECT_NEAR(shownSeconds(), 1.0 / 30, 1e-4) << "one picture on";
    // Two presses that cancel out: 1/30 to 2/30 and back to 1/30 second.
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    EXPECT_NEAR(shownSeconds(), 1.0 / 30, 1e-4) << "and one back";
    press(Qt::Key_End);
    // End goes to the start of the last picture, 2.0 - 1/30 = about 1.967 s, not to the clip's end
    // at 2.0 s.
    EXPECT_NEAR(shownSeconds(), 2.0 - 1.0 / 30, 1e-3) << "the last picture";
    press(Qt::Key_Right);
    EXPECT_NEAR(shownSeconds(), 2.0 - 1.0 / 30, 1e-3) << "not past it";
    press(Qt::Key_Home);
    EXPECT_NEAR(shownSeconds(), 0.0, 1e-6);

    player->play();
    // Seeks are counted rather than positions compared, so even a seek to the same place would be
    // caught.
    const size_t seeks = player->seeks.size();
    press(Qt::Key_Right);
    EXPECT_EQ(player->seeks.size(), seeks) << "no stepping while it plays";
}

TEST_F(KeysTest, EscapeClosesTheOpenPanelThenGoesBackAndCtrlSSaves) {
    editor->speedBtnAction(editor->speedBtn);
    ASSERT_EQ(editor->openPanel(), Panel::speed);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(harness.window.topViewController(), editor) << "no save while the panel is open";
    press(Qt::Key_Escape);
    EXPECT_EQ(editor->openPanel(), Panel::none) << "closed without applying";
    // Nothing was rendered in this opening, so there is no render to leave behind.
    EXPECT_FALSE(editor->speedURL.isValid());

    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.window.topViewController(), harness.result);
    EXPECT_EQ(harness.result->sharevideoURL, editor->currentURL);
    // The result screen has to go before the next presses, or they would not be testing the
    // editor's keys.
    ASSERT_TRUE(harness.result->dismissViewController(false));

    // Under the overlay the editor's keys do nothing.
    harness.window.progressOverlay().show(QStringLiteral("Please wait..."));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(harness.window.topViewController(), editor);
    // The overlay must be gone before Escape is pressed, as it blocks that key too.
    harness.window.progressOverlay().dismiss();

    press(Qt::Key_Escape);
    // Only the pointer's value is compared, so this holds even if going back has destroyed the
    // editor.
    EXPECT_NE(harness.window.topViewController(), editor) << "back to the home screen";
}

TEST_F(KeysTest, EscapeClosesTheCurveViewWithoutApplyingItsRender) {
    const QUrl original = editor->currentURL;
    editor->speedBtnAction(editor->speedBtn);
    harness.speedButton(curve::kCurveEntryTag)->click();
    // A QPointer turns null if closing the view deletes it, so the check after Escape can accept
    // either a deleted or a closed tool.
    QPointer<curve::CurveTool> tool = editor->findChild<curve::CurveTool*>();
    ASSERT_TRUE(tool && tool->isOpen());
    editor->findChild<QPushButton*>(QStringLiteral("curvePreview"))->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !harness.window.progressOverlay().isShown(); }, 60000));
    // The render has to be on show first; otherwise finding the current clip in the preview after
    // Escape would prove nothing.
    ASSERT_EQ(editor->previewContent(), VideoEditController::PreviewContent::speedRender);

    press(Qt::Key_Escape);
    EXPECT_TRUE(!tool || !tool->isOpen()) << "the curve view is closed";
    EXPECT_EQ(editor->openPanel(), Panel::none) << "and the speed panel under it";
    EXPECT_EQ(editor->currentURL, original) << "nothing applied";
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
    EXPECT_EQ(harness.previewPlayer()->url(), original);
    EXPECT_EQ(harness.window.topViewController(), editor) << "Escape did not also go back";
}

TEST_F(KeysTest, EveryToolButtonIsReachedByTabAndNamed) {
    ui::ToolButton* tools[] = {editor->speedBtn, editor->filterBtn, editor->reverseBtn,
                               editor->trimBtn, editor->musicBtn};
    for (ui::ToolButton* tool : tools) {
        // Tests the one bit, so policies that combine Tab with click focus pass as well.
        EXPECT_TRUE(tool->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(tool->accessibleName().isEmpty());
    }
    EXPECT_EQ(editor->speedBtn->accessibleName(), "Speed");
    for (auto* button : editor->speedScrollView->widget()->findChildren<ui::ToolButton*>()) {
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->tag();
    }
    // Tab goes from tool to tool; Space presses the focused one rather than playing.
    editor->speedBtn->setFocus(Qt::TabFocusReason);
    // Sent to the focused button itself, so the focus moves by the real tab order, from speed to
    // filter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor->filterBtn);
    press(Qt::Key_Space);
    EXPECT_EQ(editor->openPanel(), Panel::filter) << "Space pressed the filter tool";
}

}  // namespace
}  // namespace velora::editor::testing
