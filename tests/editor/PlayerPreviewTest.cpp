// The editor's preview on Velora's real player: the clip shown and playing after load, after a
// render, after a discard, and paused when the editor is covered.

#include "EditorHarness.h"
#include "editor/PlayerPreview.h"
#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"
#include "ui/ToolButton.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace velora::editor::testing {
namespace {

TEST(PlayerPreviewTest, ThePreviewPlaysTheClipTheEditorShows) {
    EditorHarness harness(std::make_unique<PlayerPreviewFactory>());
    const std::string clip = harness.makeClip("clip.mp4", 3.0);
    VideoEditController* editor = harness.openEditor(clip);
    ASSERT_NE(editor, nullptr);

    auto* view = qobject_cast<PlayerView*>(editor->vcPlayer->view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), editor->playerView);
    EXPECT_EQ(view->geometry(), editor->playerView->rect());
    EXPECT_EQ(view->backgroundColor(), QColor(Qt::black));
    // The band above the letter-boxed picture (a 4:3 clip in a tall view) is black, as in trim.
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, 2)), QColor(Qt::black));
    EXPECT_TRUE(view->showsPlaybackControls());
    auto shows = [view](const QUrl& clipUrl) {
        return view->player() && view->player()->currentItemPath() == clipUrl.toLocalFile();
    };
    EXPECT_TRUE(shows(editor->currentURL));
    EXPECT_EQ(view->player()->status(), Player::Status::readyToPlay);
    EXPECT_TRUE(view->player()->isPlaying());
    EXPECT_TRUE(editor->player->isPlaying());

    // The speed tool pauses it; a render plays the result.
    QTest::mouseClick(editor->speedBtn, Qt::LeftButton);
    EXPECT_FALSE(view->player()->isPlaying());
    ASSERT_TRUE(harness.renderSpeed(1));
    EXPECT_TRUE(shows(editor->speedURL));
    EXPECT_TRUE(view->player()->isPlaying());
    EXPECT_NEAR(view->player()->duration().seconds(), 6.0, 0.05);

    // Discard goes back to the current clip, playing.
    editor->spdCancel(nullptr);
    EXPECT_TRUE(shows(editor->currentURL));
    EXPECT_TRUE(view->player()->isPlaying());

    // Covered by the result screen: paused, `player` dropped, the view keeps the paused clip.
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    EXPECT_FALSE(editor->player);
    ASSERT_TRUE(view->player());
    EXPECT_FALSE(view->player()->isPlaying());
    EXPECT_TRUE(shows(editor->currentURL));
}

}  // namespace
}  // namespace velora::editor::testing
