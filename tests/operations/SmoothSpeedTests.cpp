// Smooth slow motion through the whole speed render: picture counts and times, which pictures
// are the source's own, lengths of picture and sound, and the sources that make it hard
// (rotation, odd sizes, 10 bits, more than 60 pictures a second, damaged files).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>

#include "media/Asset.h"
#include "operations/SpeedChange.h"
#include "operations/WorkingFiles.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace fs = std::filesystem;
using namespace velora;
using velora::fixtures::ClipSpec;

namespace {

// One of the two fields is set, depending on which callback ran.
struct RenderResult {
    std::optional<std::string> output;
    std::optional<std::string> failure;
};

SpeedRenderOptions smoothTo(const std::string& output) {
    SpeedRenderOptions options;
    options.outputPath = output;
    options.smooth = true;
    return options;
}

// Turns the callback interface into a blocking call. Both callbacks refer to the promise on this
// stack frame, so the function must not return before one of them has run.
RenderResult renderSmooth(const std::string& source, double factor, const std::string& output) {
    std::promise<RenderResult> done;
    renderSpeedChange(
        source, factor,
        [&](const std::string& out) {
            done.set_value({out, std::nullopt});
        },
        [&](const std::optional<std::string>& message) {
            // A failure without a message still gets a text, so failure is set whenever output is
            // not and the tests can print it.
            done.set_value({std::nullopt, message.value_or("(no message)")});
        },
        smoothTo(output));
    return done.get_future().get();
}

// Gives the time at which the first track of the type ends. A missing track gives -1, which no
// expected length comes near, so the comparison fails without touching an empty list.
double trackEnd(const std::string& path, media::MediaType type) {
    auto tracks = media::Asset::open(path)->tracksWithMediaType(type);
    return tracks.empty() ? -1.0 : tracks.front().timeRange.end().seconds();
}

// Each test gets its own data folder, so working files of one render do not mix with those of
// another.
class SmoothSpeedTest : public ::testing::Test {
  protected:
    void SetUp() override { environment.set("XDG_DATA_HOME", scratch.file("data")); }
    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
};

}  // namespace

TEST_F(SmoothSpeedTest, SlowSpeedsRunAtTheSourceRateWithEverySourcePictureAtItsScaledTime) {
    ClipSpec spec;
    spec.durationSeconds = 1.0;
    const std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    constexpr double kFrame = 1.0 / 30;

    for (double factor : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(factor);
        const RenderResult result = renderSmooth(clip, factor, scratch.file("smooth.mp4"));
        ASSERT_TRUE(result.output) << *result.failure;
        // The source lasts one second, so the results last 4, 2 and about 1.33 seconds.
        const double expected = 1.0 / factor;
        EXPECT_NEAR(trackEnd(*result.output, media::MediaType::video), expected, kFrame);
        EXPECT_NEAR(trackEnd(*result.output, media::MediaType::audio), expected, kFrame);

        const auto frames = fixtures::readVideoFrames(*result.output);
        // The picture rate stays at 30, so the slower result needs more pictures: 120 at 1/4, 60
        // at 1/2 and 40 at 3/4.
        ASSERT_EQ(static_cast<int>(frames.size()), static_cast<int>(std::lround(expected * 30)));
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_NEAR(frames[i].seconds, static_cast<double>(i) * kFrame, 0.001) << i;
        }
        // At 1/2 and 1/4 every source picture lands on a frame time and is shown as it is.
        const int step = static_cast<int>(std::lround(1.0 / factor));
        // Only factors whose inverse is whole pass. 0.25 gives step 4 and 4 * 0.25 = 1, while 0.75
        // rounds to step 1 and 1 * 0.75 is not 1, so it is left out.
        if (std::abs(step * factor - 1.0) < 1e-9) {
            for (size_t i = 0; i < frames.size(); i += static_cast<size_t>(step)) {
                // At 1/4, picture 8 of the result must be source picture 2; the three pictures
                // between two such places are not checked for their index.
                EXPECT_EQ(frames[i].index, static_cast<int>(i) / step) << "picture " << i;
            }
        }
    }
}

TEST_F(SmoothSpeedTest, FromNormalSpeedUpSmoothChangesNothing) {
    ClipSpec spec;
    spec.durationSeconds = 1.0;
    const std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    for (double factor : {1.0, 1.5}) {
        SCOPED_TRACE(factor);
        const RenderResult smooth = renderSmooth(clip, factor, scratch.file("smooth.mp4"));
        ASSERT_TRUE(smooth.output) << *smooth.failure;
        const auto frames = fixtures::readVideoFrames(*smooth.output);
        // No pictures are added or dropped at these speeds; only their times move closer together.
        // At 1.5, picture 15 moves from 0.5 to about 0.333 seconds.
        ASSERT_EQ(frames.size(), static_cast<size_t>(30));
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].index, static_cast<int>(i));
            EXPECT_NEAR(frames[i].seconds, static_cast<double>(i) / 30 / factor, 0.001);
        }
    }
}

