// The smart cut's edges on a real clip (B pictures in a pyramid, so that non-reference pictures
// lead each stretch): the pictures decoded for a stretch, passing over the non-reference ones
// before it, are FFmpeg's own decode of the whole clip bit for bit; several stretches encoded
// with one encoder (in any order) each hold their pictures, at their source times, from an IDR
// picture on.

#include <gtest/gtest.h>

#include <algorithm>

#include "media/Asset.h"
#include "media/StreamDecoder.h"
#include "media/smartcut/AvcConfig.h"
#include "media/smartcut/EdgeEncoder.h"
#include "media/smartcut/StretchDecoder.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace media::smartcut {
namespace {

// A decoded picture's three planes, row after row, without padding.
using Planes = std::vector<uint8_t>;

Planes planesOf(const AVFrame& frame) {
    Planes planes;
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? frame.width : frame.width / 2;
        const int height = plane == 0 ? frame.height : frame.height / 2;
        for (int row = 0; row < height; ++row) {
            const uint8_t* line = frame.data[plane] + row * frame.linesize[plane];
            planes.insert(planes.end(), line, line + width);
        }
    }
    return planes;
}

// makeClip's 3 s clip (30 fps, a key frame every 15 pictures), scanned for the smart cut.
class EdgeClip : public ::testing::Test {
  protected:
    void SetUp() override {
        velora::fixtures::ClipSpec spec;
        spec.durationSeconds = 3.0;
        spec.withAudio = false;
        path = scratch.file("clip.mp4");
        velora::fixtures::makeClip(path, spec);
        std::shared_ptr<const Asset> asset = Asset::open(path);
        ASSERT_TRUE(asset);
        source.path = path;
        source.streamIndex = asset->tracksWithMediaType(MediaType::video).front().streamIndex;
        std::unique_ptr<StreamDecoder> decoder = StreamDecoder::open(path, source.streamIndex);
        ASSERT_TRUE(decoder);
        const AVCodecParameters* codec = decoder->stream()->codecpar;
        std::optional<AvcConfig> config = AvcConfig::parse(
            std::vector<uint8_t>(codec->extradata, codec->extradata + codec->extradata_size));
        ASSERT_TRUE(config);
        source.lengthSize = config->lengthSize;
        MediaError error;
        scan = scanSource(path, source.streamIndex, PictureCodec::h264, source.lengthSize,
                          std::nullopt, &error);
        ASSERT_TRUE(scan) << error.localizedDescription;
        source.scan = &*scan;
        for (const PicturePacket& picture : scan->pictures) {
            shown.push_back(picture.pts);
        }
        std::sort(shown.begin(), shown.end());
        while (std::optional<DecodedFrame> decoded = decoder->next()) {
            whole.push_back(planesOf(*decoded->frame));
        }
        ASSERT_EQ(whole.size(), shown.size());
    }

    // The stretch of pictures [first, last) (in presentation order).
    StretchTicks pictures(size_t first, size_t last) const {
        return {shown[first], last < shown.size() ? shown[last] : shown.back() + 1};
    }

    velora::fixtures::ScratchDir scratch;
    std::string path;
    std::optional<SourceScan> scan;
    StretchSource source;
    std::vector<int64_t> shown;  // the pictures' times, in presentation order
    std::vector<Planes> whole;   // the clip decoded from its start, in presentation order
};

