// The editor screen on a real clip: what loading sets up, the tool bar, the speed panel's
// position, the music tool, the tools that are not there yet, save and back.

#include "EditorHarness.h"
#include "editor/Toast.h"
#include "ui/BottomConstraint.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tags.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velora::editor::testing {
namespace {

using ui::ToolButton;

// Colour of the caption under the tool with this tag. Button and caption share the tag, so the
// lookup may return the button; the cast then gives null and the labels directly in the bar are
// searched instead. The tag must belong to a caption, as the result is used without a check.
QColor captionColor(QWidget* bottomView, int tag) {
    auto* caption = qobject_cast<QLabel*>(ui::viewWithTag(bottomView, tag));
    if (caption == nullptr) {
        for (QLabel* label : bottomView->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (ui::tagOf(label) == tag) {
                caption = label;
            }
        }
    }
    // Qt may put off applying a style until a widget is shown; this applies it now, so the palette
    // read next is the final one.
    caption->ensurePolished();
    return caption->palette().color(QPalette::WindowText);
}

// Gives each test its own harness, a two-second clip and an editor already open on it. `editor` is
// the pointer the harness holds too, and it is not owned here: once the screen is closed it must
// not be used.
class EditorScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clip = harness.makeClip("clip.mp4");
        editor = harness.openEditor(clip);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use `editor`
        // without checking it.
        ASSERT_NE(editor, nullptr);
    }
    std::vector<ToolButton*> toolButtons() const {
        return {editor->speedBtn, editor->filterBtn, editor->reverseBtn, editor->trimBtn,
                editor->musicBtn};
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

TEST_F(EditorScreenTest, LoadingPlaysTheHandedOverClipWithEveryPanelHidden) {
    EXPECT_EQ(editor->selectedUrl, fileUrl(clip));
    EXPECT_EQ(editor->currentURL, editor->selectedUrl);
    ASSERT_TRUE(editor->asset);
    // The tolerance is one and a half frames at 30 fps, room for an encoded length that is not
    // exactly two seconds.
    EXPECT_NEAR(editor->asset->duration().seconds(), 2.0, 0.05);

    // The preview plays the clip, letter-boxed on black, inside playerView.
    auto player = harness.previewPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(editor->player, editor->vcPlayer->player());
    EXPECT_EQ(player->url(), editor->currentURL);
    EXPECT_TRUE(player->isPlaying());
    QWidget* preview = editor->vcPlayer->view();
    EXPECT_EQ(preview->parentWidget(), editor->playerView);
    // The preview is a child of playerView, so filling it means matching its rect(), which starts
    // at 0,0. The next check is needed because two empty rectangles would match as well.
    EXPECT_EQ(preview->geometry(), editor->playerView->rect());
    EXPECT_FALSE(editor->playerView->rect().isEmpty());
    EXPECT_EQ(harness.previewController().background(), QColor(Qt::black));
    EXPECT_EQ(harness.previewController().gravity(), VideoGravity::resizeAspect);
    EXPECT_TRUE(harness.previewController().controlsShown());

    EXPECT_FALSE(editor->trimView->isVisible());
    EXPECT_FALSE(editor->musicToolView->isVisible());
    EXPECT_TRUE(editor->saveBtn->isVisible());
    // The constant is the offset of the panel's bottom edge from the screen's, positive downwards.
    // At 300 the whole panel lies below the screen, which the geometry check confirms; the panel
    // is moved away, so its visibility flag would not tell.
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(), 300);
    EXPECT_GE(editor->speedView->geometry().top(), editor->height());
    for (ToolButton* tool : toolButtons()) {
        EXPECT_FALSE(tool->isSelected());
    }
    // Other tests look up the music caption by this number.
    EXPECT_EQ(ui::tagOf(editor->musicBtn), 4);

    // The other fields start as the session expects them.
    EXPECT_TRUE(editor->speedURL.isEmpty());
    EXPECT_TRUE(editor->mutableVideoURL.isEmpty());
    EXPECT_FALSE(editor->isFilterApplied);
    EXPECT_TRUE(editor->isPlaying);
    EXPECT_TRUE(editor->isSliderEnd);
    EXPECT_EQ(editor->strSelectedEffect, "None");
    EXPECT_EQ(editor->speedArr,
              QStringList({"0.25", "0.50", "0.75", "1.0", "1.25", "1.50", "1.75", "2.0"}));
    EXPECT_FALSE(editor->playerTrim);
    EXPECT_FALSE(editor->thumbTime);
    EXPECT_FALSE(editor->thumbtimeSeconds);
    EXPECT_EQ(editor->videoPlaybackPosition, 0);
    EXPECT_TRUE(editor->startTimestr.isEmpty());
    EXPECT_TRUE(editor->endTimestr.isEmpty());
}

