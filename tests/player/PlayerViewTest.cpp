// The player view on real clips: letter-boxing on the caller's colour, upright turned clips,
// the standard controls (play/pause, scrubber, times), and presses going on to the parent.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "PlayerTesting.h"
#include "platform/player/PlaybackControls.h"
#include "platform/player/PlayerView.h"

namespace {

using media::Time;

// The view's picture once it has arrived at the size it is drawn at.
bool waitForFittedPicture(const PlayerView& view) {
    // The first pictures may still have another size, so waiting for just any picture would be too
    // early to check pixels.
    return waitUntil(
        [&] { return view.player()->currentPicture().size() == view.pictureRect().size(); });
}

TEST(PlayerViewTest, LetterBoxesTheUprightPictureOnTheBackgroundColour) {
    struct Case {
        Clip clip;
        QSize viewSize;
        QRect pictureRect;
        QPoint markerCorner;  // where the coded top-left corner shows
    };
    // The picture is 5:3. In 200 × 300 the width limits it to 200 × 120, leaving (300 - 120) / 2 =
    // 90 above. In 400 × 120 the height limits it, leaving 100 on the left. Turned to 3:5 in 300 ×
    // 300 it becomes 180 × 300, with 60 on the left.
    const Case cases[] = {
        {Clip::landscape, {200, 300}, {0, 90, 200, 120}, {0, 0}},
        {Clip::landscape, {400, 120}, {100, 0, 200, 120}, {0, 0}},
        {Clip::turnedClockwise, {300, 300}, {60, 0, 180, 300}, {1, 0}},
    };
    for (const Case& c : cases) {
        PlayerView view;
        view.resize(c.viewSize);
        view.setBackgroundColor(Qt::white);
        view.setShowsPlaybackControls(false);
        view.setPlayer(std::make_shared<Player>(clipFile(c.clip)));
        EXPECT_EQ(view.pictureRect(), c.pictureRect);
        ASSERT_TRUE(waitForFittedPicture(view));

        QImage shown = view.grab().toImage();
        QRect picture = c.pictureRect;
        // The bands beside the picture are the background colour.
        for (QPoint band :
             {QPoint(2, 2), QPoint(c.viewSize.width() - 3, c.viewSize.height() - 3)}) {
            if (!picture.contains(band)) {
                EXPECT_EQ(shown.pixelColor(band), QColor(Qt::white));
            }
        }
        EXPECT_NEAR(qGray(shown.pixel(picture.center())), shownGreyOfFrame(0), 2);
        // QRect's right() and bottom() are the last pixels inside the rectangle, so each probe
        // lies two pixels in from the picture's edge.
        QPoint marker(c.markerCorner.x() ? picture.right() - 2 : picture.left() + 2,
                      c.markerCorner.y() ? picture.bottom() - 2 : picture.top() + 2);
        // The diagonally opposite corner, which has to be dark; otherwise an evenly bright picture
        // would pass.
        QPoint opposite(c.markerCorner.x() ? picture.left() + 2 : picture.right() - 2,
                        c.markerCorner.y() ? picture.bottom() - 2 : picture.top() + 2);
        EXPECT_GT(qGray(shown.pixel(marker)), 200);
        EXPECT_LT(qGray(shown.pixel(opposite)), 60);
    }
}

TEST(PlayerViewTest, ASeeThroughBackgroundShowsTheParentInTheBands) {
    QWidget host;
    host.resize(200, 300);
    // Makes the host paint its window colour, which the bands are expected to let through.
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(200, 30, 40));
    host.setPalette(palette);
    auto* view = new PlayerView(&host);
    view->resize(200, 300);
    view->setBackgroundColor(Qt::transparent);
    view->setShowsPlaybackControls(false);
    view->setPlayer(std::make_shared<Player>(clipFile(Clip::landscape)));
    ASSERT_TRUE(waitForFittedPicture(*view));

    QImage shown = host.grab().toImage();
    // The picture covers y from 90 to 209, so y = 20 lies in the upper band and y = 150 in the
    // middle of the picture.
    EXPECT_EQ(shown.pixelColor(100, 20), QColor(200, 30, 40));
    EXPECT_NEAR(qGray(shown.pixel(100, 150)), shownGreyOfFrame(0), 2);
}

