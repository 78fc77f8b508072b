// The player on real clips: what it reports, playing to the end, exact seeks, pausing, turned
// pictures, the per-picture handler, and tearing down while it plays.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "PlayerTesting.h"

namespace {

using media::Time;

// 30 frames at 30 per second make exactly 1 s, which holds for a clip whose length is set by its
// pictures alone.
const Time kClipDuration{kClipFrames, kClipFramesPerSecond};

// Seeks exactly and waits for the picture that the seek lands on.
bool seekAndWait(Player& player, Time time) {
    QSignalSpy pictures(&player, &Player::pictureChanged);
    player.seek(time);
    // The wait counts only signals sent while it runs, so the picture has to arrive through the
    // event loop and not inside seek() itself.
    return pictures.wait(10000);
}

TEST(PlayerTest, ReportsItsItem) {
    struct Case {
        Clip clip;
        QSize presentationSize;
    };
    // A quarter turn swaps the sides: 160 × 96 as coded is presented as 96 × 160.
    for (const Case& c : {Case{Clip::landscape, {160, 96}}, Case{Clip::silent, {160, 96}},
                          Case{Clip::turnedClockwise, {96, 160}}}) {
        Player player(clipFile(c.clip));
        EXPECT_EQ(player.status(), Player::Status::readyToPlay);
        EXPECT_EQ(player.presentationSize(), c.presentationSize);
        // The sound track may run a few milliseconds past the pictures (AAC frames).
        EXPECT_NEAR(player.duration().seconds(), 1.0, 0.05);
        EXPECT_EQ(player.currentTime(), media::kCMTimeZero);
        EXPECT_FALSE(player.isPlaying());
        // The first picture arrives without play() being called, so a new player shows frame 0
        // while it is still paused.
        ASSERT_TRUE(waitForPicture(player));
        EXPECT_EQ(frameShown(player), 0);
    }
    Player silent(clipFile(Clip::silent));
    EXPECT_EQ(silent.duration(), kClipDuration);
    EXPECT_FALSE(silent.playsSound());
}

TEST(PlayerTest, EmptyAndUnreadableItemsDoNotPlay) {
    Player empty;
    EXPECT_EQ(empty.status(), Player::Status::empty);
    // With no item, or with one that failed to load, play() is ignored and does not wait for a
    // later item.
    empty.play();
    EXPECT_FALSE(empty.isPlaying());
    EXPECT_EQ(empty.duration(), media::kCMTimeZero);

    // This name is not among those that clipFile() writes, so there is no clip behind the path.
    Player missing(QString::fromStdString(clipPath("no-such-clip")));
    EXPECT_EQ(missing.status(), Player::Status::failed);
    EXPECT_FALSE(missing.errorText().isEmpty());
    missing.play();
    EXPECT_FALSE(missing.isPlaying());
    EXPECT_TRUE(missing.currentPicture().isNull());
}

TEST(PlayerTest, ExactSeekShowsThePictureAtTheRequestedTime) {
    Player player(clipFile(Clip::landscape));
    ASSERT_TRUE(waitForPicture(player));
    struct Case {
        Time time;
        int frame;
    };
    // Key frames every 12 pictures: most targets sit inside a group; the order goes back and
    // forth so that both seeking back and decoding on are taken.
    const Case cases[] = {
        {{17, 30}, 17}, {{5, 30}, 5}, {{47, 60}, 23}, {{24, 30}, 24},   {{1, 2}, 15},
        {{29, 30}, 29}, {{1, 1}, 29}, {{0, 1}, 0},    {{359, 600}, 17}, {{19, 30}, 19},
    };
    // A time between two frames belongs to the earlier one: 47/60 s is 23.5 frames and shows 23,
    // and 359/600 s is 17.95 and shows 17. The end, 1/1, shows the last frame, 29. Since 29/30
    // comes just before it, a seek has to signal a picture even when the frame stays the same.
    for (const Case& c : cases) {
        ASSERT_TRUE(seekAndWait(player, c.time)) << c.time.description();
        EXPECT_EQ(frameShown(player), c.frame) << c.time.description();
        // The time is kept as requested and not moved to the start of the frame: after 47/60 it
        // stays 47/60, not 23/30.
        EXPECT_EQ(player.currentTime(), c.time) << c.time.description();
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST(PlayerTest, PlaysOnceToTheEndAndStops) {
    for (Clip clip : {Clip::landscape, Clip::silent}) {
        Player player(clipFile(clip));
        QSignalSpy ends(&player, &Player::didPlayToEndTime);
        std::vector<int> framesSeen;
        QObject::connect(&player, &Player::pictureChanged,
                         [&] { framesSeen.push_back(frameShown(player)); });
        player.play();
        EXPECT_TRUE(player.isPlaying());
        ASSERT_TRUE(waitUntil([&] { return player.currentTime() > Time(3, 10); }));
        // Unless a starved machine let the clip run out meanwhile.
        EXPECT_TRUE(player.isPlaying() || ends.count() == 1);
        ASSERT_TRUE(ends.wait(10000));
        QTest::qWait(200);
        EXPECT_EQ(ends.count(), 1);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(player.currentTime(), player.duration());
        EXPECT_EQ(frameShown(player), kClipFrames - 1);
        ASSERT_FALSE(framesSeen.empty());
        EXPECT_TRUE(std::is_sorted(framesSeen.begin(), framesSeen.end()));
        EXPECT_EQ(player.presentedFrameCount(), static_cast<int>(framesSeen.size()));

        // Play at the end stays there; after a seek back it plays again.
        player.play();
        EXPECT_FALSE(player.isPlaying());
        ASSERT_TRUE(seekAndWait(player, Time(25, 30)));
        player.play();
        EXPECT_TRUE(player.isPlaying());
        ASSERT_TRUE(ends.wait(10000));
        EXPECT_EQ(ends.count(), 2);
    }
}

TEST(PlayerTest, PauseHoldsTimeAndPicture) {
    Player player(clipFile(Clip::landscape));
    ASSERT_TRUE(waitForPicture(player));
    // The clock runs on wall time: a machine that starves this thread for most of a second lets
    // the one-second clip reach its end before the pause, and then there is nothing to hold.
    // Such a run plays again from the start.
    Time pausedAt;
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_TRUE(attempt == 0 || seekAndWait(player, media::kCMTimeZero));
        player.play();
        ASSERT_TRUE(waitUntil([&] { return player.currentTime() > Time(1, 5); }));
        player.pause();
        pausedAt = player.currentTime();
        if (pausedAt < player.duration()) {
            break;
        }
    }
    EXPECT_FALSE(player.isPlaying());
    int frame = frameShown(player);
    EXPECT_GE(frame, 0);
    QTest::qWait(300);
    EXPECT_EQ(player.currentTime(), pausedAt);
    EXPECT_EQ(frameShown(player), frame);
    EXPECT_LT(pausedAt, player.duration());
}

TEST(PlayerTest, TurnedClipsShowUpright) {
    struct Case {
        Clip clip;
        QSize size;
        QPoint markerCorner;  // where the coded top-left corner lands, as a fraction of 1
    };
    // The coded picture has its bright marker at the top left. A clockwise quarter turn carries it
    // to the top right (1, 0), a half turn to the bottom right (1, 1), and three quarters to the
    // bottom left (0, 1).
    const Case cases[] = {
        {Clip::landscape, {160, 96}, {0, 0}},
        {Clip::turnedClockwise, {96, 160}, {1, 0}},
        {Clip::turnedHalf, {160, 96}, {1, 1}},
        {Clip::turnedAnticlockwise, {96, 160}, {0, 1}},
    };
    for (const Case& c : cases) {
        Player player(clipFile(c.clip));
        ASSERT_TRUE(waitForPicture(player));
        QImage picture = player.currentPicture();
        ASSERT_EQ(picture.size(), c.size);
        for (int corner = 0; corner < 4; ++corner) {
            // Counts through the corners as top left, top right, bottom left, bottom right: corner
            // 2 gives (0, 1).
            QPoint at(corner % 2, corner / 2);
            // Three pixels in from either edge: for a width of 160 that is x = 3 or x = 156.
            QPoint pixel(at.x() ? picture.width() - 4 : 3, at.y() ? picture.height() - 4 : 3);
            bool bright = qGray(picture.pixel(pixel)) > 200;
            // The dark corners are checked as well, so a second bright corner or a mirrored
            // picture fails.
            EXPECT_EQ(bright, at == c.markerCorner) << int(c.clip) << " corner " << corner;
        }
        EXPECT_EQ(frameShown(player), 0);
    }
}

TEST(PlayerTest, FrameHandlerChangesThePicturesShown) {
    struct Case {
        const char* name;
        Player::FrameHandler handler;
        int expectedGrey;  // at the centre of frame 10
    };
    // The expected grey is that of the picture as shown, so the inverted case can be worked out
    // from it as 255 minus that value.
    const int grey = shownGreyOfFrame(10);
    const Case cases[] = {
        {"inverted in place", [](QImage& picture) { picture.invertPixels(); }, 255 - grey},
        {"replaced by another format",
         [](QImage& picture) {
             // The handler may assign a whole new image, here with one grey channel in place of
             // the format it was given.
             QImage flat(picture.width(), picture.height(), QImage::Format_Grayscale8);
             flat.fill(200);
             picture = flat;
         },
         200},
    };
    for (const Case& c : cases) {
        Player player(clipFile(Clip::landscape));
        ASSERT_TRUE(waitForPicture(player));
        ASSERT_TRUE(seekAndWait(player, Time(10, 30)));
        ASSERT_EQ(frameShown(player), 10);
        QSignalSpy pictures(&player, &Player::pictureChanged);
        player.setFrameHandler(c.handler);
        // The player is paused, so this picture can come only from setting the handler: the
        // current frame is shown again through it.
        ASSERT_TRUE(pictures.wait(10000)) << c.name;
        // The middle of the 160 × 96 picture.
        QColor centre = player.currentPicture().pixelColor(80, 48);
        EXPECT_NEAR(centre.red(), c.expectedGrey, 2) << c.name;
        EXPECT_NEAR(centre.green(), c.expectedGrey, 2) << c.name;
        // Whatever format the handler leaves behind, the player hands out RGBA.
        EXPECT_EQ(player.currentPicture().format(), QImage::Format_RGBA8888) << c.name;

        // While playing, every picture goes through it.
        std::vector<QColor> shown;
        QObject::connect(&player, &Player::pictureChanged,
                         [&] { shown.push_back(player.currentPicture().pixelColor(80, 48)); });
        QSignalSpy ends(&player, &Player::didPlayToEndTime);
        player.play();
        ASSERT_TRUE(ends.wait(10000));
        ASSERT_FALSE(shown.empty());
        // Only this handler gives the same grey for each frame; the inverted grey changes with the
        // frame and has no single expected value.
        if (std::string(c.name) == "replaced by another format") {
            for (const QColor& colour : shown) {
                EXPECT_EQ(colour.red(), 200);
            }
        }
        player.setFrameHandler({});
    }
}

TEST(PlayerTest, TearingDownWhilePlayingIsClean) {
    for (int round = 0; round < 4; ++round) {
        auto player = std::make_unique<Player>(clipFile(Clip::landscape));
        // A slow handler keeps the decoding thread busy at the moment of teardown.
        player->setFrameHandler([](QImage& picture) {
            QThread::msleep(3);
            picture.invertPixels();
        });
        player->play();
        // Each call waits for a new picture, so after two of them the player has moved past its
        // first picture and is under way.
        ASSERT_TRUE(waitForPicture(*player));
        ASSERT_TRUE(waitForPicture(*player));
        // Rounds 0 and 2 destroy the player at this point; rounds 1 and 3 keep it and swap its
        // item.
        if (round % 2 == 0) {
            player.reset();
            continue;
        }
        // Replacing the item while playing goes on playing the new one.
        player->replaceCurrentItem(clipFile(Clip::silent));
        EXPECT_TRUE(player->isPlaying());
        EXPECT_EQ(player->status(), Player::Status::readyToPlay);
        ASSERT_TRUE(waitForPicture(*player));
        // An empty path takes the item away, which also stops playing and drops the picture.
        player->replaceCurrentItem(QString());
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->status(), Player::Status::empty);
        EXPECT_TRUE(player->currentPicture().isNull());
    }
}

}  // namespace
