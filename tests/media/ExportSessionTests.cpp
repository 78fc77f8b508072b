/*
 * Exports generated clips through ExportSession and reads the written files back, checking frames,
 * times and sound against the source. A typical test makes a clip in a scratch folder, opens it as
 * an Asset, often lays its tracks into a Composition, sets the session's output and options, and
 * only then starts it. Exporting runs asynchronously, so status, error and the file are looked at
 * after the wait. The last test takes single stills with ImageGenerator instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "media/Asset.h"
#include "media/ExportSession.h"
#include "media/ImageGenerator.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace fs = std::filesystem;
using namespace media;
using velora::fixtures::ClipSpec;

namespace {

// A function that returns a value cannot use ASSERT, so a failed open is recorded and null is
// returned; the caller carries on with that null.
std::shared_ptr<const Asset> openAsset(const std::string& path) {
    MediaError error;
    auto asset = Asset::open(path, &error);
    EXPECT_TRUE(asset) << error.localizedDescription;
    return asset;
}

// Runs `session` to its end; gives its final status.
ExportStatus runToEnd(ExportSession& session) {
    // The callback writes to this local, so it must not run after waitUntilFinished returns. The
    // count also catches a completion that is reported twice or not at all.
    int calls = 0;
    session.exportAsynchronously([&] { ++calls; });
    session.waitUntilFinished();
    EXPECT_EQ(calls, 1);
    return session.status();
}

// A composition of `asset`'s first picture track (and first sound track) scaled to 1 / factor.
std::shared_ptr<Composition> scaled(const std::shared_ptr<const Asset>& asset, double factor) {
    auto composition = std::make_shared<Composition>();
    TimeRange all{kCMTimeZero, asset->duration()};
    // A factor above 1 plays faster: at 2.0 a clip of 2 s is squeezed into 1 s, at 0.5 it is
    // stretched to 4 s.
    Time to = multiplyByFloat64(asset->duration(), 1.0 / factor);
    for (MediaType type : {MediaType::video, MediaType::audio}) {
        auto tracks = asset->tracksWithMediaType(type);
        // A clip made without sound gets no empty sound track in the composition.
        if (tracks.empty()) {
            continue;
        }
        CompositionTrack* track = composition->addMutableTrack(type, kCMPersistentTrackID_Invalid);
        EXPECT_TRUE(track->insertTimeRange(all, asset, tracks.front(), kCMTimeZero));
        // The insertion was at zero, so `all` names the same span on the track as in the asset,
        // and the scaling covers the whole of it. Scaling before inserting would find nothing to
        // scale.
        track->scaleTimeRange(all, to);
        // The orientation is set on the new track by hand, so that the composition carries the
        // source track's rotation.
        track->preferredTransform = tracks.front().preferredTransform;
    }
    return composition;
}

class ExportSessionTest : public ::testing::Test {
  protected:
    // The name is also the path, so a test that needs two clips at once must give them different
    // names, or the second would overwrite the first.
    std::string clip(const ClipSpec& spec, const std::string& name = "clip.mp4") {
        std::string path = scratch.file(name);
        velora::fixtures::makeClip(path, spec);
        return path;
    }
    // GoogleTest builds a new fixture object for each test, so each one starts with a scratch
    // folder of its own.
    velora::fixtures::ScratchDir scratch;
};

}  // namespace

TEST_F(ExportSessionTest, FrameTimingCasesKeepEveryFrameAtItsScaledTime) {
    struct Case {
        const char* name;
        ClipSpec spec;
        double factor;
        size_t expectedFrames;  // after the 60 fps cap
    };
    // Each spec departs from the defaults in one respect, except the last, whose 10-bit picture
    // also goes with HEVC and Matroska.
    ClipSpec vfr;
    vfr.variableFrameRate = true;
    ClipSpec offset;
    offset.startOffsetSeconds = 0.5;
    ClipSpec fast;
    fast.frameRate = 60;
    ClipSpec full;
    full.pixelFormat = AV_PIX_FMT_YUV444P;
    ClipSpec tenBit;
    tenBit.pixelFormat = AV_PIX_FMT_YUV420P10LE;
    tenBit.videoCodec = velora::fixtures::VideoCodec::Hevc;
    tenBit.container = velora::fixtures::Container::Mkv;
    // An expected count of 0 means as many frames as the source has. The 60 fps rows show the cap:
    // 120 frames played at 2x would need 120 fps, so half are dropped, while at 0.5x they need
    // only 30 fps and all stay.
    const Case cases[] = {{"variable frame rate", vfr, 0.5, 0},
                          {"start offset", offset, 2.0, 60},
                          {"60 fps at 2x drops every other", fast, 2.0, 60},
                          {"60 fps at 0.5x keeps all", fast, 0.5, 120},
                          {"4:4:4 picture", full, 1.0, 60},
                          {"10-bit HEVC in Matroska", tenBit, 0.75, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = clip(
            c.spec, std::string("source.") +
                        (c.spec.container == velora::fixtures::Container::Mkv ? "mkv" : "mp4"));
        auto sourceFrames = velora::fixtures::readVideoFrames(source);
        auto session = ExportSession::create(scaled(openAsset(source), c.factor),
                                             ExportPreset::highestQuality);
        ASSERT_TRUE(session);
        session->outputURL = scratch.file("out.mp4");
        ASSERT_EQ(runToEnd(*session), ExportStatus::completed)
            << session->error()->localizedDescription;
        EXPECT_FLOAT_EQ(session->progress(), 1.0f);
        auto frames = velora::fixtures::readVideoFrames(session->outputURL);
        size_t expected = c.expectedFrames ? c.expectedFrames : sourceFrames.size();
        ASSERT_EQ(frames.size(), expected);
        // The distance between kept source frames. With 120 in the source and 60 expected it is 2,
        // so output frame 3 is compared with source frame 6.
        size_t step = sourceFrames.size() / expected;
        for (size_t k = 0; k < frames.size(); ++k) {
            const auto& source0 = sourceFrames[k * step];
            // The index is compared as well as the time, so a repeated or swapped frame is noticed
            // even when count and timing are right.
            EXPECT_EQ(frames[k].index, source0.index);
            // Times scale about zero, so an offset clip keeps its offset, scaled.
            EXPECT_NEAR(frames[k].seconds, source0.seconds / c.factor, 0.002) << "frame " << k;
        }
        auto out = openAsset(session->outputURL)->tracksWithMediaType(MediaType::video).front();
        // Odd sizes are expected to grow by one to the next even number, 161 to 162; even sizes
        // stay.
        EXPECT_EQ(out.naturalSize.width, c.spec.width + (c.spec.width & 1));
        EXPECT_EQ(out.naturalSize.height, c.spec.height + (c.spec.height & 1));
        // Only the source goes. The finished out.mp4 stays where it is, so from the second case on
        // the export has to cope with a file already at its output path.
        fs::remove(source);
    }
}

TEST_F(ExportSessionTest, TimeRangeAndPassthroughSoundExtraction) {
    ClipSpec spec;
    spec.durationSeconds = 3.0;
    std::string source = clip(spec);
    auto asset = openAsset(source);

    // A range of a movie: frames 30..59 from zero, sound cut alike.
    auto trim = ExportSession::create(asset, ExportPreset::highestQuality);
    trim->outputURL = scratch.file("trim.mp4");
    // A Time is a value over a timescale, so this range starts at 1 s and lasts 1 s. At 30 fps
    // that is frames 30 .. 59, which the output must number from time zero.
    trim->timeRange = TimeRange{Time(1000, 1000), Time(1000, 1000)};
    ASSERT_EQ(runToEnd(*trim), ExportStatus::completed);
    auto frames = velora::fixtures::readVideoFrames(trim->outputURL);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames.front().index, 30);
    EXPECT_NEAR(frames.front().seconds, 0.0, 0.002);
    // The tolerance is wider than for frame times because AAC sound comes in packets of many
    // samples, and its length need not meet the cut exactly.
    EXPECT_NEAR(openAsset(trim->outputURL)->duration().seconds(), 1.0, 0.03);

    // The sound alone, copied as it is into an M4A.
    auto extract = std::make_shared<Composition>();
    auto sound = asset->tracksWithMediaType(MediaType::audio).front();
    CompositionTrack* track =
        extract->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid);
    // The sound's own range is used, not the asset's duration, which could differ when the picture
    // is longer or shorter.
    ASSERT_TRUE(track->insertTimeRange(sound.timeRange, asset, sound, kCMTimeZero));
    auto copy = ExportSession::create(extract, ExportPreset::passthrough);
    copy->outputURL = scratch.file("sound.m4a");
    copy->outputFileType = FileType::appleM4A;
    ASSERT_EQ(runToEnd(*copy), ExportStatus::completed) << copy->error()->localizedDescription;
    auto extracted = openAsset(copy->outputURL);
    EXPECT_TRUE(extracted->tracksWithMediaType(MediaType::video).empty());
    ASSERT_EQ(extracted->tracksWithMediaType(MediaType::audio).size(), 1u);
    EXPECT_EQ(extracted->tracksWithMediaType(MediaType::audio)[0].codecName, "aac");
    EXPECT_NEAR(extracted->duration().seconds(), 3.0, 0.05);
}

TEST_F(ExportSessionTest, PassthroughCopiesSoundThatEndsBeforeThePicture) {
    // Picture and sound of different files over the picture's duration, as a merge lays them:
    // the shorter sound ends in an empty edit.
    ClipSpec pictureSpec;
    pictureSpec.durationSeconds = 2.0;
    pictureSpec.withAudio = false;
    ClipSpec soundSpec;
    soundSpec.durationSeconds = 1.5;
    auto picture = openAsset(clip(pictureSpec, "picture.mp4"));
    auto sound = openAsset(clip(soundSpec, "sound.mp4"));
    auto merged = std::make_shared<Composition>();
    // The picture sets the length for both tracks: 2 s are asked of a sound that lasts 1.5 s, so
    // the last half second has no source behind it.
    const TimeRange all{kCMTimeZero, picture->duration()};
    CompositionTrack* pictureTrack =
        merged->addMutableTrack(MediaType::video, kCMPersistentTrackID_Invalid);
    ASSERT_TRUE(pictureTrack->insertTimeRange(
        all, picture, picture->tracksWithMediaType(MediaType::video).front(), kCMTimeZero));
    CompositionTrack* soundTrack =
        merged->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid);
    ASSERT_TRUE(soundTrack->insertTimeRange(
        all, sound, sound->tracksWithMediaType(MediaType::audio).front(), kCMTimeZero));
    // Confirms the setup itself: without the empty edit at the end, the export below would not
    // meet the case this test is for.
    ASSERT_TRUE(soundTrack->segments().back().isEmptyEdit());

    auto copy = ExportSession::create(merged, ExportPreset::passthrough);
    copy->outputURL = scratch.file("merged.mp4");
    ASSERT_EQ(runToEnd(*copy), ExportStatus::completed) << copy->error()->localizedDescription;
    EXPECT_EQ(velora::fixtures::readVideoFrames(copy->outputURL).size(), 60u);
    auto result = openAsset(copy->outputURL);
    ASSERT_EQ(result->tracksWithMediaType(MediaType::audio).size(), 1u);
    // The written track ends with the sound at 1.5 s. It is neither padded to the picture's 2 s
    // nor allowed to shorten the picture, which keeps its 60 frames.
    EXPECT_NEAR(result->tracksWithMediaType(MediaType::audio)[0].timeRange.duration.seconds(), 1.5,
                0.05);
}

TEST_F(ExportSessionTest, AudioMixRampsAndSoundPlacedLate) {
    ClipSpec pictureOnly;
    pictureOnly.withAudio = false;
    pictureOnly.durationSeconds = 2.0;
    auto picture = openAsset(clip(pictureOnly, "picture.mp4"));
    ClipSpec tone;
    tone.withVideo = false;
    tone.durationSeconds = 1.0;
    tone.channels = 1;
    tone.audioFrequencyHz = 660;
    auto sound = openAsset(clip(tone, "tone.m4a"));

    auto composition = std::make_shared<Composition>();
    auto videoSource = picture->tracksWithMediaType(MediaType::video).front();
    composition->addMutableTrack(MediaType::video, kCMPersistentTrackID_Invalid)
        ->insertTimeRange({kCMTimeZero, picture->duration()}, picture, videoSource, kCMTimeZero);
    CompositionTrack* music =
        composition->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid);
    auto soundSource = sound->tracksWithMediaType(MediaType::audio).front();
    // Placed at 1.5 s: it runs past the picture's end and lengthens the movie.
    ASSERT_TRUE(
        music->insertTimeRange(soundSource.timeRange, sound, soundSource, Time(1500, 1000)));
    AudioMix mix;
    // The volume is tied to the sound through the track's id, so the track has to exist in the
    // composition before the mix is filled in.
    mix.inputParameters.emplace_back(music->trackID());
    mix.inputParameters.back().setVolume(0.25f, kCMTimeZero);

    auto session = ExportSession::create(composition, ExportPreset::highestQuality);
    session->outputURL = scratch.file("mixed.mp4");
    session->audioMix = mix;
    ASSERT_EQ(runToEnd(*session), ExportStatus::completed);
    auto out = openAsset(session->outputURL);
    // The tone starts at 1.5 s and lasts 1 s, so the movie ends at 2.5 s, half a second after the
    // last picture.
    EXPECT_NEAR(out->duration().seconds(), 2.5, 0.05);
    auto decoded = velora::fixtures::readAudio(session->outputURL);
    EXPECT_NEAR(velora::fixtures::soundOnsetSeconds(decoded, 0.05), 1.5, 0.01);
    auto& samples = decoded.samples[0];
    // 1.9 s is 0.4 s into the tone, well clear of its start. The window of 4096 samples, about
    // 0.09 s at 44.1 kHz, also ends long before the tone does.
    size_t at = static_cast<size_t>(1.9 * decoded.sampleRate);
    std::vector<float> window(samples.begin() + static_cast<long>(at),
                              samples.begin() + static_cast<long>(at + 4096));
    // The tolerance is one per cent of 660 Hz.
    EXPECT_NEAR(velora::fixtures::dominantFrequencyHz(window, decoded.sampleRate), 660.0, 6.6);
    // The fixture's sine has amplitude 0.5 (RMS 0.354); at volume 0.25 about 0.088.
    EXPECT_NEAR(velora::fixtures::rmsLevel(window), 0.354 * 0.25, 0.01);
}

TEST_F(ExportSessionTest, CancelAndFailureLeaveNoFileAndCompleteOnce) {
    ClipSpec spec;
    spec.durationSeconds = 3.0;
    auto asset = openAsset(clip(spec));

    // A factor of 0.25 stretches 3 s to 12 s, which leaves plenty of work undone when the cancel
    // arrives.
    auto cancelled = ExportSession::create(scaled(asset, 0.25), ExportPreset::highestQuality);
    cancelled->outputURL = scratch.file("cancelled.mp4");
    cancelled->exportAsynchronously([] {});
    cancelled->cancelExport();
    // Cancelling does not replace the wait: the status is read only once the session has ended,
    // and only then can the folder be expected to be tidy.
    cancelled->waitUntilFinished();
    EXPECT_EQ(cancelled->status(), ExportStatus::cancelled);
    ASSERT_TRUE(cancelled->error());

    auto unwritable = ExportSession::create(asset, ExportPreset::highestQuality);
    // The parent folder does not exist, so the output cannot be created. The session is still
    // made, and the failure comes out through its status and error.
    unwritable->outputURL = scratch.file("no-such-folder/out.mp4");
    EXPECT_EQ(runToEnd(*unwritable), ExportStatus::failed);
    ASSERT_TRUE(unwritable->error());
    EXPECT_FALSE(unwritable->error()->localizedDescription.empty());

    // Nothing but the source is left in the folder: no partial or temporary file.
    size_t files = 0;
    // Both attempts ran in this folder, so whatever they left directly in it is counted here,
    // under any name.
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        files += entry.is_regular_file();
    }
    // The one file is clip.mp4, the source of both sessions.
    EXPECT_EQ(files, 1u);
    EXPECT_FALSE(
        ExportSession::create(std::make_shared<Composition>(), ExportPreset::highestQuality));
}

TEST_F(ExportSessionTest, StillsAreExactToTheFrameAndUpright) {
    ClipSpec spec;
    spec.withAudio = false;
    spec.keyframeInterval = 250;  // every still decodes forward from the one key frame
    spec.rotationDegrees = 90;
    ImageGenerator generator(openAsset(clip(spec)));
    // The index is drawn into the coded picture, so it can be read only after the quarter turn is
    // undone.
    auto lumaIndex = [](const StillImage& image) {
        // Turn the upright picture back to how it was coded, then read its index.
        StillImage coded = rotateImage(image, -90);
        std::vector<uint8_t> luma(static_cast<size_t>(coded.width) *
                                  static_cast<size_t>(coded.height));
        for (size_t i = 0; i < luma.size(); ++i) {
            // Pixels have four bytes, and the green one at offset 1 serves as the brightness that
            // the index reader expects.
            luma[i] = coded.pixels[i * 4 + 1];
        }
        return velora::fixtures::readFrameIndex(luma.data(), coded.width, coded.width,
                                                coded.height);
    };
    // A still shows the frame on screen at that time. Half a frame past 1.0 s is still frame 30,
    // 1.99 × 30 = 59.7 gives frame 59, and 5.0 s, past the end, gives the last frame. One
    // generator serves all the requests, and 0.5 s after 1.0 s makes it go backwards.
    const std::pair<double, int> cases[] = {{0.0, 0},  {1.0, 30},  {1.0 + 0.5 / 30, 30},
                                            {0.5, 15}, {1.99, 59}, {5.0, 59}};
    for (const auto& [seconds, index] : cases) {
        // A timescale of 600 gives 20 ticks per frame at 30 fps, so the half-frame time is held
        // exactly, as 610.
        auto image = generator.copyImageAtTime(Time::fromSeconds(seconds, 600));
        ASSERT_TRUE(image) << seconds;
        // The upright picture has its sides swapped: it is coded as 160 × 120 and shown as 120 ×
        // 160.
        EXPECT_EQ(image->width, 120);
        EXPECT_EQ(image->height, 160);
        EXPECT_EQ(lumaIndex(*image), index) << seconds;
    }
}
