// The speed-curve render on small generated clips: every picture at its mapped time (and no
// faster than 60 a second), a flash and a click placed together at source time s heard and seen
// together at map(s), the pitch of a tone held while the speed sweeps, and the odd inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "media/Asset.h"
#include "operations/curves/CurveRender.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

namespace velora::curves {
namespace {

// Renders short generated clips along speed curves, reads the written files back and compares
// their picture and sound times with a SpeedCurve built separately from the same points. The free
// render() function turns the two callbacks of renderSpeedCurve into one RenderResult, in which
// either the output path or the failure text is filled. Tests therefore check output first and
// dereference failure only when output is empty. The fixture points XDG_DATA_HOME into a scratch
// directory before each test, and the clips and renders go there too.
struct RenderResult {
    std::optional<std::string> output;
    std::optional<std::string> failure;
};

// Waits on the calling thread until one of the callbacks has run. The callbacks hold the promise
// by reference, so this function must not return before then. A promise takes one value: a second
// callback would throw std::future_error, and if neither came the wait would not end.
RenderResult render(const std::string& source, const CurveRequest& request,
                    const std::string& output) {
    std::promise<RenderResult> done;
    renderSpeedCurve(
        source, request,
        [&](const std::string& out) {
            done.set_value({out, std::nullopt});
        },
        [&](const std::optional<std::string>& message) {
            // A failure without a message still fills this member, because the tests dereference
            // it whenever output is empty.
            done.set_value({std::nullopt, message.value_or("(no message)")});
        },
        {output, false, nullptr});
    return done.get_future().get();
}

// Energy-weighted centre of the sound within [from, to) seconds of the file's time.
double centreOfEnergy(const fixtures::DecodedAudio& audio, double from, double to) {
    // Only the first channel is measured.
    const auto& samples = audio.samples[0];
    double weight = 0, sum = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double at = audio.startSeconds + static_cast<double>(i) / audio.sampleRate;
        if (at >= from && at < to) {
            double value = static_cast<double>(samples[i]);
            // Squaring keeps positive and negative samples from cancelling and lets the loud click
            // outweigh faint noise. With energy 1 at 0.10 s and energy 3 at 0.20 s the centre is
            // 0.7 / 4 = 0.175 s.
            double energy = value * value;
            weight += energy;
            sum += energy * at;
        }
    }
    // Silence has no centre. NaN makes the caller's EXPECT_NEAR fail, where a zero could pass for
    // a real time.
    return weight > 0 ? sum / weight : std::nan("");
}

class CurveRenderTest : public ::testing::Test {
  protected:
    void SetUp() override { environment.set("XDG_DATA_HOME", scratch.file("data")); }
    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
};

TEST_F(CurveRenderTest, EveryPictureShowsAtItsMappedTimeAndTheLengthIsTheIntegral) {
    struct Case {
        double frameRate;
        std::vector<CurvePoint> points;
    };
    // A ramp through 2x passes 60 pictures a second at 30 fps; a 120 fps clip does everywhere
    // above 0.5x.
    const std::vector<Case> cases = {{30, {{0, 0.25}, {2, 4}}}, {120, {{0, 4}, {2, 0.25}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameRate);
        fixtures::ClipSpec spec;
        spec.durationSeconds = 2.0;
        spec.frameRate = c.frameRate;
        // Only the 30 fps case has sound, so the track count at the end checks both that sound is
        // kept and that none is added.
        spec.withAudio = c.frameRate < 60;
        const std::string clip = scratch.file("clip.mp4");
        fixtures::makeClip(clip, spec);
        auto curve = SpeedCurve::make(c.points, 2.0);
        ASSERT_TRUE(curve);

        RenderResult result = render(clip, {c.points, CurveUnits::seconds}, scratch.file("o.mp4"));
        ASSERT_TRUE(result.output) << *result.failure;
        std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(*result.output);
        // Without a minimum number of pictures, an almost empty file would pass the loop below.
        ASSERT_GT(frames.size(), 20u);
        int previousIndex = -1;
        int64_t previousSlot = -1;
        double previousSeconds = -1;
        int64_t kept = 0;
        for (const fixtures::DecodedFrame& frame : frames) {
            ASSERT_GE(frame.index, 0);
            EXPECT_GT(frame.index, previousIndex);
            // The picture's number gives its source time: picture 60 of the 120 fps clip belongs
            // to 0.5 s, and the curve says where that lands in the output.
            EXPECT_NEAR(frame.seconds, curve->targetSecondsFor(frame.index / c.frameRate), 0.002)
                << "picture " << frame.index;
            // At most one picture in every 60th of a second, give or take the rounding of the
            // clip's times: two in one 60th only when nearly a 60th apart, and never more
            // pictures than 60ths so far (and one).
            const auto slot = static_cast<int64_t>(std::floor(frame.seconds * 60 + 1e-4));
            // Pictures at 0.0005 s and 0.0160 s both fall in slot 0, yet their gap of 0.0155 s
            // passes the limit of 0.0149 s. The 1e-4 added before the floor puts a time stored as
            // 0.016666 s in slot 1, not 0.
            if (slot <= previousSlot) {
                EXPECT_GE(frame.seconds - previousSeconds, 0.9 / 60 - 1e-4)
                    << "picture " << frame.index;
            }
            // Bounds the running total, which the gap check alone would not: gaps slightly under a
            // 60th could otherwise add up to a faster rate. The first picture, in slot 0, gives 1
            // <= 2.
            EXPECT_LE(++kept, slot + 2) << "picture " << frame.index;
            // Pictures are dropped only where they would come faster than 60 a second.
            if (previousIndex >= 0 && frame.index > previousIndex + 1) {
                // The speed is taken at the first picture after the gap, with 5 % to spare: at 30
                // fps it must be above 1.9x, at 120 fps above 0.475x.
                EXPECT_GT(curve->speedAt(frame.index / c.frameRate) * c.frameRate, 60 * 0.95)
                    << "picture " << frame.index;
            }
            previousIndex = frame.index;
            previousSlot = slot;
            previousSeconds = frame.seconds;
        }
        auto asset = media::Asset::open(*result.output);
        ASSERT_TRUE(asset);
        EXPECT_NEAR(asset->duration().seconds(), curve->targetSecondsFor(2.0), 1.0 / 30);
        EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::audio).size(),
                  spec.withAudio ? 1u : 0u);
    }
}

