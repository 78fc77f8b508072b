// Smooth slow motion through the whole speed render: picture counts and times, which pictures
// are the source's own, lengths of picture and sound, and the sources that make it hard
// (rotation, odd sizes, 10 bits, more than 60 pictures a second, damaged files), and what the
// in-between pictures show where the source repeats its pictures or cuts to another scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "FootageClips.h"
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

// Luma pictures drawn in memory: 192 × 128, one byte a sample.
constexpr int kDrawnWidth = 192;
constexpr int kDrawnHeight = 128;
using Luma = std::vector<uint8_t>;
using Drawing = std::function<double(double x, double y)>;

Luma drawLuma(const Drawing& drawing) {
    Luma luma(static_cast<size_t>(kDrawnWidth * kDrawnHeight));
    for (int y = 0; y < kDrawnHeight; ++y) {
        for (int x = 0; x < kDrawnWidth; ++x) {
            luma[static_cast<size_t>(y * kDrawnWidth + x)] =
                static_cast<uint8_t>(std::lround(std::clamp(drawing(x, y), 0.0, 255.0)));
        }
    }
    return luma;
}

// A textured square 40 pixels wide whose left edge is at `left`, over a still textured ground.
Drawing squareAt(double left) {
    return [left](double x, double y) {
        const double u = x - left;
        const double v = y - 40;
        if (u >= 0 && u < 40 && v >= 0 && v < 40) {
            return 180 + 50 * std::sin(0.4 * u) * std::cos(0.35 * v);
        }
        return 100 + 40 * std::sin(0.12 * x + 0.07 * y) + 20 * std::cos(0.1 * y - 0.05 * x);
    };
}

// Another scene: diagonal stripes with a bright disc, nothing like the square's.
Drawing discAt(double centre) {
    return [centre](double x, double y) {
        const double dx = x - centre;
        const double dy = y - 70;
        if (dx * dx + dy * dy < 22 * 22) {
            return 230 - 0.5 * (dx * dx + dy * dy) / 22;
        }
        return 60 + 45 * std::sin(0.5 * (x + y));
    };
}

// A 30 fps clip of these pictures, losslessly coded (grey chroma), made by the ffmpeg command line.
void writeClip(const std::string& path, const std::vector<Luma>& pictures,
               const fixtures::ScratchDir& scratch) {
    const std::string raw = scratch.file("pictures.yuv");
    {
        std::ofstream out(raw, std::ios::binary);
        const std::vector<char> chroma(static_cast<size_t>(kDrawnWidth * kDrawnHeight / 2),
                                       static_cast<char>(128));
        for (const Luma& luma : pictures) {
            out.write(reinterpret_cast<const char*>(luma.data()),
                      static_cast<std::streamsize>(luma.size()));
            out.write(chroma.data(), static_cast<std::streamsize>(chroma.size()));
        }
    }
    footage::runCommand(footage::fillIn(
        "ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s {w}x{h} -r 30 -i '{raw}' "
        "-c:v libx264 -qp 0 -pix_fmt yuv420p '{out}'",
        {{"w", std::to_string(kDrawnWidth)},
         {"h", std::to_string(kDrawnHeight)},
         {"raw", raw},
         {"out", path}}));
}

// The luma of every picture of a file, as ffmpeg decodes it (as 4:2:0 samples: a conversion to
// grey would stretch the levels to full range).
std::vector<Luma> readLuma(const std::string& path, const fixtures::ScratchDir& scratch) {
    const std::string raw = scratch.file("decoded.yuv");
    footage::runCommand(
        footage::fillIn("ffmpeg -v error -y -i '{in}' -f rawvideo -pix_fmt yuv420p '{out}'",
                        {{"in", path}, {"out", raw}}));
    std::ifstream in(raw, std::ios::binary);
    std::vector<Luma> pictures;
    Luma luma(static_cast<size_t>(kDrawnWidth * kDrawnHeight));
    std::vector<char> chroma(luma.size() / 2);
    while (
        in.read(reinterpret_cast<char*>(luma.data()), static_cast<std::streamsize>(luma.size())) &&
        in.read(chroma.data(), static_cast<std::streamsize>(chroma.size()))) {
        pictures.push_back(luma);
    }
    return pictures;
}

double meanSquaredDifference(const Luma& a, const Luma& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return sum / static_cast<double>(a.size());
}

