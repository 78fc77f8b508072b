#include "media/decode/DataEnd.h"

#include <algorithm>

#include "media/Asset.h"

namespace media {
namespace {

// How much of a file's end is read to find its last packets, at most: a file whose data goes
// on longer than this past its last index entry keeps its declared lengths.
constexpr int kMaxTailPackets = 20000;
constexpr int64_t kMaxTailBytes = 64 << 20;

Time streamTime(const AVStream* stream, int64_t ticks) {
    return timeFromStreamTicks(ticks, stream->time_base.num, stream->time_base.den);
}

}  // namespace

bool declaresFarBeyond(Time declaredEnd, Time dataEnd) {
    return declaredEnd.seconds() > 2.0 * dataEnd.seconds() + 2.0;
}

std::vector<std::optional<Time>> readDataEnds(AVFormatContext* format,
                                              const std::vector<Time>& declaredEnds) {
    const size_t count = format->nb_streams;
    std::vector<std::optional<Time>> indexEnds(count);
    std::optional<Time> lastIndexed;
    for (size_t i = 0; i < count; ++i) {
        AVStream* stream = format->streams[i];
        const int entries = avformat_index_get_entries_count(stream);
        const AVIndexEntry* last =
            entries > 0 ? avformat_index_get_entry(stream, entries - 1) : nullptr;
        if (last && last->timestamp != AV_NOPTS_VALUE) {
            indexEnds[i] = streamTime(stream, last->timestamp);
            lastIndexed = lastIndexed ? max(*lastIndexed, *indexEnds[i]) : *indexEnds[i];
        }
    }
    const bool suspicious =
        lastIndexed && std::any_of(declaredEnds.begin(), declaredEnds.end(), [&](Time declared) {
            return declared.isValid() && declaresFarBeyond(declared, *lastIndexed);
        });
    if (!suspicious) {
        return std::vector<std::optional<Time>>(count);
    }
    // The packets from shortly before the last index entry to the end of the file.
    const int64_t from =
        std::max<int64_t>(0, (*lastIndexed - Time{1, 1}).convertScale(AV_TIME_BASE).value);
    std::vector<std::optional<Time>> ends = indexEnds;
    if (av_seek_frame(format, -1, from, AVSEEK_FLAG_BACKWARD) < 0) {
        return ends;
    }
    const int64_t startByte = avio_tell(format->pb);
    PacketPtr packet = makePacket();
    bool reachedEnd = false;
    for (int read = 0; read < kMaxTailPackets; ++read) {
        if (av_read_frame(format, packet.get()) < 0) {
            reachedEnd = true;
            break;
        }
        const AVStream* stream = format->streams[packet->stream_index];
        const int64_t ticks = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ticks != AV_NOPTS_VALUE) {
            Time end = streamTime(stream, ticks + std::max<int64_t>(0, packet->duration));
            std::optional<Time>& known = ends[static_cast<size_t>(packet->stream_index)];
            known = known ? max(*known, end) : end;
        }
        av_packet_unref(packet.get());
        if (avio_tell(format->pb) - startByte > kMaxTailBytes) {
            break;
        }
    }
    if (!reachedEnd) {
        return std::vector<std::optional<Time>>(count);  // too much data left to tell
    }
    for (std::optional<Time>& end : ends) {
        if (!end) {
            end = *lastIndexed;  // neither indexed nor among the last packets: it ended before
        }
    }
    return ends;
}

}  // namespace media