TEST_F(CurveRenderTest, FlashAndClickAtTwentyCheckpointsComeOutTogetherAtTheMappedTime) {
    fixtures::ClipSpec spec;
    spec.durationSeconds = 4.0;
    // Clicks fall at 0.1, 0.3 and so on to 3.9 s. At the 30 pictures a second used below these are
    // pictures 3, 9 up to 117, so every flash has a whole picture number.
    for (int i = 0; i < 20; ++i) {
        spec.clickSeconds.push_back(0.1 + 0.2 * i);
    }
    const std::string clip = scratch.file("clicks.mp4");
    fixtures::makeClip(clip, spec);
    // The speed swings between both limits, 0.25x and 4x, so the checkpoints meet slow, fast and
    // changing stretches.
    const std::vector<CurvePoint> points = {{0, 1},      {0.8, 0.25}, {1.6, 4},
                                            {2.4, 0.25}, {3.2, 4},    {4, 1}};
    auto curve = SpeedCurve::make(points, 4.0);
    ASSERT_TRUE(curve);
    RenderResult result = render(clip, {points, CurveUnits::seconds}, scratch.file("o.mp4"));
    ASSERT_TRUE(result.output) << *result.failure;
    std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(*result.output);
    fixtures::DecodedAudio audio = fixtures::readAudio(*result.output);

    for (double s : spec.clickSeconds) {
        SCOPED_TRACE(s);
        const double expected = curve->targetSecondsFor(s);
        // The picture: the one on screen at map(s) is the flash (source picture s), or where
        // pictures were dropped for 60 a second, one shown within a 60th of a second of it.
        const fixtures::DecodedFrame* shown = nullptr;
        for (const fixtures::DecodedFrame& frame : frames) {
            if (frame.seconds <= expected + 1e-3) {
                shown = &frame;
            }
        }
        // The loop keeps the last picture that starts by the expected time, which relies on the
        // frames being in time order. It finds none if the first picture starts too late, and the
        // lines below dereference it.
        ASSERT_TRUE(shown);
        const int flash = static_cast<int>(std::lround(s * 30));
        if (shown->index != flash) {
            EXPECT_NEAR(curve->targetSecondsFor(shown->index / 30.0), expected, 1.0 / 60 + 1e-3);
        }
        EXPECT_NEAR(shown->seconds, expected, 1.0 / 30);
        // The sound: the click's centre, looked for between the neighbouring checkpoints.
        const double from = curve->targetSecondsFor(s - 0.1);
        // The windows reach halfway to the next click on each side, so neighbours touch but do not
        // share a click. The first starts at source time 0 and the last ends at 4 s, within the
        // clip.
        const double to = curve->targetSecondsFor(s + 0.1);
        EXPECT_NEAR(centreOfEnergy(audio, from, to), expected, 0.020);
    }
}

