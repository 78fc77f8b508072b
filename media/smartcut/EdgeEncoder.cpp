#include "media/smartcut/EdgeEncoder.h"

#include <algorithm>
#include <map>

#include "media/Asset.h"
#include "media/export/EncoderSettings.h"
#include "media/smartcut/StretchDecoder.h"
#include "media/threads/UsableCores.h"

namespace media::smartcut {
namespace {

std::nullopt_t fail(MediaError* error, MediaErrorCode code, const char* text) {
    if (error) {
        *error = {code, text};
    }
    return std::nullopt;
}

// Where an encoded picture belongs: its stretch and its time in the source.
struct SourcePlace {
    size_t stretch = 0;
    int64_t ticks = 0;
};

// Takes the encoder's packets into the stretches in the source's form, checking that each
// stretch's packets come whole and after the one's before, from a picture that decodes afresh.
class StretchCollector {
  public:
    StretchCollector(const StretchSource& source, PictureCodec encoded, size_t stretches)
        : source_(source), encoded_(encoded), stretches_(stretches) {}

    void expect(int64_t encoderPts, SourcePlace place) { placeByEncoderPts_[encoderPts] = place; }
    bool take(const AVPacket* packet, AVRational encoderBase);
    bool intact() const { return intact_; }
    std::vector<EncodedStretch> finish(std::vector<uint8_t> parameterSets);

