#include "media/decode/DataEnd.h"

#include <algorithm>

#include "media/Asset.h"
#include "media/decode/TimelineOrigin.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace media {
namespace {

// How much of a file's end is read to find its last packets, at most: a file whose data goes
// on longer than this past its last index entry keeps its declared lengths.
constexpr int kMaxTailPackets = 20000;
constexpr int64_t kMaxTailBytes = 64 << 20;

Time streamTime(const AVStream* stream, int64_t ticks) {
    return timeFromStreamTicks(ticks, stream->time_base.num, stream->time_base.den);
}

// The samples at the end of a sound packet that its decoder drops: the padding an encoder adds
// after the last sample, as the container says (an MP3's LAME header, Ogg's last granule).
Time droppedPadding(const AVPacket& packet, const AVStream& stream) {
    size_t bytes = 0;
    const uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &bytes);
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_AUDIO || skip == nullptr || bytes < 8 ||
        stream.codecpar->sample_rate <= 0) {
        return kCMTimeZero;
    }
    return Time{AV_RL32(skip + 4), stream.codecpar->sample_rate};
}

struct TailRead {
    bool reachedEnd = false;  // within the bounds
    int packets = 0;
};

// Where the packets from the read position on end, per stream, into `ends`.
TailRead readPacketEnds(AVFormatContext* format, std::vector<std::optional<Time>>& ends) {
    const int64_t startByte = avio_tell(format->pb);
    PacketPtr packet = makePacket();
    TailRead tail;
    // Each stream's last packet length: a packet claiming far more than the data before it (an
    // interrupted recorder's last picture, hours long) lasts as long as the one before.
    std::vector<std::optional<Time>> lengths(ends.size());
    for (; tail.packets < kMaxTailPackets; ++tail.packets) {
        if (av_read_frame(format, packet.get()) < 0) {
            tail.reachedEnd = true;
            return tail;
        }
        const AVStream* stream = format->streams[packet->stream_index];
        const int64_t ticks = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        std::optional<Time>& known = ends[static_cast<size_t>(packet->stream_index)];
        std::optional<Time>& before = lengths[static_cast<size_t>(packet->stream_index)];
        Time length = streamTime(stream, std::max<int64_t>(0, packet->duration));
        if (ticks != AV_NOPTS_VALUE && before && known &&
            declaresFarBeyond(streamTime(stream, ticks) + length, *known)) {
            length = *before;
        }
        before = length;
        const Time padding = droppedPadding(*packet, *stream);
        if (ticks != AV_NOPTS_VALUE && (padding == kCMTimeZero || padding < length)) {
            Time end = streamTime(stream, ticks) + length - padding;
            const AVRational rate = stream->avg_frame_rate;
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && rate.num > 0 &&
                rate.den > 0) {
                // A picture shows for one period; one without a time of its own as late as the
                // decoder may hold it back.
                const int64_t periods =
                    (packet->duration <= 0 ? 1 : 0) +
                    (packet->pts == AV_NOPTS_VALUE ? stream->codecpar->video_delay : 0);
                end = end + Time{periods * rate.den, rate.num};
            }
            known = known ? max(*known, end) : end;
        }
        av_packet_unref(packet.get());
        if (avio_tell(format->pb) - startByte > kMaxTailBytes) {
            break;
        }
    }
    return tail;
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
    // A picture track declaring an end at or just after its last indexed picture (a last sample
    // that lasts nothing, as some recorders write): the end would cut that picture off.
    bool cutsLastPicture = false;
    for (size_t i = 0; i < count; ++i) {
        const AVStream* stream = format->streams[i];
        const AVRational rate = stream->avg_frame_rate;
        if (indexEnds[i] && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && rate.num > 0 &&
            rate.den > 0 && i < declaredEnds.size() && declaredEnds[i].isValid()) {
            const Time shown{
                (1 + std::max(0, stream->codecpar->video_delay)) * static_cast<int64_t>(rate.den),
                rate.num};
            cutsLastPicture = cutsLastPicture || *indexEnds[i] + shown > declaredEnds[i];
        }
    }
    const bool suspicious =
        lastIndexed && std::any_of(declaredEnds.begin(), declaredEnds.end(), [&](Time declared) {
            return declared.isValid() && declaresFarBeyond(declared, *lastIndexed);
        });
    // Lengths estimated from the last timestamps (transport and program streams) miss what the
    // decoder reorders past them: look at the end again, picture by picture.
    const bool estimated = format->duration_estimation_method == AVFMT_DURATION_FROM_PTS;
    // A sound file ends with its last sample, short of its encoder's padding; and a length
    // estimated from the bit rate is only a guess.
    const bool soundFile = !holdsPictures(format);
    if (!suspicious && !estimated && !soundFile && !cutsLastPicture) {
        return std::vector<std::optional<Time>>(count);
    }
    Time lookFrom = kCMTimeZero;
    if (suspicious) {
        lookFrom = *lastIndexed - Time{1, 1};
    } else {
        for (Time declared : declaredEnds) {
            if (declared.isValid()) {
                lookFrom = max(lookFrom, declared - Time{2, 1});
            }
        }
    }
    const int64_t from = std::max<int64_t>(0, lookFrom.convertScale(AV_TIME_BASE).value);
    std::vector<std::optional<Time>> ends = indexEnds;
    const bool sought = av_seek_frame(format, -1, from, AVSEEK_FLAG_BACKWARD) >= 0;
    if (!sought && !soundFile) {
        return ends;
    }
    TailRead tail = sought ? readPacketEnds(format, ends) : TailRead{};
    if (soundFile && tail.packets == 0) {
        // A guessed length past the real end, where no packet lies: read the whole sound.
        tail = av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD) >= 0
                   ? readPacketEnds(format, ends)
                   : TailRead{};
    }
    if (!tail.reachedEnd) {
        return std::vector<std::optional<Time>>(count);  // too much data left to tell
    }
    for (std::optional<Time>& end : ends) {
        if (!end && suspicious) {
            end = *lastIndexed;  // neither indexed nor among the last packets: it ended before
        }
    }
    return ends;
}

}  // namespace media