TEST_F(SmoothSpeedTest, RotatedOddSizedDeepAndFastSourcesKeepTheirLookAndRunAtMost60) {
    struct Case {
        const char* name;
        ClipSpec spec;
        double factor;
        double outputRate;
    };
    ClipSpec rotated;
    rotated.rotationDegrees = 90;
    ClipSpec odd;
    odd.width = 161;
    odd.height = 121;
    odd.videoCodec = fixtures::VideoCodec::Mpeg4;
    ClipSpec deep;
    deep.pixelFormat = AV_PIX_FMT_YUV420P10LE;
    ClipSpec fast;
    fast.frameRate = 120;
    // The last column is the expected picture rate. A 120 fps source slowed to 1/4 has 30 pictures
    // of its own per second, so about half of the 60 must be made in between; at 1/2 its own
    // pictures already fill all 60.
    const Case cases[] = {{"rotated", rotated, 0.5, 30},
                          {"odd size", odd, 0.5, 30},
                          {"10 bits", deep, 0.5, 30},
                          {"120 fps at 1/4", fast, 0.25, 60},
                          {"120 fps at 1/2", fast, 0.5, 60}};
    // Each case is taken by value because its duration is changed below and the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.spec.durationSeconds = 0.5;
        const std::string clip = scratch.file("clip.mp4");
        fixtures::makeClip(clip, c.spec);
        const RenderResult result = renderSmooth(clip, c.factor, scratch.file("smooth.mp4"));
        ASSERT_TRUE(result.output) << *result.failure;
        const double expected = 0.5 / c.factor;
        EXPECT_NEAR(trackEnd(*result.output, media::MediaType::video), expected, 1 / c.outputRate);
        EXPECT_NEAR(trackEnd(*result.output, media::MediaType::audio), expected, 1 / c.outputRate);
        const auto frames = fixtures::readVideoFrames(*result.output);
        // The 120 fps clip at 1/4 lasts 2 seconds and must give 120 pictures; the 30 fps cases
        // last 1 second and give 30.
        EXPECT_EQ(static_cast<int>(frames.size()),
                  static_cast<int>(std::lround(expected * c.outputRate)));
        // The turn must survive as rotation data on the track. For the same reason the size below
        // is compared without swapping width and height for the rotated clip.
        EXPECT_EQ(fixtures::readRotationDegrees(*result.output), c.spec.rotationDegrees);
        const media::Size size = media::Asset::open(*result.output)
                                     ->tracksWithMediaType(media::MediaType::video)
                                     .front()
                                     .naturalSize;
        // One pixel of slack lets an odd side such as 161 come out as 160 or 162.
        EXPECT_NEAR(size.width, c.spec.width, 1);
        EXPECT_NEAR(size.height, c.spec.height, 1);
        // The source's own pictures, where they fall on frame times, read back as themselves.
        EXPECT_EQ(frames.front().index, 0);
    }
}

TEST_F(SmoothSpeedTest, FailuresEndAsThePlainRenderAndLeaveTheOutputAlone) {
    const std::string output = scratch.file("kept.mp4");
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // render starts.
    std::ofstream(output) << "an earlier result";
    ClipSpec spec;
    const std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    // Cut off halfway: the pictures stop long before the end the file declares.
    const std::string damaged = scratch.file("damaged.mp4");
    fs::copy_file(clip, damaged);
    // Half the bytes are gone, so this source must fail and not yield a shorter clip.
    fs::resize_file(damaged, fs::file_size(damaged) / 2);
    ClipSpec soundSpec;
    soundSpec.withVideo = false;
    const std::string soundOnly = scratch.file("sound.m4a");
    fixtures::makeClip(soundOnly, soundSpec);

    // The sources fail for different reasons: no file at all, no picture track, and pictures that
    // cannot all be read.
    for (const std::string& source : {scratch.file("missing.mp4"), soundOnly, damaged}) {
        SCOPED_TRACE(source);
        const RenderResult result = renderSmooth(source, 0.5, output);
        EXPECT_FALSE(result.output);
        // This check must stop the test when no failure was reported, since the next line
        // dereferences it.
        ASSERT_TRUE(result.failure);
        EXPECT_FALSE(result.failure->empty());
        std::ifstream in(output);
        // The old text must be intact after each source, so a render may not open or clear the
        // output path before it has succeeded. It also lets one file serve all three sources.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier result");
    }
}
