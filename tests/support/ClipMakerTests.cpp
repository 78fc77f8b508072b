// Makes clips of every kind and reads them back with the fixture readers and with libavformat.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "ClipMaker.h"
#include "ClipReader.h"
#include "FFmpegHandles.h"

extern "C" {
#include <libavutil/display.h>
}

namespace velora::fixtures {
namespace {

constexpr double kTimeToleranceSeconds = 0.001;    // containers keep milliseconds
constexpr double kOnsetToleranceSeconds = 0.0015;  // lossy codecs smear the first cycle
constexpr double kEndToleranceSeconds = 0.003;     // and the cut at the end a little more

// One stream's properties copied out as plain values, so they stay usable after the input is
// closed.
struct StreamInfo {
    AVMediaType type;
    AVCodecID codec;
    int format;  // pixel or sample format
    int width, height;
    double rotationFromMatrix;  // av_display_rotation_get(), NaN without a matrix
};

// The streams as libavformat sees them, independently of the fixture readers.
std::vector<StreamInfo> probe(const std::string& path) {
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "open");
    // Takes ownership only after a successful open; on failure avformat_open_input() frees the
    // context itself.
    InputPtr input(opened);
    // Opening alone may leave the pixel or sample format unset; this reads and, where needed,
    // decodes some packets to fill it in.
    check(avformat_find_stream_info(input.get(), nullptr), "stream info");
    std::vector<StreamInfo> streams;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        // The matrix belongs to the stream, so it is turned into an angle here, before input
        // closes. NaN rather than 0 marks its absence, which lets a test tell "no matrix" from a
        // matrix without rotation.
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        streams.push_back(
            {stream->codecpar->codec_type, stream->codecpar->codec_id, stream->codecpar->format,
             stream->codecpar->width, stream->codecpar->height,
             matrix ? av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix))
                    : std::nan("")});
    }
    return streams;
}

// Frame i of track `track` shows index track * kTrackIndexOffset + i at expectedSeconds[i].
void expectFrames(const std::vector<DecodedFrame>& frames,
                  const std::vector<double>& expectedSeconds, int track = 0) {
    // Guards the indexing of expectedSeconds below. A mismatch ends this helper but not the test
    // that called it.
    ASSERT_EQ(frames.size(), expectedSeconds.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frame 3 of track 1 must show 1 * 2048 + 3 = 2051, so a frame taken from the wrong track
        // fails even when its time is right.
        EXPECT_EQ(frames[i].index, track * kTrackIndexOffset + static_cast<int>(i))
            << "frame " << i;
        EXPECT_NEAR(frames[i].seconds, expectedSeconds[i], kTimeToleranceSeconds) << "frame " << i;
    }
}

std::vector<double> evenTimes(int count, double rate, double start = 0.0) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        // Each time is computed from its index rather than by adding intervals, so rounding errors
        // do not build up: the last of 30 frames at 30 per second is at 29/30 s.
        times.push_back(start + i / rate);
    }
    return times;
}

// The steady middle of a channel, away from the codec's onset and tail.
std::vector<float> middleOf(const std::vector<float>& channel, int sampleRate) {
    // A tenth of a second is cut from each end, 4410 samples at 44100 Hz. The channel must be
    // longer than 0.2 s, or the two iterators would cross.
    const auto margin = static_cast<size_t>(sampleRate / 10);
    return {channel.begin() + static_cast<ptrdiff_t>(margin),
            channel.end() - static_cast<ptrdiff_t>(margin)};
}

// Checks pitch and level of every channel. Since each channel has its own multiple of the base
// frequency, swapped or mixed channels are noticed as well.
void expectSines(const DecodedAudio& audio, int channels, double baseHz) {
    ASSERT_EQ(audio.channels, channels);
    // Both counts are asserted so that the loop can index samples by channel.
    ASSERT_EQ(audio.samples.size(), static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        const std::vector<float> steady =
            middleOf(audio.samples[static_cast<size_t>(c)], audio.sampleRate);
        // With a base of 440 Hz, channel 1 must give 880 Hz, within 0.1 %, which is 0.88 Hz.
        const double expectedHz = baseHz * (c + 1);
        EXPECT_NEAR(dominantFrequencyHz(steady, audio.sampleRate), expectedHz, expectedHz * 0.001)
            << "channel " << c;
        // A sine of amplitude 0.5 has an RMS level of 0.5 / sqrt(2), about 0.354.
        EXPECT_NEAR(rmsLevel(steady), 0.5 / std::sqrt(2.0), 0.02) << "channel " << c;
    }
}

