// The picture stage makes pictures beside the encoder: what it hands the encoder, and so the
// encoded movie, is the same as when each picture is made in turn.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "media/Asset.h"
#include "media/StreamDecoder.h"
#include "media/export/VideoEncoder.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

using namespace media;
using velora::fixtures::ClipSpec;

namespace {

using Packets = std::vector<std::vector<uint8_t>>;

// encodeAll installs at most one of these, and planes wins if both are set. With both empty the
// encoder gets no handler.
struct Handlers {
    VideoFrameHandler rgba;
    VideoPlanesHandler planes;
};

// Every picture of the clip's first picture track through an encoder with `depth`; the packets'
// bytes in the order they came out.
Packets encodeAll(const std::string& path, size_t depth, const Handlers& handlers) {
    MediaError error;
    auto asset = Asset::open(path, &error);
    EXPECT_TRUE(asset) << error.localizedDescription;
    const AssetTrack track = asset->tracksWithMediaType(MediaType::video).front();
    auto decoder = StreamDecoder::open(path, track.streamIndex, &error);
    EXPECT_TRUE(decoder) << error.localizedDescription;
    VideoEncoderSettings settings;
    settings.width = static_cast<int>(track.naturalSize.width);
    settings.height = static_cast<int>(track.naturalSize.height);
    settings.pictureStageDepth = depth;
    auto encoder = VideoEncoder::create(settings, false, &error);
    EXPECT_TRUE(encoder) << error.localizedDescription;
    // The handler has to be in place before the first encode call, so that the first picture goes
    // through it too.
    if (handlers.planes) {
        encoder->setPlanesHandler(handlers.planes);
    } else if (handlers.rgba) {
        encoder->setFrameHandler(handlers.rgba);
    }
    Packets packets;
    // The sink copies each packet's bytes into a vector of its own, so the comparison after the
    // run doesn't depend on how long the encoder keeps the packet.
    PacketSink sink = [&](AVPacket* packet, AVRational) {
        packets.emplace_back(packet->data, packet->data + packet->size);
        return true;
    };
    const Time frame{1, 30};
    // Pictures are numbered by arrival and shown at index/30, whatever time the decoder gave them,
    // so picture 15 is at half a second in both runs and timing can't make them differ.
    int64_t index = 0;
    while (std::optional<DecodedFrame> decoded = decoder->next()) {
        EXPECT_TRUE(encoder->encode(decoded->frame.get(), Time{index++, 30}, frame, sink, &error))
            << error.localizedDescription;
    }
    // Pictures may still be held when the decoder runs out. Without the flush their packets would
    // be absent from the result and the count of 30 would fail.
    EXPECT_TRUE(encoder->flush(sink, &error)) << error.localizedDescription;
    return packets;
}

TEST(PictureStage, PicturesMadeBesideTheEncoderEncodeAsThoseMadeInTurn) {
    velora::fixtures::ScratchDir scratch;
    const Handlers invertRgba{[](PixelBufferRGBA& frame) {
                                  for (int y = 0; y < frame.height; ++y) {
                                      for (int x = 0; x < frame.width * 3; ++x) {
                                          uint8_t& sample = frame.data[y * frame.stride + x];
                                          sample = static_cast<uint8_t>(255 - sample);
                                      }
                                  }
                              },
                              {}};
    // Source and destination are separate buffers, so the chroma planes, which keep their values,
    // must still be written. Only luma changes: 200 becomes 100.
    const Handlers darkenLuma{
        {}, [](const PlanarPicture420& picture) {
            for (size_t p = 0; p < 3; ++p) {
                // Chroma is walked at half size both ways whatever the clip's format, so a 4:4:4
                // clip has to be converted to 4:2:0 before this handler sees it.
                const int width = p == 0 ? picture.width : picture.width / 2;
                const int height = p == 0 ? picture.height : picture.height / 2;
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const uint8_t in = picture.source[p][y * picture.sourceStride[p] + x];
                        picture.destination[p][y * picture.destinationStride[p] + x] =
                            static_cast<uint8_t>(p == 0 ? in / 2 : in);
                    }
                }
            }
        }};
    struct Case {
        const char* name;
        int pixelFormat;  // of the clip; -1 is 4:2:0
        Handlers handlers;
    };
    const Case cases[] = {
        {"rgba handler", -1, invertRgba},
        {"planes handler", -1, darkenLuma},
        {"planes handler on 4:4:4", AV_PIX_FMT_YUV444P, darkenLuma},
        {"conversion alone", AV_PIX_FMT_YUV444P, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.withAudio = false;
        spec.durationSeconds = 1.0;
        spec.pixelFormat = c.pixelFormat;
        const std::string path = scratch.file(std::string(c.name) + ".mp4");
        velora::fixtures::makeClip(path, spec);
        // The same file is encoded twice, and only the stage depth differs between the runs: 0
        // makes each picture in turn, 3 lets the stage work beside the encoder.
        const Packets inTurn = encodeAll(path, 0, c.handlers);
        const Packets beside = encodeAll(path, 3, c.handlers);
        // One second at 30 pictures a second gives 30 packets. Checking the count first keeps two
        // equally empty or cut-off results from passing as equal; the comparison below then covers
        // the order and every byte.
        ASSERT_EQ(inTurn.size(), 30u);
        EXPECT_TRUE(inTurn == beside);
    }
}

}  // namespace