TEST(PlayerViewTest, ControlsPlayPauseAndShowTheTimes) {
    PlayerView view;
    view.resize(360, 240);
    auto player = std::make_shared<Player>(clipFile(Clip::landscape));
    view.setPlayer(player);
    view.show();
    PlaybackControls* controls = view.playbackControls();
    ASSERT_TRUE(controls->isVisible());
    EXPECT_EQ(controls->elapsedLabel()->text(), "0:00");
    EXPECT_EQ(controls->remainingLabel()->text(), "-0:01");

    QSignalSpy ends(player.get(), &Player::didPlayToEndTime);
    QTest::mouseClick(controls->playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(ends.wait(10000));
    EXPECT_FALSE(player->isPlaying());
    // At the end the two labels have changed places: the whole second has elapsed and none
    // remains.
    EXPECT_EQ(controls->elapsedLabel()->text(), "0:01");
    EXPECT_EQ(controls->remainingLabel()->text(), "-0:00");
    EXPECT_EQ(controls->scrubber()->value(), controls->scrubber()->maximum());

    // At the end the play button plays again from the start.
    QTest::mouseClick(controls->playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(player->isPlaying());
    // Without a restart the time would still be at the end, about 1 s, so anything below 1/2 s
    // shows that it began again.
    EXPECT_LT(player->currentTime(), Time(1, 2));
    EXPECT_FALSE(view.centrePlayButton()->isVisible());
    QTest::mouseClick(controls->playPauseButton(), Qt::LeftButton);
    EXPECT_FALSE(player->isPlaying());

    // While paused, the large button in the middle plays too.
    ASSERT_TRUE(view.centrePlayButton()->isVisible());
    QTest::mouseClick(view.centrePlayButton(), Qt::LeftButton);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(view.centrePlayButton()->isVisible());
    player->pause();

    view.setShowsPlaybackControls(false);
    EXPECT_FALSE(controls->isVisible());
    EXPECT_FALSE(view.centrePlayButton()->isVisible());
    view.setShowsPlaybackControls(true);
    EXPECT_TRUE(controls->isVisible());
    // The player is still paused, so turning the controls back on brings the large button back
    // with them.
    EXPECT_TRUE(view.centrePlayButton()->isVisible());
}

TEST(PlayerViewTest, DraggingTheScrubberSeeks) {
    PlayerView view;
    view.resize(400, 260);
    auto player = std::make_shared<Player>(clipFile(Clip::silent));
    view.setPlayer(player);
    view.show();
    ASSERT_TRUE(waitForFittedPicture(view));
    QSlider* scrubber = view.playbackControls()->scrubber();
    int y = scrubber->height() / 2;

    // The paused round runs first and leaves the player about two thirds in. The playing round can
    // therefore start from there, as play() does nothing at the end.
    for (bool playingBefore : {false, true}) {
        if (playingBefore) {
            player->play();
        }
        QTest::mousePress(scrubber, Qt::LeftButton, {}, QPoint(scrubber->width() / 4, y));
        // Pressing the handle pauses in both rounds, so the clock does not work against the drag.
        EXPECT_FALSE(player->isPlaying());
        QTest::mouseMove(scrubber, QPoint(scrubber->width() * 2 / 3, y));
        QSignalSpy pictures(player.get(), &Player::pictureChanged);
        QTest::mouseRelease(scrubber, Qt::LeftButton, {}, QPoint(scrubber->width() * 2 / 3, y));
        // Letting go restores the state from before the press: it plays on only if it was playing.
        EXPECT_EQ(player->isPlaying(), playingBefore);
        // A running clock moves on from the sought time, so the exact checks below are made only
        // in the paused round.
        if (playingBefore) {
            player->pause();
            continue;
        }
        int milliseconds = scrubber->value();
        // Two thirds of a 1 s clip is about 667 ms; the range leaves room for the way the slider
        // turns pixels into values.
        EXPECT_GT(milliseconds, 500);
        EXPECT_LT(milliseconds, 800);
        ASSERT_TRUE(pictures.wait(10000));
        EXPECT_EQ(player->currentTime(), Time(milliseconds, 1000));
        // Whole-number division rounds down to the frame on show: 667 × 30 / 1000 gives 20.
        EXPECT_EQ(frameShown(*player), milliseconds * kClipFramesPerSecond / 1000);
    }
}

// Records the presses that reach it.
class PressCounter : public QWidget {
  public:
    int presses = 0;

  protected:
    // The event is left accepted, so a press counted here goes no further.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(PlayerViewTest, PressesOnThePictureGoOnToTheParent) {
    PressCounter host;
    host.resize(300, 200);
    auto* view = new PlayerView(&host);
    view->resize(300, 200);
    view->setPlayer(std::make_shared<Player>(clipFile(Clip::landscape)));
    host.show();
    // In 300 × 200 the picture is 300 × 180 starting at y = 10, so this point lies on it. The view
    // must leave the press unaccepted for Qt to pass it to the parent.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_EQ(host.presses, 1);
    // The controls keep theirs.
    QTest::mouseClick(view->playbackControls()->playPauseButton(), Qt::LeftButton);
    // The button accepts its own press, so the parent's count stays where it was.
    EXPECT_EQ(host.presses, 1);
    EXPECT_TRUE(view->player()->isPlaying());
}

}  // namespace