template <typename Enum>
std::string enumName(const testing::TestParamInfo<Enum>& param) {
    return nameOf(param.param);
}

// ---- every container with every codec ----

using Format = std::tuple<Container, VideoCodec, AudioCodec>;

// What the containers hold in FFmpeg 5.1: MP4 no PCM, QuickTime neither VP9 nor Opus, WebM only
// VP9 and Opus, Matroska everything.
bool writable(const Format& format) {
    // States the rules separately from holds() in ClipMaker.cpp, so a slip in either table makes a
    // test fail. Of the 64 combinations 38 are writable: 12 in MP4, 9 in QuickTime, 16 in Matroska
    // and 1 in WebM.
    const auto [container, video, audio] = format;
    switch (container) {
        case Container::Mp4:
            return audio != AudioCodec::Pcm16;
        case Container::Mov:
            return video != VideoCodec::Vp9 && audio != AudioCodec::Opus;
        case Container::Mkv:
            return true;
        case Container::WebM:
            return video == VideoCodec::Vp9 && audio == AudioCodec::Opus;
    }
    return false;
}

AVCodecID idOf(VideoCodec codec) {
    // Indexed by the enum's value, so the order must be that of VideoCodec's declaration: Hevc is
    // 1 and takes the second entry. A new enumerator needs an entry at the same position, or the
    // lookup shifts or runs past the end.
    const AVCodecID ids[] = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_VP9,
                             AV_CODEC_ID_MPEG4};
    return ids[static_cast<int>(codec)];
}

AVCodecID idOf(AudioCodec codec) {
    // Follows the order of AudioCodec's declaration, under the same condition.
    const AVCodecID ids[] = {AV_CODEC_ID_AAC, AV_CODEC_ID_MP3, AV_CODEC_ID_OPUS,
                             AV_CODEC_ID_PCM_S16LE};
    return ids[static_cast<int>(codec)];
}

class EveryFormat : public testing::TestWithParam<Format> {};

std::string formatName(const testing::TestParamInfo<Format>& param) {
    // Gives names such as "mp4_h264_aac".
    const auto [container, video, audio] = param.param;
    return std::string(nameOf(container)) + "_" + nameOf(video) + "_" + nameOf(audio);
}

