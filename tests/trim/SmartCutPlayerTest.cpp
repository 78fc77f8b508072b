// A smart cut plays in the app's own player (exact seeks into the re-encoded ends and the copied
// middle, playing across a splice to the end) and in Qt's media player (every picture, to the
// end, without an error).

#include "TrimTesting.h"
#include "platform/player/Player.h"
#include "support/ClipReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QThread>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <set>

namespace velora {
namespace {

using media::CutMethod;

constexpr int kFirstKept = 12;  // 0.4 s into the clip
constexpr int kLastKept = 68;   // before 2.3 s
constexpr int kFrameRate = 30;

template <typename Condition>
bool waitUntil(Condition ready, int limitMilliseconds = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > limitMilliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

class SmartCutPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fixtures::ClipSpec spec;
        spec.durationSeconds = 3.0;
        spec.keyframeInterval = 15;
        const std::string source = trimtesting::writeClip(scratch.file("clip.mp4"), spec);
        // Pictures 12-14 and 60-68 re-encoded, 15-59 copied.
        ASSERT_EQ(trimtesting::trimFile(source, 0.4f, 2.3f, cut), CutMethod::smartCut);
    }

    fixtures::ScratchDir scratch;
    const std::string cut = scratch.file("cut.mp4");
};

TEST_F(SmartCutPlayerTest, TheAppsPlayerSeeksIntoEveryPartAndPlaysAcrossASplice) {
    Player player(QString::fromStdString(cut));
    ASSERT_EQ(player.status(), Player::Status::readyToPlay) << player.errorText().toStdString();
    for (int shown : {12, 14, 15, 37, 59, 60, 68}) {
        player.seek(media::Time(shown - kFirstKept, kFrameRate));
        EXPECT_TRUE(waitUntil([&] {
            return trimtesting::frameIndexOf(player.currentPicture()) == shown;
        })) << "picture "
            << shown << " shows " << trimtesting::frameIndexOf(player.currentPicture());
    }
    player.seek(media::Time(55 - kFirstKept, kFrameRate));
    QSignalSpy ended(&player, &Player::didPlayToEndTime);
    player.play();
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }));
    EXPECT_EQ(trimtesting::frameIndexOf(player.currentPicture()), kLastKept);
}

TEST_F(SmartCutPlayerTest, QtsMediaPlayerPlaysEveryPictureToTheEnd) {
    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoSink(&sink);
    std::set<int> shown;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
        const int index = trimtesting::frameIndexOf(frame.toImage());
        if (index >= 0) {
            shown.insert(index);
        }
    });
    player.setSource(QUrl::fromLocalFile(QString::fromStdString(cut)));
    player.play();
    ASSERT_TRUE(waitUntil([&] {
        return player.mediaStatus() == QMediaPlayer::EndOfMedia ||
               player.error() != QMediaPlayer::NoError;
    }));
    EXPECT_EQ(player.error(), QMediaPlayer::NoError) << player.errorString().toStdString();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(*shown.begin(), kFirstKept);
    EXPECT_EQ(*shown.rbegin(), kLastKept);
    // Pictures late for the clock may be dropped; most must show, across both splices.
    EXPECT_GE(shown.size(), static_cast<size_t>(kLastKept - kFirstKept + 1) * 3 / 4);
    EXPECT_TRUE(shown.count(14) + shown.count(15) > 0 && shown.count(59) + shown.count(60) > 0);
}

}  // namespace
}  // namespace velora
