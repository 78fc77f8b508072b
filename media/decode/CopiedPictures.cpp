/*
 * Demuxes the whole stream once to gather its presentation times, judges them, then decodes one
 * picture through a separate StreamDecoder. The first check that fails returns its reason and ends
 * the work; nullopt means that all passed. A missing time stops the reading at once, while the
 * tests for order and repeats need the loop finished.
 */
#include "media/decode/CopiedPictures.h"

#include <algorithm>
#include <vector>

#include "media/FfmpegHandles.h"
#include "media/StreamDecoder.h"

namespace media {
namespace {

// Packets looked at for decode times: enough for several groups of pictures.
constexpr size_t kDecodeTimesLookedAt = 120;

}  // namespace

std::optional<std::string> uncopiablePictures(const std::string& path, int streamIndex) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return "the file cannot be read";
    }
    InputFormatPtr format(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0 || streamIndex < 0 ||
        static_cast<unsigned>(streamIndex) >= raw->nb_streams) {
        return "the file cannot be read";
    }
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        raw->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    PacketPtr packet = makePacket();
    std::vector<int64_t> shown;
    bool allAtDecodeTime = true;
    while (av_read_frame(raw, packet.get()) >= 0) {
        // Packets flagged for discard are decoded but not shown, so their times must not count as
        // missing or repeated.
        if (packet->stream_index == streamIndex && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            if (packet->pts == AV_NOPTS_VALUE) {
                return std::string("its pictures' times are missing");
            }
            if (shown.size() < kDecodeTimesLookedAt) {
                allAtDecodeTime = allAtDecodeTime && packet->pts == packet->dts;
            }
            shown.push_back(packet->pts);
        }
        av_packet_unref(packet.get());
    }
    // Equal times are normal without reordering, and a single picture has no order to lose.
    if (raw->streams[streamIndex]->codecpar->video_delay > 0 && shown.size() > 1 &&
        allAtDecodeTime) {
        return std::string(
            "its packets carry their decode times as presentation times: only decoding tells "
            "the order of its pictures");
    }
    // Packets arrive in decode order, so equal times need not be neighbours: 0, 3, 1, 3 becomes 0,
    // 1, 3, 3.
    std::sort(shown.begin(), shown.end());
    if (std::adjacent_find(shown.begin(), shown.end()) != shown.end()) {
        return std::string("its pictures' times repeat: its index is damaged");
    }
    std::unique_ptr<StreamDecoder> decoder = StreamDecoder::open(path, streamIndex);
    if (!decoder || !decoder->next()) {
        return std::string("its first picture cannot be decoded");
    }
    return std::nullopt;
}

}  // namespace media
