// The player with an audio output device: the sound plays through it and steers the clock;
// playing, pausing, seeking and tearing down behave as on the silent clock.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "PlayerTesting.h"
#include "SoundDevice.h"

namespace {

using media::Time;

TEST(PlayerSoundTest, PlaysThroughTheDeviceOnceToTheEnd) {
    if (!soundDeviceAvailable()) {
        GTEST_SKIP() << "no pulseaudio program to make a sound device with";
    }
    auto owner = std::make_unique<Player>(clipFile(Clip::landscape));
    Player& player = *owner;
    ASSERT_TRUE(player.playsSound());
    ASSERT_TRUE(waitForPicture(player));
    QSignalSpy ends(&player, &Player::didPlayToEndTime);
    std::vector<int> framesSeen;
    QObject::connect(&player, &Player::pictureChanged,
                     [&] { framesSeen.push_back(frameShown(player)); });

    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > Time(3, 10); }));
    player.pause();
    // A machine that starved this thread for most of a second has let the clip end already.
    if (ends.count() == 0) {
        Time pausedAt = player.currentTime();
        QTest::qWait(200);
        EXPECT_EQ(player.currentTime(), pausedAt);
        player.play();
        ASSERT_TRUE(ends.wait(10000));
    }
    QTest::qWait(200);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentTime(), player.duration());
    EXPECT_EQ(frameShown(player), kClipFrames - 1);
    EXPECT_TRUE(std::is_sorted(framesSeen.begin(), framesSeen.end()));
    owner.reset();
    QTest::qWait(50);  // the sound output's deferred teardown runs here
}

TEST(PlayerSoundTest, SeeksAndTearsDownWhilePlaying) {
    if (!soundDeviceAvailable()) {
        GTEST_SKIP() << "no pulseaudio program to make a sound device with";
    }
    auto player = std::make_unique<Player>(clipFile(Clip::landscape));
    ASSERT_TRUE(player->playsSound());
    QSignalSpy ends(player.get(), &Player::didPlayToEndTime);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->currentTime() > Time(1, 10); }));
    QSignalSpy pictures(player.get(), &Player::pictureChanged);
    player->seek(Time(1, 2));
    ASSERT_TRUE(pictures.wait(10000));
    // 1/2 s at 30 frames per second is frame 15. The player keeps running, so the picture is
    // looked at as soon as its signal has arrived.
    EXPECT_EQ(frameShown(*player), 15);
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(ends.wait(10000));
    EXPECT_EQ(frameShown(*player), kClipFrames - 1);

    player->seek(media::kCMTimeZero);
    player->play();
    ASSERT_TRUE(waitForPicture(*player));
    // Going to a clip without sound and back makes the player give up sound output and take it up
    // again.
    player->replaceCurrentItem(clipFile(Clip::silent));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->playsSound());
    player->replaceCurrentItem(clipFile(Clip::landscape));
    EXPECT_TRUE(player->playsSound());
    ASSERT_TRUE(waitForPicture(*player));
    player.reset();
    QTest::qWait(50);  // the sound output's deferred teardown runs here
}

}  // namespace
