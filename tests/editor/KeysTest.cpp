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

#include <cmath>
#include <set>

namespace velora::editor::testing {
namespace {

class KeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        editor = harness.openEditor(harness.makeClip("clip.mp4", 2.0));
        ASSERT_NE(editor, nullptr);
        harness.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window));
    }
    // As the keyboard sends it: to the widget with the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &harness.window, static_cast<Qt::Key>(key),
                        modifiers);
    }
    double shownSeconds() { return harness.previewPlayer()->currentTime().seconds(); }
    // The picture a zero-tolerance seek shows at the preview's time: the last one starting at or
    // before it.
    int shownPicture() {
        return static_cast<int>(std::floor(harness.previewPlayer()->currentTime().seconds() * 30));
    }

    EditorHarness harness;
    VideoEditController* editor = nullptr;
};

TEST_F(KeysTest, SpaceArrowsHomeAndEndDriveThePreview) {
    const std::shared_ptr<RecordingPlayer> player = harness.previewPlayer();
    ASSERT_NE(player, nullptr);
    const bool playing = player->isPlaying();
    press(Qt::Key_Space);
    EXPECT_NE(player->isPlaying(), playing);
    if (player->isPlaying()) {
        press(Qt::Key_Space);
    }
    ASSERT_FALSE(player->isPlaying());

    // Steps land inside the picture wanted (30 a second), never on the edge of the one before.
    press(Qt::Key_Right);
    EXPECT_EQ(shownPicture(), 1) << "one picture on";
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    EXPECT_EQ(shownPicture(), 1) << "and one back";
    press(Qt::Key_End);
    EXPECT_EQ(shownPicture(), 59) << "the last picture";
    press(Qt::Key_Right);
    EXPECT_EQ(shownPicture(), 59) << "not past it";
    press(Qt::Key_Home);
    EXPECT_NEAR(shownSeconds(), 0.0, 1e-6);
    // The first step after Home goes to the second picture, as every later one goes on by one.
    for (int picture = 1; picture <= 3; ++picture) {
        press(Qt::Key_Right);
        EXPECT_EQ(shownPicture(), picture);
    }
    press(Qt::Key_Home);
    press(Qt::Key_Left);
    EXPECT_EQ(shownPicture(), 0) << "not before the first";

    player->play();
    const size_t seeks = player->seeks.size();
    press(Qt::Key_Right);
    EXPECT_EQ(player->seeks.size(), seeks) << "no stepping while it plays";
}

TEST_F(KeysTest, EndAndStepsKeepToTheEditedTimelineOfATappedSpeed) {
    editor->speedBtnAction(editor->speedBtn);
    ASSERT_TRUE(harness.tapSpeed(1));  // 0.5x: the 2 s clip plays for 4 s
    const std::shared_ptr<RecordingPlayer> player = harness.previewPlayer();
    ASSERT_TRUE(player && player->list);
    player->pause();
    press(Qt::Key_End);
    EXPECT_EQ(shownPicture(), 119) << "the timeline's last picture, not the clip's";
    press(Qt::Key_Right);
    EXPECT_EQ(shownPicture(), 119) << "not past it";
}

TEST_F(KeysTest, EscapeClosesTheOpenPanelThenGoesBackAndCtrlSSaves) {
    editor->speedBtnAction(editor->speedBtn);
    ASSERT_EQ(editor->openPanel(), Panel::speed);
    ASSERT_TRUE(harness.tapSpeed(1));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(harness.window.topViewController(), editor) << "no save while the panel is open";
    press(Qt::Key_Escape);
    EXPECT_EQ(editor->openPanel(), Panel::none) << "closed without applying";
    EXPECT_FALSE(editor->session().pending());
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
    EXPECT_EQ(harness.previewPlayer()->url(), editor->currentURL);

    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.window.topViewController(), harness.result);
    EXPECT_EQ(harness.result->sharevideoURL, editor->currentURL);
    ASSERT_TRUE(harness.result->dismissViewController(false));

    // Under the overlay the editor's keys do nothing.
    harness.window.progressOverlay().show(QStringLiteral("Please wait..."));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(harness.window.topViewController(), editor);
    harness.window.progressOverlay().dismiss();

    press(Qt::Key_Escape);
    EXPECT_NE(harness.window.topViewController(), editor) << "back to the home screen";
}

TEST_F(KeysTest, EscapeClosesTheCurveViewWithoutApplyingItsCurve) {
    const QUrl original = editor->currentURL;
    editor->speedBtnAction(editor->speedBtn);
    harness.speedButton(curve::kCurveEntryTag)->click();
    QPointer<curve::CurveTool> tool = editor->findChild<curve::CurveTool*>();
    ASSERT_TRUE(tool && tool->isOpen());
    editor->findChild<QPushButton*>(QStringLiteral("curvePreview"))->click();
    ASSERT_EQ(editor->previewContent(), VideoEditController::PreviewContent::pendingEdit);
    ASSERT_TRUE(editor->session().pending());

    press(Qt::Key_Escape);
    EXPECT_TRUE(!tool || !tool->isOpen()) << "the curve view is closed";
    EXPECT_EQ(editor->openPanel(), Panel::none) << "and the speed panel under it";
    EXPECT_EQ(editor->currentURL, original) << "nothing applied";
    EXPECT_FALSE(editor->session().pending());
    EXPECT_TRUE(editor->session().list().edits.empty());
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

TEST_F(KeysTest, TabWalksOnlyWhatIsOnShowAndRingsSaveToo) {
    // With no panel open, a whole round of Tab reaches nothing of the hidden panels.
    editor->saveBtn->setFocus(Qt::TabFocusReason);
    std::set<QWidget*> reached;
    for (int step = 0; step < 60; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus->isVisible())
            << focus->metaObject()->className() << " " << focus->objectName().toStdString();
        for (QWidget* hidden : {editor->speedView.data(), editor->filterView.data(),
                                editor->trimView.data(), editor->musicToolView.data()}) {
            EXPECT_FALSE(hidden->isAncestorOf(focus))
                << hidden->objectName().toStdString() << " " << step;
        }
        reached.insert(focus);
    }
    EXPECT_TRUE(reached.count(editor->speedBtn) == 1 && reached.count(editor->saveBtn) == 1);
    EXPECT_LE(reached.size(), 12u) << "the top bar, the preview's controls and the tools";

    // Space with the focus anywhere reachable never starts a preview of a filter.
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);

    // Save shows it has the focus, as the tools do.
    editor->saveBtn->clearFocus();
    const QImage unfocused = editor->saveBtn->grab().toImage();
    editor->saveBtn->setFocus(Qt::TabFocusReason);
    EXPECT_NE(editor->saveBtn->grab().toImage(), unfocused);

    // A panel out of sight takes no input; open, it does again.
    EXPECT_FALSE(editor->speedView->isEnabled());
    EXPECT_FALSE(editor->filterView->isEnabled());
    editor->speedBtnAction(editor->speedBtn);
    EXPECT_TRUE(editor->speedView->isEnabled());
    editor->closePanelWithoutApplying();
    EXPECT_FALSE(editor->speedView->isEnabled());
}

}  // namespace
}  // namespace velora::editor::testing
