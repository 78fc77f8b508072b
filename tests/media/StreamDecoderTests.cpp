// The stream decoder's seeks that skip the pictures nothing refers to (unshownPicturesBefore):
// they land on the same picture and go on with the same pictures as a seek that decodes
// everything, with fewer pictures decoded on the way (the clips' H.264 has disposable B
// pictures); a stream that is not H.264 decodes everything.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/StreamDecoder.h"
#include "media/decode/UnshownPictures.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace {

using namespace velora;

struct Landing {
    std::vector<int> before;  // the frames that came out before the one shown at the target
    std::vector<int> from;    // that one and the next ten
};

Landing seekAndRead(const std::string& path, double target, bool skips) {
    Landing landing;
    media::MediaError error;
    std::unique_ptr<media::StreamDecoder> decoder = media::StreamDecoder::open(path, 0, &error);
    if (!decoder) {
        ADD_FAILURE() << error.localizedDescription;
        return landing;
    }
    const media::Time time = media::Time::fromSeconds(target, 90000);
    if (skips) {
        decoder->skipPackets(media::unshownPicturesBefore(*decoder, time));
    }
    EXPECT_TRUE(decoder->seek(time));
    std::vector<std::pair<int, media::Time>> frames;
    while (std::optional<media::DecodedFrame> decoded = decoder->next()) {
        const AVFrame& frame = *decoded->frame;
        frames.emplace_back(
            fixtures::readFrameIndex(frame.data[0], frame.linesize[0], frame.width, frame.height),
            decoded->time);
        if (decoded->time > time + media::Time{1, 2}) {
            break;
        }
    }
    size_t shown = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].second <= time) {
            shown = i;
        }
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i < shown) {
            landing.before.push_back(frames[i].first);
        } else if (landing.from.size() < 11) {
            landing.from.push_back(frames[i].first);
        }
    }
    return landing;
}

TEST(StreamDecoderTest, SkippingUnshownPicturesLandsOnTheSamePictures) {
    struct Case {
        const char* name;
        fixtures::VideoCodec codec;
        bool skipsAny;  // whether anything can be skipped
    };
    for (const Case& c : {Case{"h264", fixtures::VideoCodec::H264, true},
                          Case{"mpeg4", fixtures::VideoCodec::Mpeg4, false}}) {
        SCOPED_TRACE(c.name);
        fixtures::ScratchDir scratch;
        fixtures::ClipSpec spec;
        spec.durationSeconds = 2.0;
        spec.keyframeInterval = 30;
        spec.withAudio = false;
        spec.videoCodec = c.codec;
        const std::string path = scratch.file(std::string("clip-") + c.name + ".mp4");
        fixtures::makeClip(path, spec);
        // On a key frame, just after one, half-way, and just before the next.
        for (double target : {1.0, 1.05, 1.51, 1.95}) {
            SCOPED_TRACE(target);
            const Landing all = seekAndRead(path, target, false);
            const Landing skipped = seekAndRead(path, target, true);
            ASSERT_FALSE(all.from.empty());
            EXPECT_EQ(all.from.front(), static_cast<int>(std::floor(target * 30 + 1e-6)));
            EXPECT_EQ(skipped.from, all.from);
            if (c.skipsAny && target > 1.3) {
                EXPECT_LT(skipped.before.size(), all.before.size());
            } else if (!c.skipsAny) {
                EXPECT_EQ(skipped.before, all.before);
            }
        }
    }
}

}  // namespace