TEST_F(CurveRenderTest, ToneKeepsItsPitchWhileTheSpeedSweeps) {
    fixtures::ClipSpec spec;
    spec.durationSeconds = 6.0;
    // Only the sound is examined in this test, so few and small pictures are enough.
    spec.frameRate = 10;
    spec.width = 64;
    spec.height = 48;
    spec.channels = 1;
    spec.audioFrequencyHz = 440;
    const std::string clip = scratch.file("tone.mp4");
    fixtures::makeClip(clip, spec);
    RenderResult result =
        render(clip, {{{0, 0.25}, {3, 4}, {6, 0.25}}, CurveUnits::seconds}, scratch.file("o.mp4"));
    ASSERT_TRUE(result.output) << *result.failure;
    fixtures::DecodedAudio audio = fixtures::readAudio(*result.output);
    const auto& samples = audio.samples[0];
    const size_t window = 4096;
    // A tenth of a second is left out at each end of the sound.
    const size_t edge = static_cast<size_t>(audio.sampleRate / 10);
    int windows = 0;
    // The bound is written as a sum because subtracting from an unsigned size would wrap round for
    // very short audio. In that case the loop does not run and the window count below fails.
    for (size_t at = edge; at + window + edge < samples.size(); at += window) {
        std::vector<float> part(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                samples.begin() + static_cast<std::ptrdiff_t>(at + window));
        // The tolerance is 1 % of 440 Hz. Sound merely played slower or faster would range from
        // 110 Hz at 0.25x to 1760 Hz at 4x.
        EXPECT_NEAR(fixtures::dominantFrequencyHz(part, audio.sampleRate), 440, 4.4)
            << "window at " << static_cast<double>(at) / audio.sampleRate << " s";
        ++windows;
    }
    EXPECT_GT(windows, 20);
}