TEST_F(EdgeClip, AStretchDecodesAsTheWholeClipDoesThoughPicturesNothingNeedsAreLeftOut) {
    // Two stretches that start inside their groups (key frames at 0, 15, 30 and 45), and one that
    // starts on a key frame; with libavcodec's threads and with one.
    const std::vector<std::pair<size_t, size_t>> ranges{{11, 15}, {41, 47}, {75, 90}};
    std::vector<StretchTicks> stretches;
    for (auto [first, last] : ranges) {
        stretches.push_back(pictures(first, last));
    }
    // Some pictures before the first two stretches are ones that nothing refers to.
    size_t unreferencedBefore = 0;
    {
        AVFormatContext* raw = nullptr;
        ASSERT_GE(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), 0);
        InputFormatPtr input(raw);
        PacketPtr packet = makePacket();
        while (av_read_frame(raw, packet.get()) >= 0) {
            const bool before = (packet->pts >= shown[0] && packet->pts < shown[11]) ||
                                (packet->pts >= shown[30] && packet->pts < shown[41]);
            std::optional<std::vector<NalUnit>> units = splitLengthPrefixed(
                std::span<const uint8_t>(packet->data, static_cast<size_t>(packet->size)),
                source.lengthSize);
            ASSERT_TRUE(units);
            unreferencedBefore +=
                before && isUnreferencedPicture(PictureCodec::h264, *units) ? 1 : 0;
            av_packet_unref(packet.get());
        }
    }
    EXPECT_GT(unreferencedBefore, 0u);

    for (const std::optional<PictureCodec> codec :
         {std::optional<PictureCodec>(PictureCodec::h264), std::optional<PictureCodec>()}) {
        SCOPED_TRACE(codec ? "passing over what nothing needs" : "decoding every picture");
        StretchSource from = source;
        from.codec = codec;
        for (size_t s = 0; s < ranges.size(); ++s) {
            MediaError error;
            std::unique_ptr<StretchDecoder> decoder =
                StretchDecoder::start(from, stretches[s], &error, s == 0 ? 0 : 1);
            ASSERT_TRUE(decoder) << error.localizedDescription;
            size_t p = ranges[s].first;
            while (std::optional<DecodedFrame> decoded = decoder->next()) {
                ASSERT_LT(p, ranges[s].second);
                EXPECT_EQ(streamTicks(decoded->time, scan->pictureTimeBase), shown[p]);
                EXPECT_TRUE(planesOf(*decoded->frame) == whole[p]) << "picture " << p;
                ++p;
            }
            EXPECT_FALSE(decoder->error());
            EXPECT_EQ(p, ranges[s].second);
        }
    }
}

TEST_F(EdgeClip, StretchesThroughOneEncoderEachHoldTheirPicturesFromAnIdrPictureOn) {
    // The last first, as the smart cut has them (its tail starts on a key frame).
    const std::vector<std::pair<size_t, size_t>> ranges{{75, 90}, {11, 15}, {45, 52}};
    std::vector<StretchTicks> stretches;
    for (auto [first, last] : ranges) {
        stretches.push_back(pictures(first, last));
    }
    VideoEncoderSettings settings;
    settings.width = 160;
    settings.height = 120;
    settings.threadCount = 2;
    source.codec = PictureCodec::h264;
    MediaError error;
    const std::atomic<bool> cancelled{false};
    std::optional<std::vector<EncodedStretch>> encoded =
        encodeStretches(source, stretches, settings, cancelled, &error);
    ASSERT_TRUE(encoded) << error.localizedDescription;
    ASSERT_EQ(encoded->size(), ranges.size());
    for (size_t s = 0; s < ranges.size(); ++s) {
        SCOPED_TRACE("stretch " + std::to_string(s));
        const EncodedStretch& stretch = (*encoded)[s];
        EXPECT_FALSE(stretch.parameterSets.empty());
        EXPECT_EQ(stretch.parameterSets, encoded->front().parameterSets);
        ASSERT_EQ(stretch.packets.size(), ranges[s].second - ranges[s].first);
        std::optional<std::vector<NalUnit>> units = splitLengthPrefixed(
            std::span<const uint8_t>(stretch.packets.front()->data,
                                     static_cast<size_t>(stretch.packets.front()->size)),
            source.lengthSize);
        ASSERT_TRUE(units);
        EXPECT_TRUE(startsFreshSequence(PictureCodec::h264, *units));
        std::vector<int64_t> times;
        for (const PacketPtr& packet : stretch.packets) {
            times.push_back(packet->pts);
        }
        std::sort(times.begin(), times.end());
        EXPECT_EQ(times, std::vector<int64_t>(shown.begin() + static_cast<long>(ranges[s].first),
                                              shown.begin() + static_cast<long>(ranges[s].second)));
        // The last picture shows until the stretch's end.
        int64_t shownUntil = 0;
        for (const PacketPtr& packet : stretch.packets) {
            shownUntil = std::max(shownUntil, packet->pts + packet->duration);
        }
        EXPECT_EQ(shownUntil, stretches[s].to);
    }
}

}  // namespace
}  // namespace media::smartcut