// Cases named by their `name` field.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// Runs each combination down one of two paths: a refusal that must name the container and leave no
// file, or a full round trip of streams, frames, keyframes and sound.
TEST_P(EveryFormat, WritesWhatTheContainerHoldsAndRefusesTheRest) {
    const auto [container, video, audio] = GetParam();
    ScratchDir dir;
    // The extension is for the reader's eye; makeClip passes the muxer by name from
    // spec.container.
    const std::string path = dir.file(std::string("clip.") + nameOf(container));
    ClipSpec spec;
    spec.durationSeconds = 1.0;
    spec.container = container;
    spec.videoCodec = video;
    spec.audioCodec = audio;
    if (!writable(GetParam())) {
        // A plain try block instead of EXPECT_THROW, because the message is inspected too. Another
        // exception type would escape and fail the test.
        try {
            makeClip(path, spec);
            FAIL() << "makeClip accepted a format that the container cannot hold";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(nameOf(container)), std::string::npos)
                << error.what();
        }
        // The refusal comes from validate(), before anything is opened at the path.
        EXPECT_FALSE(std::filesystem::exists(path));
        return;
    }
    makeClip(path, spec);

    const std::vector<StreamInfo> streams = probe(path);
    // Asserted because streams[0] and streams[1] are read next. The order is fixed, since
    // writeClip adds the picture before the sound.
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(streams[0].codec, idOf(video));
    EXPECT_EQ(streams[0].format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(streams[0].width, 160);
    EXPECT_EQ(streams[0].height, 120);
    EXPECT_EQ(streams[1].type, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(streams[1].codec, idOf(audio));

    // One second at the default 30 frames per second gives 30 frames.
    expectFrames(readVideoFrames(path), evenTimes(30, 30.0));
    const std::vector<double> keyframes = readKeyframeTimes(path);
    // The default keyframe interval is 15, so frames 0 and 15 are keyframes, at 0 and 15 / 30 =
    // 0.5 s.
    ASSERT_EQ(keyframes.size(), 2u);
    EXPECT_NEAR(keyframes[0], 0.0, kTimeToleranceSeconds);
    EXPECT_NEAR(keyframes[1], 0.5, kTimeToleranceSeconds);

    const DecodedAudio sound = readAudio(path);
    // Opus comes back at 48000 Hz although the spec keeps its default of 44100.
    EXPECT_EQ(sound.sampleRate, audio == AudioCodec::Opus ? 48000 : 44100);
    expectSines(sound, 2, 440.0);
    // An onset at 0 shows that the encoder's priming samples are not heard as a delay.
    EXPECT_NEAR(soundOnsetSeconds(sound), 0.0, kOnsetToleranceSeconds);
    EXPECT_NEAR(soundEndSeconds(sound), 1.0, kEndToleranceSeconds);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryFormat,
                         testing::Combine(testing::Values(Container::Mp4, Container::Mov,
                                                          Container::Mkv, Container::WebM),
                                          testing::Values(VideoCodec::H264, VideoCodec::Hevc,
                                                          VideoCodec::Vp9, VideoCodec::Mpeg4),
                                          testing::Values(AudioCodec::Aac, AudioCodec::Mp3,
                                                          AudioCodec::Opus, AudioCodec::Pcm16)),
                         formatName);

// ---- frame timing: rates, variable frame rate, start offsets, late sound ----

struct TimingCase {
    const char* name;
    Container container;
    double frameRate;
    bool variableFrameRate;
    double startOffsetSeconds;
    double audioStartSeconds;
};

class FrameTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(FrameTiming, FramesAndSoundStartWhereAsked) {
    const TimingCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file(std::string("clip.") + nameOf(c.container));
    ClipSpec spec;
    spec.durationSeconds = 1.5;
    spec.container = c.container;
    spec.frameRate = c.frameRate;
    spec.variableFrameRate = c.variableFrameRate;
    spec.startOffsetSeconds = c.startOffsetSeconds;
    spec.audioStartSeconds = c.audioStartSeconds;
    // The default codecs, H.264 and AAC, would be refused in WebM.
    if (c.container == Container::WebM) {
        spec.videoCodec = VideoCodec::Vp9;
        spec.audioCodec = AudioCodec::Opus;
    }
    makeClip(path, spec);

    // Variable rate: intervals of 1/(2 rate) and 3/(2 rate) in turn, averaging 1/rate.
    const int count = static_cast<int>(std::lround(1.5 * c.frameRate));
    std::vector<double> expected;
    for (int i = 0; i < count; ++i) {
        // The position in nominal frame intervals. With a variable rate, i = 0, 1, 2, 3 gives 0,
        // 0.5, 2, 2.5, so each pair of frames spans two intervals; i / 2 must stay an integer
        // division.
        const double slot = c.variableFrameRate ? 2.0 * (i / 2) + 0.5 * (i % 2) : i;
        expected.push_back(c.startOffsetSeconds + slot / c.frameRate);
    }
    expectFrames(readVideoFrames(path), expected);

    const DecodedAudio sound = readAudio(path);
    expectSines(sound, 2, 440.0);
    // Picture offset and sound delay add up: 1.0 + 0.5 = 1.5 s for MovVariable60LateSound.
    EXPECT_NEAR(soundOnsetSeconds(sound), c.startOffsetSeconds + c.audioStartSeconds,
                kOnsetToleranceSeconds);
    // The sound's delay is left out because a late sound still ends with the picture: 1.0 + 1.5 =
    // 2.5 s in the same case.
    EXPECT_NEAR(soundEndSeconds(sound), c.startOffsetSeconds + 1.5, kEndToleranceSeconds);
}

// The offsets are whole picture ticks, so makeClip's rounding leaves them as they are: 0.5 s is 12
// ticks at 24 per second, and 0.2 s is 10 ticks of 1/50 s at a variable 25. An offset between
// ticks would be moved and miss the expected times.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FrameTiming,
    testing::Values(TimingCase{"Mp4Constant30", Container::Mp4, 30, false, 0, 0},
                    TimingCase{"Mp4Variable30", Container::Mp4, 30, true, 0, 0},
                    TimingCase{"Mp4Offset24", Container::Mp4, 24, false, 0.5, 0},
                    TimingCase{"MovVariable60LateSound", Container::Mov, 60, true, 1.0, 0.5},
                    TimingCase{"MkvVariable25Offset", Container::Mkv, 25, true, 0.2, 0},
                    TimingCase{"MkvLateSound", Container::Mkv, 30, false, 0, 0.75},
                    TimingCase{"WebMOffset50", Container::WebM, 50, false, 0.4, 0.1}),
    caseName<TimingCase>);

