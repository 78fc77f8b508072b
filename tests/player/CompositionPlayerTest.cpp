// The player on an edit list's composition: at known times of the edited timeline it shows the
// source picture that the rendered movie shows there (speed, curve, reverse, trim and a stack),
// seeks into reversed and curved stretches land on their picture, playing runs to the timeline's
// end, the composition's sound comes at the times of its pictures, and smooth slow motion shows
// pictures built between the source's.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>
#include <memory>

#include "PlayerTesting.h"
#include "editing/ListComposition.h"
#include "editing/OnePassRender.h"
#include "editing/ReversedPictures.h"
#include "media/playback/CompositionSound.h"

namespace {

using media::Time;
using velora::editing::CurveEdit;
using velora::editing::Edit;
using velora::editing::EditList;
using velora::editing::ReverseEdit;
using velora::editing::SpeedEdit;
using velora::editing::TrimEdit;

// Two seconds at 20 fps (every picture's grey tells it apart), key frames every 12 pictures,
// with sound.
constexpr int kSourceFramesPerSecond = 20;
const std::string& sourceClip() {
    static const std::string path = [] {
        std::string file = clipPath("composition-source");
        ClipSpec spec;
        spec.framesPerSecond = kSourceFramesPerSecond;
        spec.frameCount = 2 * kSourceFramesPerSecond;
        writeClip(file, spec);
        return file;
    }();
    return path;
}

std::shared_ptr<velora::editing::ListComposition> composed(const EditList& list) {
    media::MediaError error;
    std::optional<velora::editing::ListComposition> folded =
        velora::editing::composeList(list, &error);
    if (!folded) {
        ADD_FAILURE() << error.localizedDescription;
        return nullptr;
    }
    return std::make_shared<velora::editing::ListComposition>(std::move(*folded));
}

void playComposition(Player& player, const velora::editing::ListComposition& list) {
    player.replaceCurrentItem(list.composition,
                              std::make_shared<velora::editing::ReversedPictures>());
}

// Seeks exactly and waits for the picture that the seek lands on.
bool landsAfterSeek(Player& player, Time time) {
    QSignalSpy pictures(&player, &Player::pictureChanged);
    player.seek(time);
    if (!pictures.wait(20000)) {
        ADD_FAILURE() << "no picture after a seek to " << time.seconds();
        return false;
    }
    return true;
}

// The frame index of the picture a seek lands on.
int frameAfterSeek(Player& player, Time time) {
    return landsAfterSeek(player, time) ? frameShown(player) : -2;
}

struct ListCase {
    const char* name;
    std::vector<Edit> edits;
};

const std::vector<ListCase>& listCases() {
    static const std::vector<ListCase> cases = {
        {"HalfSpeed", {SpeedEdit{0.5, false}}},
        {"DoubleSpeed", {SpeedEdit{2.0, false}}},
        {"Curve", {CurveEdit{"flash-in", {}, false}}},
        {"Reverse", {ReverseEdit{}}},
        {"Trim", {TrimEdit{0.5, 1.5}}},
        {"Stack", {TrimEdit{0.2, 1.8}, ReverseEdit{}, SpeedEdit{1.5, false}}},
    };
    return cases;
}

TEST(CompositionPlayerTest, ShowsThePicturesTheRenderShows) {
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        const EditList list{sourceClip(), c.edits};
        std::shared_ptr<velora::editing::ListComposition> folded = composed(list);
        ASSERT_TRUE(folded);
        const std::string rendered = clipPath(std::string("rendered-") + c.name) + ".mp4";
        velora::editing::EditStepResult result =
            velora::editing::renderInOnePass(list, rendered, {});
        ASSERT_FALSE(result.error) << result.error->localizedDescription;
        ASSERT_TRUE(std::filesystem::exists(rendered));

        Player preview;
        playComposition(preview, *folded);
        ASSERT_EQ(preview.status(), Player::Status::readyToPlay)
            << preview.errorText().toStdString();
        Player movie(QString::fromStdString(rendered));
        ASSERT_EQ(movie.status(), Player::Status::readyToPlay);
        EXPECT_NEAR(preview.duration().seconds(), movie.duration().seconds(), 0.05);
        ASSERT_TRUE(waitForPicture(preview, 20000));

        // Half-way between the render's pictures, so both sides name the same one.
        const double step = 1.0 / folded->frameRate;
        const double length = preview.duration().seconds();
        for (double fraction : {0.05, 0.3, 0.55, 0.8, 0.97}) {
            const double at = (std::floor(fraction * length / step) + 0.5) * step;
            const Time time{static_cast<int64_t>(std::lround(at * 1e6)), 1000000};
            SCOPED_TRACE(at);
            const int shown = frameAfterSeek(preview, time);
            EXPECT_GE(shown, 0);
            EXPECT_EQ(shown, frameAfterSeek(movie, time));
        }
    }
}