TEST_F(CurveRenderTest, SmoothBuildsPicturesWhereTheCurveIsSlowAndKeepsTheSourcesElsewhere) {
    fixtures::ClipSpec spec;
    spec.durationSeconds = 2.0;
    spec.withAudio = false;
    const std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    const std::vector<CurvePoint> points = {{0, 0.25}, {1, 0.25}, {1.2, 2}, {2, 2}};
    auto curve = SpeedCurve::make(points, 2.0);
    ASSERT_TRUE(curve);
    // The render is started by hand because render() passes false for the option that is true
    // here.
    std::promise<RenderResult> done;
    renderSpeedCurve(
        clip, {points, CurveUnits::seconds},
        [&](const std::string& out) {
            done.set_value({out, std::nullopt});
        },
        [&](const std::optional<std::string>& message) {
            done.set_value({std::nullopt, message.value_or("(no message)")});
        },
        {scratch.file("smooth.mp4"), true, nullptr});
    RenderResult result = done.get_future().get();
    ASSERT_TRUE(result.output) << *result.failure;

    std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(*result.output);
    // Stops short of source second 1, where the speed starts to rise, so only the steady stretch
    // is counted. At 0.25x, 0.95 s of source lasts 3.8 s.
    const double slowEnd = curve->targetSecondsFor(0.95);
    int slowPictures = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const fixtures::DecodedFrame& frame = frames[i];
        // Pictures from source time 0.95 to 1.25 s meet neither condition: there the render may
        // change over from built pictures to the source's own.
        if (frame.seconds < slowEnd) {
            // A picture every 30th of a second where the curve is slow, most of them built.
            ++slowPictures;
            if (i + 1 < frames.size()) {
                EXPECT_LE(frames[i + 1].seconds - frame.seconds, 1.0 / 30 + 0.002) << frame.seconds;
            }
        } else if (frame.seconds > curve->targetSecondsFor(1.25)) {
            // Where it is fast, the source's own pictures at their places.
            ASSERT_GE(frame.index, 0) << frame.seconds;
            EXPECT_NEAR(frame.seconds, curve->targetSecondsFor(frame.index / 30.0), 0.002);
        }
    }
    // 3.8 s at 30 a second is about 114 pictures, while the source has only 29 in that stretch.
    EXPECT_NEAR(slowPictures, slowEnd * 30, 2);
    auto asset = media::Asset::open(*result.output);
    EXPECT_NEAR(asset->duration().seconds(), curve->targetSecondsFor(2.0), 1.0 / 30);
}

TEST_F(CurveRenderTest, BadCurvesAndClipsFailClearlyAndLeaveNoOutput) {
    fixtures::ClipSpec spec;
    spec.durationSeconds = 1.0;
    const std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    fixtures::ClipSpec soundOnly = spec;
    soundOnly.withVideo = false;
    const std::string sound = scratch.file("sound.mp4");
    fixtures::makeClip(sound, soundOnly);

    struct Bad {
        std::string source;
        CurveRequest request;
        std::string words;
    };
    // The first four rows each break one rule of the curve: a speed of 8, an end at 0.5 s in a 1 s
    // clip, 0.6 s before 0.4 s, and a fraction of 2. The sound-only row must be refused for its
    // missing picture, whatever its single point would lead to.
    const std::vector<Bad> table = {
        {clip, {{{0, 1}, {0.5, 8}, {1, 1}}, CurveUnits::seconds}, "speeds go from 0.25x to 4x"},
        {clip, {{{0, 1}, {0.5, 1}}, CurveUnits::seconds}, "but the clip lasts"},
        {clip, {{{0, 1}, {0.6, 1}, {0.4, 1}, {1, 1}}, CurveUnits::seconds}, "time order"},
        {clip, {{{0, 1}, {2, 1}}, CurveUnits::fractionsOfClip}, "fractions go from 0 to 1"},
        {sound, {{{0, 1}}, CurveUnits::seconds}, "no picture"},
        {scratch.file("missing.mp4"), {{{0, 1}}, CurveUnits::seconds}, ""},
    };
    // All rows share this path, so a file left behind by one row would also fail the rows after
    // it.
    const std::string output = scratch.file("never.mp4");
    for (const Bad& bad : table) {
        RenderResult result = render(bad.source, bad.request, output);
        ASSERT_FALSE(result.output);
        EXPECT_NE(result.failure->find(bad.words), std::string::npos) << *result.failure;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

}  // namespace
}  // namespace velora::curves
