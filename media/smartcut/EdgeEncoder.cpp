#include "media/smartcut/EdgeEncoder.h"

#include <map>

#include "media/Asset.h"
#include "media/export/EncoderSettings.h"
#include "media/smartcut/StretchDecoder.h"

namespace media::smartcut {

int64_t streamTicks(Time time, AVRational timeBase) {
    return av_rescale_rnd(time.value, timeBase.den,
                          static_cast<int64_t>(time.timeScale) * timeBase.num, AV_ROUND_NEAR_INF);
}

std::optional<EncodedStretch> encodeStretch(const StretchSource& source, int64_t from, int64_t to,
                                            const VideoEncoderSettings& settings,
                                            const std::atomic<bool>& cancelled, MediaError* error) {
    const AVRational timeBase = source.scan->pictureTimeBase;
    std::unique_ptr<StretchDecoder> decoder = StretchDecoder::start(source, from, to, error);
    if (!decoder) {
        return std::nullopt;
    }
    auto encoder = VideoEncoder::create(settings, true, error);
    if (!encoder) {
        return std::nullopt;
    }
    EncodedStretch stretch;
    // The encoder counts in its own clock; each packet gets the source ticks of its picture back.
    std::map<int64_t, int64_t> sourceTicksByEncoderPts;
    bool intact = true;
    PacketSink keep = [&](AVPacket* packet, AVRational encoderBase) {
        auto found = sourceTicksByEncoderPts.find(packet->pts);
        const std::vector<NalUnit> units = splitStartCodes(
            std::span<const uint8_t>(packet->data, static_cast<size_t>(packet->size)));
        const std::vector<uint8_t> sample = joinLengthPrefixed(units, source.lengthSize);
        PacketPtr copy = makePacket();
        if (found == sourceTicksByEncoderPts.end() ||
            av_new_packet(copy.get(), static_cast<int>(sample.size())) < 0) {
            intact = false;
            return false;
        }
        std::copy(sample.begin(), sample.end(), copy->data);
        copy->pts = found->second;
        copy->dts = found->second;
        copy->duration = av_rescale_q(packet->duration, encoderBase, timeBase);
        copy->flags = packet->flags;
        stretch.packets.push_back(std::move(copy));
        return true;
    };
    std::optional<DecodedFrame> pending;
    auto encodePending = [&](int64_t until) {
        const int64_t ticks = streamTicks(pending->time, timeBase);
        sourceTicksByEncoderPts[pending->time.convertScale(kVideoTimeScale).value] = ticks;
        const Time duration = timeFromStreamTicks(until - ticks, timeBase.num, timeBase.den);
        return encoder->encode(pending->frame.get(), pending->time, duration, keep, error);
    };
    while (std::optional<DecodedFrame> decoded = decoder->next()) {
        if (cancelled) {
            if (error) {
                *error = {MediaErrorCode::cancelled, "The export was cancelled."};
            }
            return std::nullopt;
        }
        if (pending && !encodePending(streamTicks(decoded->time, timeBase))) {
            return std::nullopt;
        }
        pending = std::move(decoded);
    }
    if (decoder->error()) {
        if (error) {
            *error = *decoder->error();
        }
        return std::nullopt;
    }
    if (!pending || !encodePending(to) || !encoder->flush(keep, error) || !intact) {
        if (error && intact && !pending) {
            *error = {MediaErrorCode::decodeFailed, "No picture of the stretch could be decoded."};
        }
        return std::nullopt;
    }
    const AVCodecContext* context = encoder->context();
    stretch.parameterSets.assign(context->extradata, context->extradata + context->extradata_size);
    return stretch;
}

}  // namespace media::smartcut