TEST(Fixtures, NtscRateKeepsItsFractionalInterval) {
    ScratchDir dir;
    ClipSpec spec;
    // About 29.97 frames per second. One second rounds to 30 frames, the last of them at 29 * 1001
    // / 30000, about 0.9676 s.
    spec.frameRate = 30000.0 / 1001.0;
    spec.durationSeconds = 1.0;
    spec.withAudio = false;
    makeClip(dir.file("ntsc.mp4"), spec);
    expectFrames(readVideoFrames(dir.file("ntsc.mp4")), evenTimes(30, spec.frameRate));
}

// ---- rotation ----

class Rotation : public testing::TestWithParam<std::tuple<Container, int>> {};

// Gives names such as "mp4_90".
std::string rotationName(const testing::TestParamInfo<std::tuple<Container, int>>& param) {
    return std::string(nameOf(std::get<0>(param.param))) + "_" +
           std::to_string(std::get<1>(param.param));
}

// Checks the angle twice: through the fixture reader, which gives the clockwise degrees that were
// asked for, and through libavformat, which counts the other way.
TEST_P(Rotation, IsStoredAsTheDisplayMatrixThatPhonesWrite) {
    const auto [container, degrees] = GetParam();
    ScratchDir dir;
    const std::string path = dir.file(std::string("clip.") + nameOf(container));
    ClipSpec spec;
    spec.durationSeconds = 0.5;
    spec.container = container;
    spec.rotationDegrees = degrees;
    makeClip(path, spec);

    EXPECT_EQ(readRotationDegrees(path), degrees);
    const std::vector<StreamInfo> streams = probe(path);
    // Keeps streams[0] below from reading an empty vector.
    ASSERT_FALSE(streams.empty());
    if (degrees == 0) {
        // An upright clip must carry no matrix at all, not one that says 0.
        EXPECT_TRUE(std::isnan(streams[0].rotationFromMatrix));
    } else {
        // A phone held upright (turn 90 clockwise to view) reads as -90 here, as in ffprobe.
        const double expected = degrees == 90 ? -90.0 : degrees == 270 ? 90.0 : 180.0;
        // A half turn may be reported as 180 or -180, so only its size is compared; the sign is
        // checked for 90 and 270.
        EXPECT_NEAR(std::abs(streams[0].rotationFromMatrix), std::abs(expected), 1e-6);
        if (degrees != 180) {
            EXPECT_NEAR(streams[0].rotationFromMatrix, expected, 1e-6);
        }
    }
    // The picture itself is stored as painted, in its natural size.
    EXPECT_EQ(streams[0].width, 160);
    EXPECT_EQ(streams[0].height, 120);
    // Half a second at 30 frames per second is 15 frames; rotation must change neither their
    // indices nor their times.
    expectFrames(readVideoFrames(path), evenTimes(15, 30.0));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Rotation,
                         testing::Combine(testing::Values(Container::Mp4, Container::Mov),
                                          testing::Values(0, 90, 180, 270)),
                         rotationName);

