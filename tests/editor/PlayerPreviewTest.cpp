// The editor's preview on Velora's real player: the clip shown and playing after load, after a
// render, after a discard, and paused when the editor is covered; a player on an edit list.

#include "EditorHarness.h"
#include "editing/Edit.h"
#include "editor/PlayerPreview.h"
#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"
#include "ui/ToolButton.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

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

    // The speed tool pauses it; a tap plays the list with the speed, from the original.
    QTest::mouseClick(editor->speedBtn, Qt::LeftButton);
    EXPECT_FALSE(view->player()->isPlaying());
    const QSize fitted = view->player()->pictureFitSize();
    ASSERT_FALSE(fitted.isEmpty());
    ASSERT_TRUE(harness.tapSpeed(1));
    EXPECT_FALSE(shows(editor->currentURL)) << "a composition of the original, not a file";
    EXPECT_TRUE(view->player()->isPlaying());
    EXPECT_NEAR(view->player()->duration().seconds(), 6.0, 0.05);
    // Its very first picture is decoded at the size the view shows it at, not at the clip's.
    std::vector<QSize> pictureSizes;
    QObject::connect(view->player().get(), &Player::pictureChanged, [&] {
        if (!view->player()->currentPicture().isNull()) {
            pictureSizes.push_back(view->player()->currentPicture().size());
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pictureSizes.empty(); }, 20000));
    EXPECT_EQ(view->player()->pictureFitSize(), fitted);
    EXPECT_TRUE(pictureSizes.front().width() == fitted.width() ||
                pictureSizes.front().height() == fitted.height())
        << pictureSizes.front().width() << "x" << pictureSizes.front().height() << " in "
        << fitted.width() << "x" << fitted.height();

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

TEST(PlayerPreviewTest, AListPlayerPlaysTheListFromTheOriginalThroughItsFilters) {
    EditorHarness harness(std::make_unique<PlayerPreviewFactory>());
    const std::string clip = harness.makeClip("clip.mp4", 2.0);
    PlayerPreviewFactory factory;
    QString error;
    // Half speed after a trim to its second half, then Noir: one second of the clip over two,
    // grey.
    const editing::EditList list{
        clip,
        {editing::TrimEdit{1.0, 2.0}, editing::SpeedEdit{0.5, false}, editing::FilterEdit{"Noir"}}};
    std::shared_ptr<PreviewPlayer> player = factory.makeListPlayer(list, &error);
    ASSERT_TRUE(player) << error.toStdString();
    EXPECT_EQ(player->url(), QUrl::fromLocalFile(QString::fromStdString(clip)));
    auto viewController = factory.makeViewController();
    viewController->setPlayer(player);
    auto* view = qobject_cast<PlayerView*>(viewController->view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->player());
    EXPECT_NEAR(view->player()->duration().seconds(), 2.0, 0.05);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->player()->currentPicture().isNull(); }, 20000));
    // Noir leaves no colour in the picture.
    const QImage shown = view->player()->currentPicture().convertToFormat(QImage::Format_RGB32);
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_NEAR(centre.red(), centre.green(), 3);
    EXPECT_NEAR(centre.green(), centre.blue(), 3);

    // An added handler (the filter panel's) runs after the list's own filters.
    std::atomic<int> handled{0};
    player->setPictureHandler([&handled](QImage&) { ++handled; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.load() > 0; }, 20000));

    // A list that cannot be played says why.
    const editing::EditList refused{clip, {editing::SpeedEdit{5.0, false}}};
    error.clear();
    EXPECT_FALSE(factory.makeListPlayer(refused, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace velora::editor::testing
