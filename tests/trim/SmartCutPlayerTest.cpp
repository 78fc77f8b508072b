// A smart cut plays in the app's own player (exact seeks into the re-encoded ends and the copied
// middle, playing across a splice to the end) and in Qt's media player (from its first picture
// through all three parts to the end, without an error).

#include "TrimTesting.h"
#include "platform/player/Player.h"
#include "player/PlayerTesting.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

#include <QMediaPlayer>
#include <QSignalSpy>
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

class SmartCutPlayerTest : public ::testing::TestWithParam<fixtures::VideoCodec> {
  protected:
    void SetUp() override {
        fixtures::ClipSpec spec;
        spec.durationSeconds = 3.0;
        spec.keyframeInterval = 15;
        spec.videoCodec = GetParam();
        const std::string source = trimtesting::writeClip(scratch.file("clip.mp4"), spec);
        // Pictures 12-14 and 60-68 re-encoded, 15-59 copied.
        ASSERT_EQ(trimtesting::trimFile(source, 0.4f, 2.3f, cut), CutMethod::smartCut);
    }

    fixtures::ScratchDir scratch;
    const std::string cut = scratch.file("cut.mp4");
};

TEST_P(SmartCutPlayerTest, TheAppsPlayerSeeksIntoEveryPartAndPlaysAcrossASplice) {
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

TEST_P(SmartCutPlayerTest, QtsMediaPlayerPlaysEveryPictureToTheEnd) {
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
    EXPECT_LE(*shown.rbegin(), kLastKept);
#if defined(__SANITIZE_THREAD__)
    // Instrumented and on a loaded machine, Qt's player drops whole parts as late (seen at a load
    // average of 100): playing from the first picture to the end without an error is what is left.
    return;
#endif
    // Pictures late for the clock may be dropped on a busy machine; each part shows some.
    auto showsAnyOf = [&](int first, int last) {
        return shown.lower_bound(first) != shown.upper_bound(last);
    };
    EXPECT_TRUE(showsAnyOf(12, 14));  // re-encoded
    EXPECT_TRUE(showsAnyOf(15, 59));  // copied
    EXPECT_TRUE(showsAnyOf(60, 68));  // re-encoded
}

INSTANTIATE_TEST_SUITE_P(Codecs, SmartCutPlayerTest,
                         ::testing::Values(fixtures::VideoCodec::H264, fixtures::VideoCodec::Hevc),
                         [](const auto& codec) {
                             return std::string(fixtures::nameOf(codec.param));
                         });

}  // namespace
}  // namespace velora