// ---- track layouts ----

class TwoPictureTracks : public testing::TestWithParam<Container> {};

// Both tracks have the same 30 times, so only the indices tell them apart: 0 to 29 in the first,
// 2048 to 2077 in the second.
TEST_P(TwoPictureTracks, SecondTrackFollowsTheFirstWithItsOwnIndices) {
    ScratchDir dir;
    const std::string path = dir.file(std::string("clip.") + nameOf(GetParam()));
    ClipSpec spec;
    spec.durationSeconds = 1.0;
    spec.container = GetParam();
    spec.videoTrackCount = 2;
    makeClip(path, spec);

    const std::vector<StreamInfo> streams = probe(path);
    // Both picture tracks come before the sound, as writeClip adds them.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[0].type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(streams[1].type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(streams[2].type, AVMEDIA_TYPE_AUDIO);
    expectFrames(readVideoFrames(path, 0), evenTimes(30, 30.0), 0);
    expectFrames(readVideoFrames(path, 1), evenTimes(30, 30.0), 1);
    // Tracks count from 0, so 2 asks for a third picture track, which must be an error rather than
    // an empty result.
    EXPECT_THROW(readVideoFrames(path, 2), std::runtime_error);
    expectSines(readAudio(path), 2, 440.0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TwoPictureTracks,
                         testing::Values(Container::Mp4, Container::Mkv), enumName<Container>);

TEST(Fixtures, SoundOnlyAndPictureOnlyClips) {
    ScratchDir dir;
    ClipSpec soundOnly;
    soundOnly.withVideo = false;
    // Without a picture there is no frame tick to round the offset to, so the sound itself must
    // begin at 0.3 s.
    soundOnly.startOffsetSeconds = 0.3;
    makeClip(dir.file("sound.mp4"), soundOnly);
    ASSERT_EQ(probe(dir.file("sound.mp4")).size(), 1u);
    // Asking for a kind of track that the file lacks is an error, here and for the sound below.
    EXPECT_THROW(readVideoFrames(dir.file("sound.mp4")), std::runtime_error);
    const DecodedAudio sound = readAudio(dir.file("sound.mp4"));
    expectSines(sound, 2, 440.0);
    EXPECT_NEAR(soundOnsetSeconds(sound), 0.3, kOnsetToleranceSeconds);

    ClipSpec pictureOnly;
    pictureOnly.withAudio = false;
    makeClip(dir.file("picture.mp4"), pictureOnly);
    ASSERT_EQ(probe(dir.file("picture.mp4")).size(), 1u);
    EXPECT_THROW(readAudio(dir.file("picture.mp4")), std::runtime_error);
    // The default duration of 2 s at 30 frames per second gives 60 frames.
    expectFrames(readVideoFrames(dir.file("picture.mp4")), evenTimes(60, 30.0));
}

// ---- sound layouts ----

struct SoundCase {
    const char* name;
    Container container;
    AudioCodec codec;
    int channels;
    int sampleRate;
    double frequencyHz;
    int expectedSampleRate;
};

class SoundLayout : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundLayout, EachChannelCarriesItsHarmonic) {
    const SoundCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file(std::string("clip.") + nameOf(c.container));
    ClipSpec spec;
    // Long enough for middleOf(), which leaves 0.8 s of a one-second sound to measure.
    spec.durationSeconds = 1.0;
    spec.withVideo = false;
    spec.container = c.container;
    spec.audioCodec = c.codec;
    spec.channels = c.channels;
    spec.sampleRate = c.sampleRate;
    spec.audioFrequencyHz = c.frequencyHz;
    makeClip(path, spec);
    const DecodedAudio sound = readAudio(path);
    EXPECT_EQ(sound.sampleRate, c.expectedSampleRate);
    expectSines(sound, c.channels, c.frequencyHz);
}

