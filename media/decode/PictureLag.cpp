/*
 * Turns the number of pictures a stream's decoder holds back into a duration at its frame rate,
 * unless the stream's first packet has a presentation time.
 */
#include "media/decode/PictureLag.h"

namespace media {

Time pictureLag(AVFormatContext* format, int streamIndex) {
    const AVStream* stream = format->streams[streamIndex];
    const int heldBack = stream->codecpar->video_delay;
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (heldBack <= 0 || rate.num <= 0 || rate.den <= 0) {
        return kCMTimeZero;
    }
    // The stream's first packet tells whether the container gives presentation times.
    constexpr int kMaxPacketsToLook = 64;
    PacketPtr packet = makePacket();
    bool timed = true;
    for (int read = 0; read < kMaxPacketsToLook && av_read_frame(format, packet.get()) >= 0;
         ++read) {
        const bool ours = packet->stream_index == streamIndex;
        timed = packet->pts != AV_NOPTS_VALUE;
        av_packet_unref(packet.get());
        if (ours) {
            break;
        }
        // Another stream's packet decides nothing, so a stream not met before the limit or a
        // failed read gets no lag.
        timed = true;
    }
    av_seek_frame(format, -1, INT64_MIN,
                  AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);  // for the next look
    if (timed) {
        return kCMTimeZero;
    }
    // Periods stay exact as a fraction: one picture held at 30000/1001 per second gives 1001/30000
    // s.
    return Time{static_cast<int64_t>(heldBack) * rate.den, rate.num};
}

}  // namespace media
