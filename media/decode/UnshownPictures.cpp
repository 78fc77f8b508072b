/*
 * Turns the stream's H.264 configuration and the seek's time into two numbers, which the returned
 * lambda copies, so the test on each packet uses neither the decoder nor the parsed configuration.
 */
#include "media/decode/UnshownPictures.h"

#include <algorithm>
#include <vector>

#include "media/smartcut/AvcConfig.h"
#include "media/smartcut/NalUnits.h"

namespace media {

std::function<bool(const AVPacket&)> unshownPicturesBefore(const StreamDecoder& decoder,
                                                           Time time) {
    const AVStream* stream = decoder.stream();
    const AVCodecParameters& parameters = *stream->codecpar;
    if (parameters.codec_id != AV_CODEC_ID_H264 || parameters.extradata_size <= 0) {
        return {};
    }
    const std::optional<smartcut::AvcConfig> config =
        smartcut::AvcConfig::parse(std::vector<uint8_t>(
            parameters.extradata, parameters.extradata + parameters.extradata_size));
    if (!config) {
        return {};  // start codes, not lengths: nothing is skipped
    }
    // Packet times count ticks of num/den seconds. With a base of 1001/30000 and a zero origin, 2
    // s becomes 60000, then 59 ticks; cutting the fraction lowers the limit, so fewer packets are
    // skipped.
    const int64_t shownAt =
        (time + decoder.timelineOrigin()).convertScale(stream->time_base.den).value /
        std::max(1, stream->time_base.num);
    const int lengthSize = config->lengthSize;
    return [shownAt, lengthSize](const AVPacket& packet) {
        // Skipped only when the next picture starts by the seek's time: not the one shown at it.
        if (packet.pts == AV_NOPTS_VALUE || packet.duration <= 0 ||
            packet.pts + packet.duration > shownAt || (packet.flags & AV_PKT_FLAG_KEY)) {
            // Without a time and a length the packet's end is unknown, so it is decoded.
            return false;
        }
        return smartcut::isUnreferencedSample(
            smartcut::PictureCodec::h264,
            std::span<const uint8_t>(packet.data, static_cast<size_t>(packet.size)), lengthSize);
    };
}

}  // namespace media