// Every harmonic must stay below half the sample rate; the highest here is 1200 Hz, on the fourth
// channel of AacFourChannels. A case with 6 or more channels would not pass expectSines(), because
// its low-frequency channel loses such tones in encoding.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SoundLayout,
    testing::Values(
        SoundCase{"AacMono22050", Container::Mp4, AudioCodec::Aac, 1, 22050, 1000, 22050},
        SoundCase{"AacFourChannels", Container::Mkv, AudioCodec::Aac, 4, 48000, 300, 48000},
        SoundCase{"Mp3Mono32000", Container::Mov, AudioCodec::Mp3, 1, 32000, 523.25, 32000},
        SoundCase{"OpusResampledTo48000", Container::WebM, AudioCodec::Opus, 2, 44100, 440, 48000},
        SoundCase{"Pcm8000", Container::Mov, AudioCodec::Pcm16, 2, 8000, 250, 8000}),
    caseName<SoundCase>);

// ---- picture formats and keyframes ----

struct PictureCase {
    const char* name;
    Container container;
    VideoCodec codec;
    AVPixelFormat format;
};

class PictureFormat : public testing::TestWithParam<PictureCase> {};

// Stores the picture in a format other than the default and checks that it was not converted on
// the way, and that the indices can still be read from the pixels.
TEST_P(PictureFormat, IsStoredAndItsIndicesReadBack) {
    const PictureCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file(std::string("clip.") + nameOf(c.container));
    ClipSpec spec;
    spec.durationSeconds = 0.5;
    // With no sound the picture is the only stream, so index 0 below is the picture.
    spec.withAudio = false;
    spec.container = c.container;
    spec.videoCodec = c.codec;
    spec.pixelFormat = c.format;
    makeClip(path, spec);
    EXPECT_EQ(probe(path)[0].format, c.format);
    expectFrames(readVideoFrames(path), evenTimes(15, 30.0));
}

// Covers full chroma and ten-bit samples. MPEG-4 part 2 has no row because it takes only yuv420p.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PictureFormat,
    testing::Values(
        PictureCase{"H264Yuv444", Container::Mp4, VideoCodec::H264, AV_PIX_FMT_YUV444P},
        PictureCase{"H264TenBit", Container::Mov, VideoCodec::H264, AV_PIX_FMT_YUV420P10LE},
        PictureCase{"HevcTenBit", Container::Mp4, VideoCodec::Hevc, AV_PIX_FMT_YUV420P10LE},
        PictureCase{"HevcYuv444", Container::Mkv, VideoCodec::Hevc, AV_PIX_FMT_YUV444P},
        PictureCase{"Vp9TenBit", Container::WebM, VideoCodec::Vp9, AV_PIX_FMT_YUV420P10LE}),
    caseName<PictureCase>);

class LongKeyframeInterval : public testing::TestWithParam<VideoCodec> {};

// Also at half the usual size, where the code's blocks are under 6 pixels wide.
TEST_P(LongKeyframeInterval, GivesOneKeyframeIn250FramesAndReadableCodesAtHalfSize) {
    ScratchDir dir;
    const std::string path = dir.file("clip.mkv");
    ClipSpec spec;
    spec.width = 80;
    spec.height = 60;
    // Three seconds give 90 frames, fewer than the interval of 250, so the first frame must be the
    // only keyframe. Another one would mean that the encoder placed it by itself.
    spec.durationSeconds = 3.0;
    spec.withAudio = false;
    // Matroska holds all four codecs, so one container serves every case.
    spec.container = Container::Mkv;
    spec.videoCodec = GetParam();
    spec.keyframeInterval = 250;
    makeClip(path, spec);
    // Compared exactly, without a tolerance: one entry, at precisely 0.
    EXPECT_EQ(readKeyframeTimes(path), std::vector<double>{0.0});
    expectFrames(readVideoFrames(path), evenTimes(90, 30.0));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LongKeyframeInterval,
                         testing::Values(VideoCodec::H264, VideoCodec::Hevc, VideoCodec::Vp9,
                                         VideoCodec::Mpeg4),
                         enumName<VideoCodec>);