TEST_F(EditorScreenTest, SpeedPanelStripFollowsItsGeometry) {
    QScrollArea* strip = editor->speedScrollView;
    EXPECT_EQ(strip->parentWidget(), editor->speedView);
    EXPECT_EQ(strip->geometry(), editor->speedView->rect());
    EXPECT_EQ(strip->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(strip->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(editor->speedScrollViewCount, 7);
    // The eight factors and the Curve entry after them.
    EXPECT_EQ(strip->widget()->minimumSize(), QSize(594, 5));
    for (int i = 0; i < 8; ++i) {
        ToolButton* button = harness.speedButton(i);
        ASSERT_NE(button, nullptr) << i;
        // Buttons are 50 wide and start 65 apart, which leaves gaps of 15. The last factor, i = 7,
        // covers 460 to 510, and the Curve entry has the rest of the 594.
        EXPECT_EQ(button->geometry(), QRect(5 + 65 * i, 5, 50, 50));
        EXPECT_EQ(button->cornerRadius(), 5);
        EXPECT_FALSE(button->image(ToolButton::State::Normal).isNull());
        // Compared as images because QPixmap has no equality operator.
        EXPECT_NE(button->image(ToolButton::State::Selected).toImage(),
                  button->image(ToolButton::State::Normal).toImage());
        EXPECT_FALSE(button->isSelected());
    }
}

// The finger goes down on a button, and since the strip moves along with it, it is still over that
// button when it lifts. An ordinary button would take that for a click, so the test counts clicks
// as well as the distance scrolled.
TEST_F(EditorScreenTest, DraggingTheSpeedStripScrollsItWithoutTappingAButton) {
    editor->speedBtnAction(editor->speedBtn);
    ToolButton* first = harness.speedButton(0);
    QScrollBar* bar = editor->speedScrollView->horizontalScrollBar();
    // Without a scroll range the bar would stay at 0 and the final comparison would pass with
    // nothing scrolled.
    ASSERT_GT(bar->maximum(), 0);  // 594 wide in a narrower panel
    ASSERT_EQ(bar->value(), 0);
    QSignalSpy taps(first, &ToolButton::clicked);
    // A finger put down on the first button, then moved left while the strip follows it.
    const QPointF origin = first->mapToGlobal(QPointF(25, 25));
    auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF global = origin + QPointF(x, 0);
        // The local position is worked out anew for each event from where the button is now. A
        // move carries no button of its own; the one held down is given in `buttons`.
        QMouseEvent event(type, first->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(first, &event);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    send(QEvent::MouseMove, -40, Qt::LeftButton);
    // Offsets count from the press and do not add up: after -40 and -90 the strip has moved 90,
    // not 130.
    send(QEvent::MouseMove, -90, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, -90, Qt::NoButton);
    // The bar stops at its end, so a range shorter than the drag limits the expected value.
    EXPECT_EQ(bar->value(), qMin(90, bar->maximum()));
    EXPECT_EQ(taps.count(), 0);
    EXPECT_FALSE(first->isSelected());
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
}

TEST_F(EditorScreenTest, SpeedToolMarksItselfPausesAndSlidesThePanelUp) {
    // Makes sure the preview plays beforehand; otherwise finding it paused below would prove
    // nothing.
    ASSERT_TRUE(harness.previewPlayer()->isPlaying());
    QTest::mouseClick(editor->speedBtn, Qt::LeftButton);

    EXPECT_TRUE(editor->speedBtn->isSelected());
    for (ToolButton* other : {editor->filterBtn.data(), editor->reverseBtn.data(),
                              editor->trimBtn.data(), editor->musicBtn.data()}) {
        EXPECT_FALSE(other->isSelected());
    }
    EXPECT_FALSE(editor->saveBtn->isVisible());
    EXPECT_FALSE(editor->musicToolView->isVisible());
    EXPECT_FALSE(harness.previewPlayer()->isPlaying());
    const int speedTag = ui::tagOf(editor->speedBtn);
    for (ToolButton* tool : toolButtons()) {
        EXPECT_EQ(captionColor(editor->bottomView, tool->tag()),
                  tool->tag() == speedTag ? ui::theme::highlight : QColor(Qt::white));
    }
    // Shown: the panel's bottom edge 80 above the screen's, right on the tool bar.
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(), -80);
    // QRect::bottom() is the last row inside the rectangle, one less than its edge. In an editor
    // 844 high the panel's edge is at 764, which is also where the tool bar's top must be.
    EXPECT_EQ(editor->speedView->geometry().bottom() + 1, editor->height() - 80);
    EXPECT_EQ(editor->bottomView->geometry().top(), editor->height() - 80);
    EXPECT_EQ(editor->filterViewBottomConstraint->constant(), 300);  // not touched

    // Either closing action hides it again and brings the save button back.
    for (const char* close : {"speedDiscard", "speedApply"}) {
        SCOPED_TRACE(close);
        editor->speedBtnAction(editor->speedBtn);
        EXPECT_FALSE(editor->saveBtn->isVisible());
        QTest::mouseClick(editor->speedView->findChild<QWidget*>(close), Qt::LeftButton);
        EXPECT_EQ(editor->speedViewBottomConstraint->constant(), 300);
        EXPECT_GE(editor->speedView->geometry().top(), editor->height());
        EXPECT_TRUE(editor->saveBtn->isVisible());
        EXPECT_TRUE(editor->speedBtn->isSelected());  // stays marked until another tool
    }
}

// The whole table, through selectTool itself (the later tools' actions run their rows with it).
TEST_F(EditorScreenTest, EveryToolSelectionRowAppliesItsEffects) {
    struct Row {
        ToolButton* tool;
        bool saveShown;
        bool musicChoicesShown;
        bool playing;
        double speedPanel;  // from an open panel
    };
    // The speed panel is set to -80 before each row, so -80 here means left alone and 300 means
    // closed. The music row leaves it open: closing it is the work of the music button's own
    // action, not of selectTool, as the next test shows.
    const Row rows[] = {{editor->speedBtn, false, false, false, -80},
                        {editor->filterBtn, false, false, false, 300},
                        {editor->reverseBtn, true, false, false, 300},
                        {editor->trimBtn, true, false, false, 300},
                        {editor->musicBtn, true, true, true, -80}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool->tag());
        // Every row starts from the same state, with the panel open, the save button and music
        // choices shown and the preview playing. Whatever is hidden, closed or paused afterwards
        // is then this row's doing and not left over from the row before.
        editor->speedViewBottomConstraint->setConstant(-80);
        editor->saveBtn->show();
        editor->musicToolView->show();
        harness.previewPlayer()->play();

        editor->selectTool(row.tool, row.tool->tag());
        for (ToolButton* tool : toolButtons()) {
            EXPECT_EQ(tool->isSelected(), tool == row.tool);
            EXPECT_EQ(captionColor(editor->bottomView, tool->tag()),
                      tool == row.tool ? ui::theme::highlight : QColor(Qt::white));
        }
        EXPECT_EQ(editor->saveBtn->isVisible(), row.saveShown);
        EXPECT_EQ(editor->musicToolView->isVisible(), row.musicChoicesShown);
        EXPECT_EQ(harness.previewPlayer()->isPlaying(), row.playing);
        EXPECT_EQ(editor->speedViewBottomConstraint->constant(), row.speedPanel);
    }
}

TEST_F(EditorScreenTest, MusicToolShowsItsChoicesWithoutPausingAndClosesAnOpenPanel) {
    editor->speedBtnAction(editor->speedBtn);
    // Opening the speed tool paused the preview. It is started again so that the check below shows
    // whether the music tool leaves it playing.
    harness.previewPlayer()->play();
    QTest::mouseClick(editor->musicBtn, Qt::LeftButton);

    EXPECT_TRUE(editor->musicBtn->isSelected());
    EXPECT_FALSE(editor->speedBtn->isSelected());
    EXPECT_TRUE(editor->musicToolView->isVisible());
    EXPECT_TRUE(harness.previewPlayer()->isPlaying());
    // One tool at a time: the speed panel closes, nothing applied, and save is back.
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(), 300);
    EXPECT_EQ(editor->openPanel(), Panel::none);
    EXPECT_TRUE(editor->saveBtn->isVisible());
    EXPECT_EQ(captionColor(editor->bottomView, 4), ui::theme::highlight);
    EXPECT_EQ(captionColor(editor->bottomView, ui::tagOf(editor->speedBtn)), QColor(Qt::white));

    // Each of its two choices closes the choices as it opens its source (the music tool's own
    // tests follow them further); the catalogue is not registered here, which the editor says.
    for (int tag : {100, 101}) {
        // Shows the choices again, since the first round ends with them hidden.
        QTest::mouseClick(editor->musicBtn, Qt::LeftButton);
        auto* choice = qobject_cast<QPushButton*>(ui::viewWithTag(editor->musicToolView, tag));
        ASSERT_NE(choice, nullptr) << tag;
        QTest::mouseClick(choice, Qt::LeftButton);
        EXPECT_FALSE(editor->musicToolView->isVisible());
        // Tag 100 opens the library picker, which has to be dismissed before the next round can
        // click in the editor. Tag 101 opens nothing here, so its message is what gets checked.
        if (tag == 100) {
            ASSERT_TRUE(editor->mediaPicker);
            editor->mediaPicker->reject();
        } else {
            EXPECT_TRUE(editor->toast()->isShowing());
            EXPECT_TRUE(editor->toast()->text().contains("catalogue"))
                << editor->toast()->text().toStdString();
        }
        // Neither a dismissed picker nor a missing catalogue may change the clip.
        EXPECT_EQ(editor->currentURL, fileUrl(clip));
    }
}

