// The lossless speed change: H.264 and HEVC pictures copied bit for bit with their times scaled
// exactly, the stream's own timing rewritten so that decoders agree with the container, the sound
// stretched with its pitch kept; refusals (too fast, other codecs, smooth, --reencode) re-encode.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>

#include "media/Asset.h"
#include "media/StreamDecoder.h"
#include "media/export/CodecLevels.h"
#include "operations/SpeedChange.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

using namespace velora;
using velora::fixtures::ClipSpec;

namespace {

struct RenderOutcome {
    std::optional<std::string> output;
    std::optional<std::string> failure;
    bool picturesCopied = false;
};

RenderOutcome render(const std::string& source, double factor, const std::string& output,
                     SpeedRenderOptions options = {}) {
    options.outputPath = output;
    std::promise<RenderOutcome> done;
    auto session = renderSpeedChange(
        source, factor,
        [&](const std::string& out) {
            done.set_value({out, std::nullopt});
        },
        [&](const std::optional<std::string>& message) {
            done.set_value({std::nullopt, message.value_or("(no message)")});
        },
        options);
    RenderOutcome outcome = done.get_future().get();
    if (session) {
        session->waitUntilFinished();
        outcome.picturesCopied = session->picturesCopied();
    }
    return outcome;
}

// One compressed picture as the file holds it.
struct Packet {
    int64_t pts = 0;
    int64_t dts = 0;
    int64_t duration = 0;
    size_t hash = 0;  // of the compressed bytes
    int size = 0;
};

struct PictureStream {
    AVRational timeBase{0, 1};
    AVRational frameRate{0, 1};  // the container's average
    std::vector<Packet> packets;
};

PictureStream readPictureStream(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
        raw, [](AVFormatContext* f) { avformat_close_input(&f); });
    avformat_find_stream_info(raw, nullptr);
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        throw std::runtime_error("no picture in " + path);
    }
    PictureStream stream;
    stream.timeBase = raw->streams[index]->time_base;
    stream.frameRate = raw->streams[index]->avg_frame_rate;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(raw, packet) >= 0) {
        if (packet->stream_index == index) {
            std::string_view bytes(reinterpret_cast<const char*>(packet->data),
                                   static_cast<size_t>(packet->size));
            stream.packets.push_back({packet->pts, packet->dts, packet->duration,
                                      std::hash<std::string_view>{}(bytes), packet->size});
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return stream;
}

// Whether `ticks` in `base` is exactly `sourceTicks` in `sourceBase` divided by `speed`.
bool scaledExactly(int64_t ticks, AVRational base, int64_t sourceTicks, AVRational sourceBase,
                   AVRational speed) {
    // Short test clips: the products stay far inside 64 bits.
    return ticks * base.num * sourceBase.den * speed.num ==
           sourceTicks * sourceBase.num * base.den * speed.den;
}

std::string shellOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) {
        text += buffer;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// The picture rate ffprobe reads from the elementary stream alone (its VUI / VPS timing), with
// the container's times gone: the stream copied out as Annex B.
std::string elementaryStreamRate(const std::string& path, bool hevc) {
    const char* format = hevc ? "hevc" : "h264";
    return shellOutput(std::string("ffmpeg -v error -i '") + path + "' -map 0:v:0 -c copy -bsf:v " +
                       format + "_mp4toannexb -f " + format +
                       " - | ffprobe -v error -select_streams v:0 -show_entries "
                       "stream=r_frame_rate -of csv=p=0 -");
}

// The picture rate our own decoder takes from the stream once it has decoded a picture.
AVRational decoderRate(const std::string& path) {
    auto asset = media::Asset::open(path);
    auto decoder = media::StreamDecoder::open(
        path, asset->tracksWithMediaType(media::MediaType::video).front().streamIndex);
    if (!decoder || !decoder->next()) {
        return {0, 1};
    }
    return decoder->codecContext()->framerate;
}

std::string rateText(AVRational rate) {
    av_reduce(&rate.num, &rate.den, rate.num, rate.den, INT32_MAX);
    return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

// The type of the box that follows the file type box: "moov" when the index comes first.
std::string boxAfterFileType(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char size[4] = {};
    in.read(reinterpret_cast<char*>(size), 4);
    const auto fileTypeSize = static_cast<std::streamoff>(
        (uint32_t{size[0]} << 24) | (uint32_t{size[1]} << 16) | (uint32_t{size[2]} << 8) | size[3]);
    in.seekg(fileTypeSize + 4);
    std::string type(4, '\0');
    in.read(type.data(), 4);
    return type;
}

class LosslessSpeedTest : public ::testing::Test {
  protected:
    void SetUp() override { environment.set("XDG_DATA_HOME", scratch.file("data")); }
    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
};

}  // namespace

TEST_F(LosslessSpeedTest, CopiesEveryPictureBitExactWithItsTimeScaledAndTheStreamTimingRewritten) {
    struct Case {
        const char* name;
        fixtures::VideoCodec codec;
        fixtures::Container container;
        int width, height;
        double frameRate;
    };
    const Case cases[] = {
        {"h264 mp4", fixtures::VideoCodec::H264, fixtures::Container::Mp4, 320, 240, 30},
        {"hevc mp4", fixtures::VideoCodec::Hevc, fixtures::Container::Mp4, 320, 240, 30},
        {"h264 quicktime 25 fps", fixtures::VideoCodec::H264, fixtures::Container::Mov, 320, 240,
         25},
        // 720p30 at 2x runs at 60 a second, past level 3.1's rate: the level is raised.
        {"h264 720p", fixtures::VideoCodec::H264, fixtures::Container::Mp4, 1280, 720, 30},
    };
    for (const Case& c : cases) {
        ClipSpec spec;
        spec.videoCodec = c.codec;
        spec.container = c.container;
        spec.width = c.width;
        spec.height = c.height;
        spec.frameRate = c.frameRate;
        spec.durationSeconds = 2.0;
        spec.audioFrequencyHz = 440;
        const std::string clip =
            scratch.file(std::string("clip-") + fixtures::nameOf(c.codec) + "-" +
                         std::to_string(c.width) + "." + fixtures::nameOf(c.container));
        fixtures::makeClip(clip, spec);
        const PictureStream source = readPictureStream(clip);
        auto asset = media::Asset::open(clip);
        ASSERT_TRUE(asset);
        for (double factor : {0.25, 0.5, 0.75, 1.5, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(factor));
            const LosslessSpeed check = losslessSpeedChange(*asset, factor);
            ASSERT_TRUE(check.applies) << check.reason;
            const std::string output = scratch.file("copy.mp4");
            RenderOutcome outcome = render(clip, factor, output);
            ASSERT_TRUE(outcome.output) << outcome.failure.value_or("");
            EXPECT_TRUE(outcome.picturesCopied);

            const PictureStream copy = readPictureStream(output);
            ASSERT_EQ(copy.packets.size(), source.packets.size());
            // The index in the room kept for it at the start, as a network player wants it.
            EXPECT_EQ(boxAfterFileType(output), "moov");
            AVRational speed = av_d2q(factor, 100);
            for (size_t i = 0; i < copy.packets.size(); ++i) {
                const Packet& in = source.packets[i];
                const Packet& out = copy.packets[i];
                ASSERT_EQ(out.size, in.size) << "packet " << i;
                ASSERT_EQ(out.hash, in.hash) << "packet " << i;
                ASSERT_TRUE(scaledExactly(out.pts, copy.timeBase, in.pts - source.packets[0].pts,
                                          source.timeBase, speed) ||
                            scaledExactly(out.pts - copy.packets[0].pts, copy.timeBase,
                                          in.pts - source.packets[0].pts, source.timeBase, speed))
                    << "packet " << i << " shows at " << out.pts << " of " << copy.timeBase.den;
                ASSERT_TRUE(scaledExactly(out.dts - copy.packets[0].dts, copy.timeBase,
                                          in.dts - source.packets[0].dts, source.timeBase, speed))
                    << "packet " << i;
            }
            // The container, the stream's own timing (through ffprobe and through our decoder)
            // and the nominal rate all say the source's rate times the speed.
            const AVRational expectedRate = av_mul_q(source.frameRate, speed);
            EXPECT_EQ(av_cmp_q(copy.frameRate, expectedRate), 0) << rateText(copy.frameRate);
            EXPECT_EQ(elementaryStreamRate(output, c.codec == fixtures::VideoCodec::Hevc),
                      rateText(expectedRate));
            EXPECT_EQ(rateText(decoderRate(output)), rateText(expectedRate));
            // The level the stream declares holds its pictures at their new rate.
            const int level =
                std::stoi(shellOutput("ffprobe -v error -select_streams v:0 "
                                      "-show_entries stream=level -of csv=p=0 '" +
                                      output + "'"));
            EXPECT_TRUE(media::levelHolds(c.codec == fixtures::VideoCodec::Hevc
                                              ? media::LevelCodec::hevc
                                              : media::LevelCodec::h264,
                                          level, c.width, c.height, av_q2d(expectedRate)))
                << "level " << level;

            // Every picture decodes, in order; the sound lasts as long and keeps its pitch.
            const auto frames = fixtures::readVideoFrames(output);
            ASSERT_EQ(frames.size(), source.packets.size());
            EXPECT_EQ(frames.front().index, 0);
            EXPECT_EQ(frames.back().index, static_cast<int>(frames.size()) - 1);
            auto result = media::Asset::open(output);
            const double pictureEnd = result->tracksWithMediaType(media::MediaType::video)
                                          .front()
                                          .timeRange.end()
                                          .seconds();
            const double soundEnd = result->tracksWithMediaType(media::MediaType::audio)
                                        .front()
                                        .timeRange.end()
                                        .seconds();
            EXPECT_NEAR(pictureEnd, 2.0 / factor, 1e-6);
            EXPECT_NEAR(soundEnd, 2.0 / factor, 1.0 / c.frameRate);
            const fixtures::DecodedAudio sound = fixtures::readAudio(output);
            const size_t quarter = sound.samples[0].size() / 4;
            std::vector<float> middle(sound.samples[0].begin() + quarter,
                                      sound.samples[0].end() - quarter);
            EXPECT_NEAR(fixtures::dominantFrequencyHz(middle, sound.sampleRate), 440.0, 4.4);
        }
    }
}

TEST_F(LosslessSpeedTest, TheSoundMadeInChunksOnEveryCoreJoinsWithoutSeams) {
    // Long enough for several chunks on any machine (chunks are 2 to 10 s), each channel its own
    // tone: 440 Hz left, 880 Hz right.
    ClipSpec spec;
    spec.durationSeconds = 12.0;
    spec.keyframeInterval = 30;
    const std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    for (double factor : {0.25, 0.5, 2.0}) {
        SCOPED_TRACE("at " + std::to_string(factor));
        const std::string output = scratch.file("copy.mp4");
        RenderOutcome outcome = render(clip, factor, output);
        ASSERT_TRUE(outcome.output) << outcome.failure.value_or("");
        ASSERT_TRUE(outcome.picturesCopied);
        const fixtures::DecodedAudio sound = fixtures::readAudio(output);
        const double seconds = static_cast<double>(sound.samples[0].size()) / sound.sampleRate;
        EXPECT_NEAR(seconds, spec.durationSeconds / factor, 0.03);
        const auto window = static_cast<size_t>(sound.sampleRate / 50);  // 20 ms
        for (size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            const std::vector<float>& samples = sound.samples[c];
            const double hz = spec.audioFrequencyHz * static_cast<double>(c + 1);
            // No window of the body dips far in level, and no sample jumps much further than the
            // tone's steepest slope (a badly joined encoder frame clicks; a chunk out of place
            // leaves a gap or two phases of the tone cancelling). One stretcher alone keeps these
            // tones within 0.88 of their level and 1.7 times their slope; a seam may dip them to
            // about 0.72 for a few milliseconds at 0.25x, where the phases the two stretchers
            // gave the two tones disagree and one slide cannot match both.
            const double level = 0.5 / std::sqrt(2.0);
            const double steepest = 0.5 * 2 * 3.14159265 * hz / sound.sampleRate;
            double lowest = 1.0;
            double jump = 0.0;
            for (size_t from = window * 5; from + window * 6 < samples.size(); from += window / 4) {
                std::vector<float> part(
                    samples.begin() + static_cast<std::ptrdiff_t>(from),
                    samples.begin() + static_cast<std::ptrdiff_t>(from + window));
                lowest = std::min(lowest, fixtures::rmsLevel(part) / level);
                for (size_t i = from + 1; i < from + window / 4; ++i) {
                    jump =
                        std::max(jump, static_cast<double>(std::abs(samples[i] - samples[i - 1])));
                }
            }
            EXPECT_GT(lowest, 0.65);
            EXPECT_LT(jump, 2.0 * steepest);
            // Every half second keeps its channel's pitch: the channels stay apart.
            const auto half = static_cast<size_t>(sound.sampleRate / 2);
            for (size_t from = half; from + 2 * half < samples.size(); from += half) {
                std::vector<float> part(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                        samples.begin() + static_cast<std::ptrdiff_t>(from + half));
                ASSERT_NEAR(fixtures::dominantFrequencyHz(part, sound.sampleRate), hz, hz * 0.01)
                    << "at " << static_cast<double>(from) / sound.sampleRate << " s";
            }
        }
    }
}

TEST_F(LosslessSpeedTest, RefusalsSayWhyAndReencode) {
    struct Case {
        const char* name;
        fixtures::VideoCodec codec;
        double frameRate;
        double factor;
        const char* reasonHas;  // empty where the copy applies
    };
    const Case cases[] = {
        {"60 fps at 2x: 120 a second, the most a copy writes", fixtures::VideoCodec::H264, 60, 2.0,
         ""},
        {"90 fps at 1.5x: 135 a second", fixtures::VideoCodec::H264, 90, 1.5, "above 120"},
        {"VP9", fixtures::VideoCodec::Vp9, 30, 0.5, "not H.264 or HEVC"},
        {"H.264 in Matroska", fixtures::VideoCodec::H264, 30, 0.5, "decode times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.videoCodec = c.codec;
        spec.container = std::string(c.name).find("Matroska") != std::string::npos ||
                                 c.codec == fixtures::VideoCodec::Vp9
                             ? fixtures::Container::Mkv
                             : fixtures::Container::Mp4;
        spec.frameRate = c.frameRate;
        spec.durationSeconds = 1.0;
        const std::string clip =
            scratch.file("clip." + std::string(fixtures::nameOf(spec.container)));
        fixtures::makeClip(clip, spec);
        const LosslessSpeed check = losslessSpeedChange(*media::Asset::open(clip), c.factor);
        const bool copies = std::string(c.reasonHas).empty();
        EXPECT_EQ(check.applies, copies);
        EXPECT_NE(check.reason.find(c.reasonHas), std::string::npos) << check.reason;
        RenderOutcome outcome = render(clip, c.factor, scratch.file("out.mp4"));
        ASSERT_TRUE(outcome.output) << outcome.failure.value_or("");
        EXPECT_EQ(outcome.picturesCopied, copies);
        const PictureStream result = readPictureStream(*outcome.output);
        const double rate = av_q2d(result.frameRate);
        if (copies) {
            EXPECT_NEAR(rate, c.frameRate * c.factor, 0.01);
        } else {
            // A re-encoded render runs at 60 pictures a second at most, dropping the rest evenly.
            EXPECT_LE(rate, 60.01);
            EXPECT_GT(rate, std::min(55.0, c.frameRate * c.factor - 1));
        }
        EXPECT_NEAR(media::Asset::open(*outcome.output)->duration().seconds(), 1.0 / c.factor,
                    1.0 / 30);
    }
}

TEST_F(LosslessSpeedTest, SmoothAndReencodeEncodeThePicturesAgain) {
    ClipSpec spec;
    spec.durationSeconds = 1.0;
    const std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    const PictureStream source = readPictureStream(clip);
    SpeedRenderOptions smooth;
    smooth.smooth = true;
    SpeedRenderOptions reencode;
    reencode.reencode = true;
    for (const auto& [name, options] :
         {std::pair{"smooth", smooth}, std::pair{"reencode", reencode}}) {
        SCOPED_TRACE(name);
        RenderOutcome outcome = render(clip, 0.5, scratch.file("out.mp4"), options);
        ASSERT_TRUE(outcome.output) << outcome.failure.value_or("");
        EXPECT_FALSE(outcome.picturesCopied);
        const PictureStream result = readPictureStream(*outcome.output);
        ASSERT_FALSE(result.packets.empty());
        EXPECT_NE(result.packets.front().hash, source.packets.front().hash);
    }
}

TEST(CodecLevels, TheLowestLevelThatHoldsTheSizeAtTheRate) {
    using media::LevelCodec;
    struct Case {
        LevelCodec codec;
        int width, height;
        double rate;
        int atLeast;
        std::optional<int> level;
    };
    const Case cases[] = {
        {LevelCodec::h264, 1920, 1080, 30, 0, 40},
        {LevelCodec::h264, 1920, 1080, 30, 41, 41},
        {LevelCodec::h264, 1920, 1080, 60, 40, 42},
        {LevelCodec::h264, 1920, 1080, 120, 40, 51},
        {LevelCodec::h264, 1280, 720, 60, 31, 32},
        {LevelCodec::h264, 3840, 2160, 120, 0, 60},
        {LevelCodec::h264, 8192, 8192, 60, 0, std::nullopt},
        {LevelCodec::hevc, 1920, 1080, 30, 0, 120},
        {LevelCodec::hevc, 1920, 1080, 60, 120, 123},
        {LevelCodec::hevc, 3840, 2160, 120, 0, 156},
        {LevelCodec::hevc, 16384, 16384, 30, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" +
                     std::to_string(c.rate));
        EXPECT_EQ(media::levelHolding(c.codec, c.width, c.height, c.rate, c.atLeast), c.level);
        if (c.level) {
            EXPECT_TRUE(media::levelHolds(c.codec, *c.level, c.width, c.height, c.rate));
        }
    }
}