// ---- refusals ----

struct RefusalCase {
    const char* name;
    void (*spoil)(ClipSpec&);
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ThrowsAndLeavesNoFile) {
    ScratchDir dir;
    const std::string path = dir.file("clip.mp4");
    // The default spec is writable, so the exception is due to what spoil changes.
    ClipSpec spec;
    GetParam().spoil(spec);
    EXPECT_THROW(makeClip(path, spec), std::runtime_error);
    // Holds for both kinds of failure: those refused by validate(), and those that fail in
    // writeClip, after which makeClip removes the path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Some values sit just past a limit or on it: 70 s * 30 = 2100 frames exceeds 2048, and a sound
// start of 2 s equals the default duration, which is already too late.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Refusal,
    testing::Values(
        RefusalCase{"NoTracks", [](ClipSpec& s) { s.withVideo = s.withAudio = false; }},
        RefusalCase{"ZeroDuration", [](ClipSpec& s) { s.durationSeconds = 0; }},
        RefusalCase{"OddWidth", [](ClipSpec& s) { s.width = 161; }},
        RefusalCase{"TinyPicture", [](ClipSpec& s) { s.height = 16; }},
        RefusalCase{"OddRotation", [](ClipSpec& s) { s.rotationDegrees = 45; }},
        RefusalCase{"RotationInMatroska",
                    [](ClipSpec& s) {
                        // A quarter turn is valid by itself; only together with Matroska is it
                        // refused.
                        s.rotationDegrees = 90;
                        s.container = Container::Mkv;
                    }},
        RefusalCase{"ThreePictureTracks", [](ClipSpec& s) { s.videoTrackCount = 3; }},
        RefusalCase{"TooManyFramesForTheIndex", [](ClipSpec& s) { s.durationSeconds = 70; }},
        RefusalCase{"NegativeOffset", [](ClipSpec& s) { s.startOffsetSeconds = -1; }},
        RefusalCase{"SoundStartsAfterTheEnd", [](ClipSpec& s) { s.audioStartSeconds = 2; }},
        RefusalCase{"Mp3WithSixChannels",
                    [](ClipSpec& s) {
                        // validate() lets this through, as MP4 holds MP3 and 6 channels are within
                        // [1, 8]. The failure comes later, while the clip is being written.
                        s.audioCodec = AudioCodec::Mp3;
                        s.channels = 6;
                    }},
        RefusalCase{"Mpeg4In444",
                    [](ClipSpec& s) {
                        // Also passes validate(), which does not compare pixel formats with
                        // codecs, and fails while the clip is being written.
                        s.videoCodec = VideoCodec::Mpeg4;
                        s.pixelFormat = AV_PIX_FMT_YUV444P;
                    }},
        RefusalCase{"NoFrameRate", [](ClipSpec& s) { s.frameRate = 0; }}),
    caseName<RefusalCase>);

TEST(Fixtures, UnwritablePathThrows) {
    ScratchDir dir;
    // The spec is valid and only the folder is missing. avio_open() creates no folders, so the
    // error comes from opening the output, and the clean-up then finds nothing to remove without
    // replacing that error.
    const std::string path = dir.file("missing-folder/clip.mp4");
    EXPECT_THROW(makeClip(path, ClipSpec{}), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Nothing has been written to the scratch folder, so each reader is given a path that does not
// exist and must throw instead of returning an empty result.
TEST(Fixtures, ReadersRefuseWhatIsNotAMovie) {
    ScratchDir dir;
    EXPECT_THROW(readVideoFrames(dir.file("absent.mp4")), std::runtime_error);
    EXPECT_THROW(readAudio(dir.file("absent.mp4")), std::runtime_error);
    EXPECT_THROW(readRotationDegrees(dir.file("absent.mp4")), std::runtime_error);
}

}  // namespace
}  // namespace velora::fixtures