TEST(CompositionPlayerTest, SeeksIntoReversedAndCurvedStretches) {
    // Backwards and forwards again inside the reversed stretch and along the curve: each seek
    // lands on its own picture, whatever was decoded before.
    for (const ListCase& c : {ListCase{"Reverse", {ReverseEdit{}}},
                              ListCase{"Curve", {CurveEdit{"flash-in", {}, false}}}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<velora::editing::ListComposition> folded =
            composed(EditList{sourceClip(), c.edits});
        ASSERT_TRUE(folded);
        Player preview;
        playComposition(preview, *folded);
        ASSERT_TRUE(waitForPicture(preview, 20000));
        const media::CompositionTrack& track =
            *folded->composition->tracksWithMediaType(media::MediaType::video).front();
        for (double seconds : {1.5, 0.2, 1.1, 0.6, 1.9}) {
            SCOPED_TRACE(seconds);
            const Time time{static_cast<int64_t>(std::lround(seconds * 1e6)), 1000000};
            const media::CompositionSegment* segment = nullptr;
            for (const media::CompositionSegment& candidate : track.segments()) {
                if (candidate.target.contains(time)) {
                    segment = &candidate;
                }
            }
            ASSERT_NE(segment, nullptr);
            const double source = segment->sourceTimeFor(time).seconds();
            const int shown = frameAfterSeek(preview, time);
            // The picture that shows at that source moment (one either side where the map lands
            // on a boundary between two).
            EXPECT_NEAR(shown, std::floor(source * kSourceFramesPerSecond), 1.0);
        }
    }
}

TEST(CompositionPlayerTest, PlaysToTheEndOfTheEditedTimeline) {
    std::shared_ptr<velora::editing::ListComposition> folded =
        composed(EditList{sourceClip(), {TrimEdit{0.5, 1.0}, ReverseEdit{}}});
    ASSERT_TRUE(folded);
    Player preview;
    playComposition(preview, *folded);
    ASSERT_TRUE(waitForPicture(preview, 20000));
    EXPECT_EQ(frameShown(preview), 19);  // reversed: the trim's last picture first
    QSignalSpy ended(&preview, &Player::didPlayToEndTime);
    preview.play();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(frameShown(preview), 10);  // and its first one last
    EXPECT_GT(preview.presentedFrameCount(), 1);
}

// One second at 20 fps of a bar that moves 6 columns a picture, key frames every 12 pictures.
const std::string& movingBarClip() {
    static const std::string path = [] {
        std::string file = clipPath("moving-bar");
        ClipSpec spec;
        spec.framesPerSecond = kSourceFramesPerSecond;
        spec.frameCount = kSourceFramesPerSecond;
        spec.barStep = 6;
        writeClip(file, spec);
        return file;
    }();
    return path;
}

void playBuilt(Player& player, const velora::editing::ListComposition& list) {
    player.replaceCurrentItem(
        list.composition, std::make_shared<velora::editing::ReversedPictures>(),
        list.smooth ? std::make_shared<const std::vector<Time>>(list.pictureTimes) : nullptr);
}

// Where the bar stands in the picture a seek to `time` lands on.
double barAfterSeek(Player& player, Time time) {
    return landsAfterSeek(player, time) ? barCentreShown(player.currentPicture()) : -1;
}

TEST(CompositionPlayerTest, SmoothSlowMotionShowsPicturesBuiltBetweenTheSources) {
    // A quarter speed: three pictures between two source pictures. Smooth, the bar stands
    // between where the two source pictures show it, in step with the time; plain, the first
    // source picture is held. At half the preview's size and at the clip's own: the pictures are
    // built at the size they are shown.
    struct Case {
        const char* name;
        bool smooth;
        QSize fit;
    };
    for (const Case& c :
         {Case{"SmoothHalfSize", true, QSize(80, 48)}, Case{"SmoothFullSize", true, QSize()},
          Case{"Held", false, QSize(80, 48)}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<velora::editing::ListComposition> folded =
            composed(EditList{movingBarClip(), {SpeedEdit{0.25, c.smooth}}});
        ASSERT_TRUE(folded);
        ASSERT_EQ(folded->smooth, c.smooth);
        Player preview;
        preview.setPictureFitSize(c.fit);
        playBuilt(preview, *folded);
        ASSERT_TRUE(waitForPicture(preview, 20000));
        const int width = c.fit.isEmpty() ? 160 : c.fit.width();
        EXPECT_EQ(preview.currentPicture().width(), width);
        // Source pictures 8 and 9 show at 1.6 s and 1.8 s of the slowed timeline.
        const double before = barAfterSeek(preview, Time{8, 5});
        const double after = barAfterSeek(preview, Time{9, 5});
        ASSERT_GT(before, 0);
        EXPECT_NEAR(after - before, 6.0 * width / 160, 1.0);
        for (int quarter = 1; quarter < 4; ++quarter) {
            SCOPED_TRACE(quarter);
            const Time between{160 + 5 * quarter, 100};  // 1.65 s, 1.7 s, 1.75 s
            const double shown = barAfterSeek(preview, between);
            const double expected = c.smooth ? before + (after - before) * quarter / 4.0 : before;
            EXPECT_NEAR(shown, expected, (after - before) / 8.0);
        }
    }
}

TEST(CompositionPlayerTest, SoundComesAtTheTimesOfThePictures) {
    // Half speed: one second of sound becomes two, the chunks back to back from the seek on.
    std::shared_ptr<velora::editing::ListComposition> folded =
        composed(EditList{sourceClip(), {SpeedEdit{0.5, false}}});
    ASSERT_TRUE(folded);
    const media::SoundFormat format{48000, 2, media::SampleType::float32};
    std::unique_ptr<media::CompositionSound> sound =
        media::CompositionSound::open(folded->composition, nullptr, format);
    ASSERT_TRUE(sound);
    const Time target{3, 2};
    const uint64_t generation = sound->seek(target);
    sound->start();
    std::optional<Time> first;
    int64_t frames = 0;
    double loudest = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            while (std::optional<media::SoundChunk> chunk = sound->popIf(
                       [&](const media::SoundChunk& c) { return c.generation == generation; })) {
                if (!first) {
                    first = chunk->start;
                }
                EXPECT_NEAR(chunk->start.seconds(),
                            target.seconds() + static_cast<double>(frames) / format.sampleRate,
                            1e-6);
                const auto* samples = reinterpret_cast<const float*>(chunk->bytes.data());
                const size_t count = chunk->bytes.size() / sizeof(float);
                for (size_t i = 0; i < count; ++i) {
                    loudest = std::max(loudest, static_cast<double>(std::abs(samples[i])));
                }
                frames += static_cast<int64_t>(count) / format.channels;
            }
            return sound->isFinished(generation) && !sound->popIf([](const auto&) { return true; });
        },
        30000));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, target);
    // From 1.5 s to the end of the slowed timeline (4 s), tone and all.
    EXPECT_NEAR(static_cast<double>(frames) / format.sampleRate,
                folded->composition->duration().seconds() - target.seconds(), 0.03);
    EXPECT_GT(loudest, 0.05);
}

}  // namespace