class SmoothSpeedTest : public ::testing::Test {
  protected:
    void SetUp() override { environment.set("XDG_DATA_HOME", scratch.file("data")); }
    // The pictures of a smooth render at `factor` of a clip of these pictures (none when it fails).
    std::vector<Luma> smoothPicturesOf(const std::vector<Luma>& source, double factor) {
        const std::string clip = scratch.file("drawn.mp4");
        writeClip(clip, source, scratch);
        const RenderResult result = renderSmooth(clip, factor, scratch.file("smooth.mp4"));
        EXPECT_TRUE(result.output) << result.failure.value_or("");
        return result.output ? readLuma(*result.output, scratch) : std::vector<Luma>{};
    }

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

TEST_F(SmoothSpeedTest, PicturesShownTwiceAreBuiltBetweenTheDistinctOnesAtTheTimesTheyFirstShow) {
    // Twelve drawings, the square 8 pixels further right in each, every drawing shown twice (a
    // clip made at 15 pictures a second and stored at 30).
    constexpr double kStep = 8;
    std::vector<Luma> source;
    for (int picture = 0; picture < 24; ++picture) {
        source.push_back(drawLuma(squareAt(30 + kStep * (picture / 2))));
    }
    const std::vector<Luma> built = smoothPicturesOf(source, 0.5);
    ASSERT_EQ(built.size(), static_cast<size_t>(48));
    // Output picture k shows the source at k / 60 s: drawing k / 4, the square at 30 + 2 k. The
    // pictures between two drawings, the one where the source repeats a drawing included, show
    // the square on its way from one to the next, not standing on either.
    for (int k = 1; k < 44; ++k) {
        if (k % 4 == 0) {
            continue;
        }
        SCOPED_TRACE(k);
        const Luma truth = drawLuma(squareAt(30 + kStep * k / 4.0));
        const double error = meanSquaredDifference(built[static_cast<size_t>(k)], truth);
        EXPECT_LT(error, meanSquaredDifference(built[static_cast<size_t>(k)],
                                               source[static_cast<size_t>(k / 4 * 2)]) /
                             4);
        EXPECT_LT(error, meanSquaredDifference(built[static_cast<size_t>(k)],
                                               source[static_cast<size_t>(k / 4 * 2 + 2)]) /
                             4);
    }
}

TEST_F(SmoothSpeedTest, AcrossACutEachPictureIsOneSceneOrTheOtherNeverAMixOfThem) {
    // Eight pictures of the gliding square, then eight of a disc moving over stripes.
    std::vector<Luma> source;
    for (int picture = 0; picture < 16; ++picture) {
        source.push_back(
            drawLuma(picture < 8 ? squareAt(30 + 4 * picture) : discAt(60 + 4 * (picture - 8))));
    }
    const std::vector<Luma> built = smoothPicturesOf(source, 0.25);
    ASSERT_EQ(built.size(), static_cast<size_t>(64));
    // Output picture k shows the source at k / 120 s; the cut lies between source pictures 7 and
    // 8, output pictures 28 and 32. Any mix of the two scenes from 20/80 to 80/20 would lie at
    // least 4 % of their difference from both.
    const Luma& before = source[7];
    const Luma& after = source[8];
    const double apart = meanSquaredDifference(before, after);
    for (int k = 29; k < 32; ++k) {
        SCOPED_TRACE(k);
        const Luma& nearer = k <= 30 ? before : after;
        EXPECT_LT(meanSquaredDifference(built[static_cast<size_t>(k)], nearer), apart / 100);
    }
    // Either side of the cut the scenes still move smoothly.
    for (int k : {26, 34}) {
        SCOPED_TRACE(k);
        const Drawing truth =
            k < 28 ? squareAt(30 + 4 * (k / 4.0)) : discAt(60 + 4 * (k / 4.0 - 8));
        const double error = meanSquaredDifference(built[static_cast<size_t>(k)], drawLuma(truth));
        EXPECT_LT(error, meanSquaredDifference(built[static_cast<size_t>(k)],
                                               source[static_cast<size_t>(k / 4)]) /
                             4);
    }
}

TEST_F(SmoothSpeedTest, APictureHeldLongerThanACadenceStaysAsItIsUntilTheSceneMoves) {
    // Each drawing shown six times: the scene holds still, then the square jumps 8 pixels.
    std::vector<Luma> source;
    for (int picture = 0; picture < 24; ++picture) {
        source.push_back(drawLuma(squareAt(30 + 8 * (picture / 6))));
    }
    const std::vector<Luma> built = smoothPicturesOf(source, 0.5);
    ASSERT_EQ(built.size(), static_cast<size_t>(48));
    // Output picture k shows the source at k / 60 s, source picture k / 2: up to the last picture
    // of each hold (source picture 5, output 10) the held drawing, not a slow move towards the
    // next one. The last hold has no next drawing to be told from.
    for (int k = 0; k < 36; ++k) {
        if (k % 12 > 10) {
            continue;  // between the last picture of a hold and the next drawing
        }
        SCOPED_TRACE(k);
        const Luma& held = source[static_cast<size_t>(k / 2)];
        EXPECT_LT(meanSquaredDifference(built[static_cast<size_t>(k)], held),
                  meanSquaredDifference(held, source[static_cast<size_t>(k / 12 * 6 + 6)]) / 100);
    }
}
