/*
 * Compares presentation and decode times over the stream's first packets, stopping at the first
 * that differ or lack a presentation time. A file that cannot be read answers false, just as one
 * with proper times does.
 */
#include "media/decode/DecodeTimes.h"

#include "media/FfmpegHandles.h"

namespace media {
namespace {

// Packets looked at: enough for several groups of pictures, few enough to cost nothing.
constexpr int kPacketsLookedAt = 120;

}  // namespace

bool packetsCarryDecodeTimes(const std::string& path, int streamIndex) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    InputFormatPtr format(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0 || streamIndex < 0 ||
        static_cast<unsigned>(streamIndex) >= raw->nb_streams ||
        raw->streams[streamIndex]->codecpar->video_delay <= 0) {
        return false;
    }
    PacketPtr packet = makePacket();
    int looked = 0;
    bool allAtDecodeTime = true;
    while (allAtDecodeTime && looked < kPacketsLookedAt && av_read_frame(raw, packet.get()) >= 0) {
        // Other streams' packets pass without using up the limit.
        if (packet->stream_index == streamIndex) {
            ++looked;
            allAtDecodeTime = packet->pts != AV_NOPTS_VALUE && packet->pts == packet->dts;
        }
        av_packet_unref(packet.get());
    }
    // One packet tells nothing about order, so at least two must agree.
    return looked > 1 && allAtDecodeTime;
}

}  // namespace media