TEST_F(EditorScreenTest, SaveHandsTheCurrentClipAndComingBackShowsThePreviewPaused) {
    // Keeps the player in hand: the editor drops its own `player` when covered, and the test still
    // has to see that this one was paused and is the one the preview goes on showing.
    auto playing = harness.previewPlayer();
    // Opens the music choices first, so that finding them hidden later shows that saving closed
    // them.
    editor->musicBtnAction(editor->musicBtn);
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);

    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.window.topViewController(), harness.result);
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(clip));
    EXPECT_TRUE(harness.result->isVideo);
    EXPECT_FALSE(editor->musicToolView->isVisible());
    // Covered: the preview is paused and `player` dropped; vcPlayer keeps showing it.
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_FALSE(editor->player);
    EXPECT_EQ(editor->vcPlayer->player(), playing);

    harness.result->dismissViewController(false);
    EXPECT_EQ(harness.window.topViewController(), editor);
    // Coming back does not restore `player` or resume playback; the preview just stands paused on
    // the same clip.
    EXPECT_FALSE(editor->player);
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    // With no player, choosing a tool has nothing to pause.
    editor->speedBtnAction(editor->speedBtn);
    EXPECT_TRUE(editor->speedBtn->isSelected());
}

// Nothing of the editor goes on sounding under what covers it: the result screen (even with the
// trim panel open, whose preview plays) and the music library picker.
TEST_F(EditorScreenTest, WhateverCoversTheEditorPausesEveryPlayer) {
    QTest::mouseClick(editor->trimBtn, Qt::LeftButton);
    ASSERT_TRUE(editor->trimView->isVisible());
    // The trim panel has a player apart from the editor's preview, so pausing one says nothing
    // about the other. Both are held here and checked after the result screen has covered them.
    std::shared_ptr<PreviewPlayer> trimPlayer = editor->playerTrim;
    ASSERT_TRUE(trimPlayer && trimPlayer->isPlaying());
    auto preview = harness.previewPlayer();
    // Choosing the trim tool paused this preview. Starting it by hand gives two players running at
    // once, the hardest case for the save button.
    preview->play();
    ASSERT_TRUE(editor->saveBtn->isVisible());
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(clip));
    EXPECT_FALSE(trimPlayer->isPlaying());
    EXPECT_FALSE(preview->isPlaying());
    harness.result->dismissViewController(false);

    // Cancel brings the editor's own preview back, playing the current clip.
    QTest::mouseClick(editor->trimView->findChild<QWidget*>("trimCancel"), Qt::LeftButton);
    EXPECT_FALSE(editor->trimView->isVisible());
    // Asked for again and not taken from `preview`, as the editor may show another player after
    // Cancel.
    EXPECT_EQ(harness.previewPlayer()->url(), editor->currentURL);

    // Playing again before the second cover, so that the pause checked below can only come from
    // opening the picker.
    harness.previewPlayer()->play();
    editor->musicBtnAction(editor->musicBtn);
    auto* library = qobject_cast<QPushButton*>(ui::viewWithTag(editor->musicToolView, 100));
    ASSERT_NE(library, nullptr);
    QTest::mouseClick(library, Qt::LeftButton);
    ASSERT_TRUE(editor->mediaPicker);
    EXPECT_FALSE(harness.previewPlayer()->isPlaying());
    // Closes the picker so that it is not still open when the harness is torn down.
    editor->mediaPicker->reject();
}

