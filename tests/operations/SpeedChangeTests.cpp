/*
 * Renders generated clips at different speeds and measures the movies that come out: track
 * lengths, frame order, pitch, rotation, codecs, and what is on disk after a failure. The fixture
 * points XDG_DATA_HOME into a scratch folder, render() blocks until a callback has fired, and the
 * checks then read the written movie back from disk. Most expected numbers follow from one rule: a
 * default clip lasts two seconds with 60 frames, and its length is divided by the factor, while
 * the frames stay the same.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "media/Asset.h"
#include "operations/SpeedChange.h"
#include "operations/WorkingFiles.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

namespace fs = std::filesystem;
using namespace velora;
using velora::fixtures::ClipSpec;

namespace {

// The flag is separate from the message because the failure callback may be handed no message. A
// test can then tell "failed without a word" from "never failed".
struct RenderResult {
    std::optional<std::string> output;
    std::optional<std::string> failure;
    bool failed = false;
};

// Runs a render to its end and gives what the callbacks received.
RenderResult render(const std::string& source, double factor,
                    const SpeedRenderOptions& options = {}) {
    // Exactly one callback has to arrive: with none, get() below blocks forever, and a second
    // set_value on the same promise throws std::future_error. As get() blocks this thread, the
    // callback must come from another thread or before renderSpeedChange returns. The session is
    // declared after the promise and so is destroyed before it.
    std::promise<RenderResult> done;
    auto session = renderSpeedChange(
        source, factor,
        [&](const std::string& out) {
            done.set_value({out, std::nullopt, false});
        },
        [&](const std::optional<std::string>& message) {
            done.set_value({std::nullopt, message, true});
        },
        options);
    return done.get_future().get();
}

// Gives the end of the first track's time range, so a late start counts towards the result.
// Without such a track it gives -1, which no expected length comes near.
double trackSeconds(const std::string& path, media::MediaType type) {
    auto asset = media::Asset::open(path);
    auto tracks = asset->tracksWithMediaType(type);
    return tracks.empty() ? -1.0 : tracks.front().timeRange.end().seconds();
}

// GoogleTest builds a new fixture for each test, so no test finds a working file left by another.
// The failure test relies on this when it expects no file at the output path.
class SpeedChangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Working files go to this test's own data folder.
        environment.set("XDG_DATA_HOME", scratch.file("data"));
    }
    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
};

}  // namespace

TEST_F(SpeedChangeTest, EveryFactorScalesPictureAndSoundTogetherAndKeepsThePitch) {
    ClipSpec spec;
    spec.durationSeconds = 2.0;
    spec.audioFrequencyHz = 440;
    std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    // One frame at 30 frames per second, about 33 ms, is the margin for the track lengths.
    constexpr double kFrame = 1.0 / 30.0;

    // The factors go in as text, so parsing is covered too: an entry that could not be read would
    // become 1.0 and show up as a wrong length.
    for (const char* entry : {"0.25", "0.50", "0.75", "1.0", "1.25", "1.50", "1.75", "2.0"}) {
        SCOPED_TRACE(entry);
        double factor = speedFactorFromString(entry);
        RenderResult result = render(clip, factor);
        ASSERT_TRUE(result.output) << result.failure.value_or("(no message)");
        EXPECT_EQ(*result.output, workingfiles::speedVideo());
        // The two seconds become 8 s at 0.25 and 1 s at 2.0.
        double expected = 2.0 / factor;
        double picture = trackSeconds(*result.output, media::MediaType::video);
        double sound = trackSeconds(*result.output, media::MediaType::audio);
        EXPECT_NEAR(picture, expected, kFrame);
        EXPECT_NEAR(sound, expected, kFrame);
        EXPECT_NEAR(picture, sound, kFrame);

        // Every source frame once, in order, at its scaled time.
        auto frames = fixtures::readVideoFrames(*result.output);
        // Two seconds at 30 frames per second give 60 frames at every factor: a speed change moves
        // frames in time and neither drops nor repeats them.
        ASSERT_EQ(frames.size(), 60u);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].index, static_cast<int>(i));
            // Times are taken from the first frame, so an offset at the start does not count. At
            // factor 0.5, frame 30 belongs at 30 / 30 / 0.5 = 2.0 s, give or take 1 ms.
            EXPECT_NEAR(frames[i].seconds - frames[0].seconds,
                        static_cast<double>(i) * kFrame / factor, 1e-3);
        }

        auto sound0 = fixtures::readAudio(*result.output);
        // Both channels are indexed below, so the test must stop here if there are fewer.
        ASSERT_EQ(sound0.channels, 2);
        // A stretch from the middle, away from the edges.
        size_t from = sound0.samples[0].size() / 4;
        // The 8192 samples after the quarter mark must exist even in the shortest result, one
        // second at factor 2.0. With 48,000 samples, for example, the stretch runs from 12,000 to
        // 20,192.
        std::vector<float> middle(sound0.samples[0].begin() + static_cast<long>(from),
                                  sound0.samples[0].begin() + static_cast<long>(from + 8192));
        // The margin is one percent. Merely playing the samples faster would move the tone with
        // the factor, to 880 Hz at 2.0.
        EXPECT_NEAR(fixtures::dominantFrequencyHz(middle, sound0.sampleRate), 440.0, 4.4);
        std::vector<float> right(sound0.samples[1].begin() + static_cast<long>(from),
                                 sound0.samples[1].begin() + static_cast<long>(from + 8192));
        // The right channel is expected an octave above the left, so swapped or mixed channels
        // fail as well.
        EXPECT_NEAR(fixtures::dominantFrequencyHz(right, sound0.sampleRate), 880.0, 8.8);
    }
}

TEST_F(SpeedChangeTest, OrientationIsKeptAndASilentClipGivesAPictureOnlyMovie) {
    ClipSpec spec;
    spec.rotationDegrees = 90;
    spec.withAudio = false;
    std::string clip = scratch.file("portrait.mp4");
    fixtures::makeClip(clip, spec);
    RenderResult result = render(clip, 0.5);
    ASSERT_TRUE(result.output);
    auto asset = media::Asset::open(*result.output);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->tracksWithMediaType(media::MediaType::video).size(), 1u);
    EXPECT_TRUE(asset->tracksWithMediaType(media::MediaType::audio).empty());
    EXPECT_EQ(
        asset->tracksWithMediaType(media::MediaType::video)[0].preferredTransform.rotationDegrees(),
        90);
    // The default two seconds at half speed.
    EXPECT_NEAR(asset->duration().seconds(), 4.0, 1.0 / 30.0);
}

TEST_F(SpeedChangeTest, RendersReplaceTheWorkingFileEvenWhenItIsTheSource) {
    std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, ClipSpec{});
    RenderResult first = render(clip, 0.25);
    ASSERT_TRUE(first.output);
    EXPECT_NEAR(trackSeconds(*first.output, media::MediaType::video), 8.0, 0.05);

    // A second render from the same source replaces the first: half the source, not of the first.
    RenderResult second = render(clip, 2.0);
    ASSERT_TRUE(second.output);
    // Two seconds at 2.0 give one. Had the first render's eight seconds been used, the result
    // would last four.
    EXPECT_NEAR(trackSeconds(*second.output, media::MediaType::video), 1.0, 0.05);

    // After an apply the working file is the source: it must stay readable while it is rendered.
    RenderResult compounded = render(workingfiles::speedVideo(), 0.5);
    ASSERT_TRUE(compounded.output) << compounded.failure.value_or("");
    // The source is now the one-second result of the render before, so half speed brings it back
    // to two seconds.
    EXPECT_NEAR(trackSeconds(*compounded.output, media::MediaType::video), 2.0, 0.05);
    EXPECT_NEAR(trackSeconds(*compounded.output, media::MediaType::audio), 2.0, 0.05);
    auto frames = fixtures::readVideoFrames(*compounded.output);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().index, 0);
    // The last frame of the original clip is still there after two renders in a row.
    EXPECT_EQ(frames.back().index, 59);
    // No temporary file is left beside it.
    for (const auto& entry :
         fs::directory_iterator(fs::path(workingfiles::speedVideo()).parent_path())) {
        EXPECT_EQ(entry.path().filename(), "SpeedVideo.m4v");
    }
}

TEST_F(SpeedChangeTest, FailuresReportAMessageAndLeaveNoWorkingFile) {
    std::string text = scratch.file("notes.mp4");
    std::ofstream(text) << "this is not a movie";
    std::string textTxt = scratch.file("notes.txt");
    std::ofstream(textTxt) << "a note, not a movie";
    std::string soundOnly = scratch.file("sound.m4a");
    ClipSpec soundSpec;
    soundSpec.withVideo = false;
    fixtures::makeClip(soundOnly, soundSpec);
    std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, ClipSpec{});
    std::string empty = scratch.file("empty.mp4");
    // Opening the stream creates the file, and closing it with nothing written leaves it at zero
    // bytes.
    std::ofstream(empty).close();

    struct Case {
        const char* name;
        std::string source;
        double factor;
    };
    // Every bad source comes with a valid factor, and the bad factor with a good clip, so each row
    // has one reason to fail.
    const Case cases[] = {{"missing file", scratch.file("nothing-here.mp4"), 0.5},
                          {"zero bytes", empty, 0.5},
                          {"text renamed .mp4", text, 0.5},
                          {"text named .txt", textTxt, 0.5},
                          {"no picture track", soundOnly, 0.5},
                          {"factor out of range", clip, 4.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderResult result = render(c.source, c.factor);
        EXPECT_TRUE(result.failed);
        ASSERT_TRUE(result.failure);
        EXPECT_FALSE(result.failure->empty());
        EXPECT_FALSE(fs::exists(workingfiles::speedVideo()));
    }
}

TEST_F(SpeedChangeTest, AFolderThatCannotBeCreatedFailsWithoutTouchingWhatIsThere) {
    std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, ClipSpec{});
    // A file where the SpeedVideo folder should be.
    fs::create_directories(documentsDirectory());
    std::string blocker = documentsDirectory() + "/SpeedVideo";
    std::ofstream(blocker) << "keep me";
    RenderResult result = render(clip, 0.5);
    EXPECT_TRUE(result.failed);
    ASSERT_TRUE(result.failure);
    std::ifstream in(blocker);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "keep me");

    // A folder at the output path itself is never emptied or removed.
    fs::remove(blocker);
    // This creates the SpeedVideo folder and, inside it, a folder named like the output file. It
    // works only once the blocking file is gone.
    fs::create_directories(workingfiles::speedVideo());
    std::ofstream(workingfiles::speedVideo() + "/inside") << "x";
    result = render(clip, 0.5);
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(fs::exists(workingfiles::speedVideo() + "/inside"));
}

TEST_F(SpeedChangeTest, AFailedWriteLeavesThePreviousResultInPlace) {
    std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, ClipSpec{});
    ASSERT_TRUE(render(clip, 0.5).output);
    // The size is compared after the failed render, to show that the earlier file was not replaced
    // or cut short.
    const auto sizeBefore = fs::file_size(workingfiles::speedVideo());

    // Files may grow to 16 KiB only: the next render runs out of room part-way.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the render can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process may raise that again up to the
    // hard limit. Limit and signal handler belong to the whole process, so both are put back
    // before the first check that could leave the test.
    small.rlim_cur = 16 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    RenderResult result = render(clip, 0.25);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(result.failed);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(fs::file_size(workingfiles::speedVideo()), sizeBefore);
    // Four seconds is the earlier render at 0.5; the failed one at 0.25 would have lasted eight.
    EXPECT_NEAR(trackSeconds(workingfiles::speedVideo(), media::MediaType::video), 4.0, 0.05);
    for (const auto& entry :
         fs::directory_iterator(fs::path(workingfiles::speedVideo()).parent_path())) {
        EXPECT_EQ(entry.path().filename(), "SpeedVideo.m4v");
    }
}

TEST(SpeedFactor, TableEntriesReadInAnyLocale) {
    EXPECT_DOUBLE_EQ(speedFactorFromString("0.25"), 0.25);
    EXPECT_DOUBLE_EQ(speedFactorFromString("1.50"), 1.5);
    EXPECT_DOUBLE_EQ(speedFactorFromString("2.0"), 2.0);
    // Text that is not a number falls back to normal speed. So does "1,5": it is read neither as
    // 1.5 nor cut short at the comma.
    EXPECT_DOUBLE_EQ(speedFactorFromString("fast"), 1.0);
    EXPECT_DOUBLE_EQ(speedFactorFromString("1,5"), 1.0);
    EXPECT_DOUBLE_EQ(speedFactorFromString(""), 1.0);
}

TEST_F(SpeedChangeTest, ReadsEveryCommonContainerAndCodec) {
    using velora::fixtures::AudioCodec;
    using velora::fixtures::Container;
    using velora::fixtures::VideoCodec;
    struct Case {
        Container container;
        VideoCodec video;
        AudioCodec audio;
        const char* extension;
    };
    const Case cases[] = {{Container::Mp4, VideoCodec::Hevc, AudioCodec::Mp3, "mp4"},
                          {Container::Mov, VideoCodec::Mpeg4, AudioCodec::Pcm16, "mov"},
                          {Container::Mkv, VideoCodec::H264, AudioCodec::Opus, "mkv"},
                          {Container::WebM, VideoCodec::Vp9, AudioCodec::Opus, "webm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        ClipSpec spec;
        spec.container = c.container;
        spec.videoCodec = c.video;
        spec.audioCodec = c.audio;
        // The extension differs in each row, so the clips do not overwrite one another.
        std::string clip = scratch.file(std::string("clip.") + c.extension);
        fixtures::makeClip(clip, spec);
        RenderResult result = render(clip, 0.5);
        ASSERT_TRUE(result.output) << result.failure.value_or("");
        EXPECT_NEAR(trackSeconds(*result.output, media::MediaType::video), 4.0, 1.0 / 30.0);
        EXPECT_NEAR(trackSeconds(*result.output, media::MediaType::audio), 4.0, 1.0 / 30.0);
        auto frames = fixtures::readVideoFrames(*result.output);
        ASSERT_EQ(frames.size(), 60u);
        EXPECT_EQ(frames.back().index, 59);
    }
}

TEST_F(SpeedChangeTest, AClickSlowedToAQuarterStaysOneClickWithItsPreEchoWellBelowIt) {
    // Stretching smears a transient across the engine's window: some of the click comes out
    // before it. What the stretcher may spend less on, it must not spend on this: the click lands
    // on time and loud, and what comes ahead of it stays well below it and close to it.
    ClipSpec spec;
    spec.durationSeconds = 1.0;
    spec.clickSeconds = {0.5};
    std::string clip = scratch.file("click.mp4");
    fixtures::makeClip(clip, spec);
    RenderResult result = render(clip, 0.25);
    ASSERT_TRUE(result.output) << result.failure.value_or("");
    const fixtures::DecodedAudio sound = fixtures::readAudio(*result.output);
    const std::vector<float>& left = sound.samples[0];
    // The level of 5 ms windows, in dB of full scale.
    const auto window = static_cast<size_t>(sound.sampleRate / 200);
    // Takes a time in the movie and subtracts where the sound starts to find the sample. A window
    // that would run past the end counts as silence.
    auto levelAt = [&](double seconds) {
        const auto start =
            static_cast<size_t>(std::max(0.0, seconds - sound.startSeconds) * sound.sampleRate);
        if (start + window > left.size()) {
            return -200.0;
        }
        std::vector<float> part(left.begin() + static_cast<std::ptrdiff_t>(start),
                                left.begin() + static_cast<std::ptrdiff_t>(start + window));
        // The small addend keeps the logarithm finite: pure silence gives 20 * log10(1e-10) = -200
        // dB, the same value as past the end.
        return 20.0 * std::log10(fixtures::rmsLevel(part) + 1e-10);
    };
    // The click at 0.5 s moves to 2.0 s at quarter speed.
    constexpr double kExpected = 0.5 / 0.25;
    double clickAt = 0;
    double click = -200;
    // Steps of 1 ms find the loudest 5 ms window within 0.2 s of the expected time. The strict
    // comparison keeps the earliest of equal windows.
    for (double t = kExpected - 0.2; t < kExpected + 0.2; t += 0.001) {
        if (double level = levelAt(t); level > click) {
            click = level;
            clickAt = t;
        }
    }
    double echoAt = 0;
    double echo = -200;
    // The search stops 20 ms ahead of the click, so that the 5 ms windows do not reach into the
    // click itself and pass it off as its echo.
    for (double t = clickAt - 0.5; t < clickAt - 0.02; t += 0.001) {
        if (double level = levelAt(t); level > echo) {
            echo = level;
            echoAt = t;
        }
    }
    std::printf("click %.1f dBFS at %+.0f ms; before it at most %.1f dB below, %.0f ms early\n",
                click, (clickAt - kExpected) * 1000, click - echo, (clickAt - echoAt) * 1000);
    EXPECT_NEAR(clickAt, kExpected, 0.03);
    EXPECT_GT(click, -20.0);
    EXPECT_GE(click - echo, 9.0);  // 11 dB today; the standard window gives 5
    EXPECT_LE(clickAt - echoAt, 0.08);
}