  private:
    const StretchSource& source_;
    const PictureCodec encoded_;
    std::vector<EncodedStretch> stretches_;
    std::map<int64_t, SourcePlace> placeByEncoderPts_;
    size_t current_ = 0;
    bool intact_ = true;
};

bool StretchCollector::take(const AVPacket* packet, AVRational encoderBase) {
    auto found = placeByEncoderPts_.find(packet->pts);
    const std::vector<NalUnit> units =
        splitStartCodes(std::span<const uint8_t>(packet->data, static_cast<size_t>(packet->size)));
    const size_t stretch = found == placeByEncoderPts_.end() ? 0 : found->second.stretch;
    const bool opensStretch = stretch != current_ || stretches_[stretch].packets.empty();
    // A later stretch opens on an IDR picture, and nothing of an earlier one follows it.
    if (found == placeByEncoderPts_.end() || stretch < current_ ||
        (opensStretch && stretch > 0 && !startsFreshSequence(encoded_, units))) {
        intact_ = false;
        return false;
    }
    current_ = stretch;
    const std::vector<uint8_t> sample = joinLengthPrefixed(units, source_.lengthSize);
    PacketPtr copy = makePacket();
    if (av_new_packet(copy.get(), static_cast<int>(sample.size())) < 0) {
        intact_ = false;
        return false;
    }
    const AVRational timeBase = source_.scan->pictureTimeBase;
    std::copy(sample.begin(), sample.end(), copy->data);
    copy->pts = found->second.ticks;
    copy->dts = found->second.ticks;
    copy->duration = av_rescale_q(packet->duration, encoderBase, timeBase);
    copy->flags = packet->flags;
    stretches_[stretch].packets.push_back(std::move(copy));
    placeByEncoderPts_.erase(found);
    return true;
}

std::vector<EncodedStretch> StretchCollector::finish(std::vector<uint8_t> parameterSets) {
    for (EncodedStretch& stretch : stretches_) {
        stretch.parameterSets = parameterSets;
    }
    return std::move(stretches_);
}

}  // namespace

// Value times den over timeScale times num, to the nearest tick: 1001/30000 s in a 1/90000 base is
// 3003. The product is widened to 64 bits first so that it cannot overflow an int.
int64_t streamTicks(Time time, AVRational timeBase) {
    return av_rescale_rnd(time.value, timeBase.den,
                          static_cast<int64_t>(time.timeScale) * timeBase.num, AV_ROUND_NEAR_INF);
}

std::optional<EncodedStretch> encodeStretch(const StretchSource& source, int64_t from, int64_t to,
                                            const VideoEncoderSettings& settings,
                                            const std::atomic<bool>& cancelled, MediaError* error) {
    std::optional<std::vector<EncodedStretch>> encoded =
        encodeStretches(source, {StretchTicks{from, to}}, settings, cancelled, error);
    if (!encoded) {
        return std::nullopt;
    }
    return std::move(encoded->front());
}

std::optional<std::vector<EncodedStretch>> encodeStretches(
    const StretchSource& source, const std::vector<StretchTicks>& stretches,
    const VideoEncoderSettings& settings, const std::atomic<bool>& cancelled, MediaError* error) {
    const AVRational timeBase = source.scan->pictureTimeBase;
    if (stretches.empty()) {
        return std::vector<EncodedStretch>{};
    }
    // Each stretch has a decoder of its own, started while the encoder takes the stretch
    // before's pictures, so that the pictures it must decode before its first one (from the key
    // frame before) come while the encoder works. Until its turn it waits with two pictures
    // ready; it takes half the cores, so that it holds fewer pictures in work meanwhile.
    auto startDecoder = [&](size_t stretch) {
        return StretchDecoder::start(source, stretches[stretch], error,
                                     stretch == 0 ? 0 : std::max(1, usableCores() / 2));
    };
    std::unique_ptr<StretchDecoder> decoder = startDecoder(0);
    if (!decoder) {
        return std::nullopt;
    }
    auto encoder = VideoEncoder::create(settings, true, error);
    if (!encoder) {
        return std::nullopt;
    }
    StretchCollector collector(
        source, settings.encodesHevc ? PictureCodec::hevc : PictureCodec::h264, stretches.size());
    PacketSink keep = [&](AVPacket* packet, AVRational encoderBase) {
        return collector.take(packet, encoderBase);
    };
    // The encoder's clock runs on from one stretch to the next, as if they were one clip: its
    // rate control sees no gap. Each packet gets the source ticks of its picture back.
    int64_t encoderShift = 0;
    auto toTime = [&](int64_t ticks) {
        return timeFromStreamTicks(ticks, timeBase.num, timeBase.den);
    };
    struct Pending {
        DecodedFrame decoded;
        size_t stretch = 0;
        int64_t ticks = 0;
    };
    std::optional<Pending> pending;
    auto encodePending = [&](int64_t until) {
        const Time time = toTime(pending->ticks + encoderShift);
        collector.expect(time.convertScale(kVideoTimeScale).value,
                         SourcePlace{pending->stretch, pending->ticks});
        return encoder->encode(pending->decoded.frame.get(), time, toTime(until - pending->ticks),
                               keep, error);
    };
    for (size_t stretch = 0; stretch < stretches.size(); ++stretch) {
        std::unique_ptr<StretchDecoder> following;
        if (stretch + 1 < stretches.size() && !(following = startDecoder(stretch + 1))) {
            return std::nullopt;
        }
        bool first = true;
        while (std::optional<DecodedFrame> decoded = decoder->next()) {
            if (cancelled) {
                return fail(error, MediaErrorCode::cancelled, "The export was cancelled.");
            }
            const int64_t ticks = streamTicks(decoded->time, timeBase);
            if (pending) {
                const int64_t until = first ? stretches[pending->stretch].to : ticks;
                if (!encodePending(until)) {
                    return std::nullopt;
                }
                if (first) {
                    encoderShift += until - ticks;
                    encoder->startGroupAt(toTime(ticks + encoderShift));
                }
            }
            pending = Pending{std::move(*decoded), stretch, ticks};
            first = false;
        }
        if (decoder->error()) {
            if (error) {
                *error = *decoder->error();
            }
            return std::nullopt;
        }
        if (first) {
            return fail(error, MediaErrorCode::decodeFailed,
                        "No picture of the stretch could be decoded.");
        }
        decoder = std::move(following);
    }
    if (!encodePending(stretches[pending->stretch].to) || !encoder->flush(keep, error) ||
        !collector.intact()) {
        if (!collector.intact()) {
            return fail(error, MediaErrorCode::encodeFailed,
                        "The encoder's pictures did not come as the stretches need them.");
        }
        return std::nullopt;
    }
    const AVCodecContext* context = encoder->context();
    return collector.finish(
        std::vector<uint8_t>(context->extradata, context->extradata + context->extradata_size));
}

}  // namespace media::smartcut