TEST_F(EditorScreenTest, SavingWithoutAResultScreenSaysSoAndStays) {
    // Takes the place of the harness's result screen under the same identifier with a factory that
    // makes none.
    harness.screens.registerScreen(ui::ScreenId::RateShareController, [] { return nullptr; });
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    EXPECT_EQ(harness.window.topViewController(), editor);
    EXPECT_TRUE(editor->toast()->isShowing());
    EXPECT_TRUE(editor->toast()->text().contains("Saving is not available"));
    // Playback stops only when a screen really covers the editor, so a refused save leaves it
    // running.
    EXPECT_TRUE(harness.previewPlayer()->isPlaying());
}

TEST_F(EditorScreenTest, BackEndsTheSessionAndLeavesTheClip) {
    // QPointer turns null when the object is destroyed, which makes the end of the editor
    // observable. The plain `editor` pointer does not, and must not be used after going back.
    QPointer<VideoEditController> session(editor);
    editor->backBtn(nullptr);
    EXPECT_EQ(harness.window.topViewController(), harness.window.rootViewController());
    // The screen may be deleted a little after it leaves the window, through the event loop, so
    // the test handles events for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.isNull(); }, 5000));
    // The clip belongs to whoever opened the editor. Ending the session may clear the session's
    // own files but not this one.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(clip)));
}

TEST_F(EditorScreenTest, TrimPreviewTapTogglesItsOwnPlayer) {
    // Put in place by hand without opening the trim panel, so nothing but the three calls below
    // changes its state. It starts out not playing, and the calls leave it playing, paused and
    // playing.
    auto trimPlayer = std::make_shared<RecordingPlayer>(fileUrl(clip));
    editor->playerTrim = trimPlayer;
    // The trim panel's first opening runs the toggle itself: the preview plays...
    editor->tapOnvideoPlayerViewWithTap(nullptr);
    EXPECT_TRUE(trimPlayer->isPlaying());
    // ...so the user's first tap pauses it and the next plays it again.
    editor->tapOnvideoPlayerViewWithTap(nullptr);
    EXPECT_FALSE(trimPlayer->isPlaying());
    editor->tapOnvideoPlayerViewWithTap(nullptr);
    EXPECT_TRUE(trimPlayer->isPlaying());
}

}  // namespace
}  // namespace velora::editor::testing
