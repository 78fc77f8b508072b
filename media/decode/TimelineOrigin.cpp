/*
 * Works out which file time counts as zero, from the container's start time, its tracks and its
 * format flags. Files without pictures go by the start of their audio tracks, movies by the
 * container's start and only where the format's timestamps may jump.
 */
#include "media/decode/TimelineOrigin.h"

#include "media/Asset.h"

namespace media {

bool holdsPictures(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            return true;
        }
    }
    return false;
}

Time timelineOrigin(const AVFormatContext* format) {
    // An unknown start, or one at or before zero, shifts nothing: a file that begins at -0.02 s
    // keeps its own zero.
    if (format->start_time == AV_NOPTS_VALUE || format->start_time <= 0) {
        return kCMTimeZero;
    }
    if (!holdsPictures(format)) {
        // The earliest sound's start, exactly, so that its first sample falls on zero.
        std::optional<Time> earliest;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                stream->start_time != AV_NOPTS_VALUE) {
                const Time start = timeFromStreamTicks(stream->start_time, stream->time_base.num,
                                                       stream->time_base.den);
                earliest = earliest ? min(*earliest, start) : start;
            }
        }
        return earliest && *earliest > kCMTimeZero ? *earliest : kCMTimeZero;
    }
    const bool clockTimes = (format->iformat->flags & AVFMT_TS_DISCONT) != 0;
    // The container's start_time counts in AV_TIME_BASE units, a million to the second, so 1400000
    // gives 1.4 s.
    return clockTimes ? Time{format->start_time, AV_TIME_BASE} : kCMTimeZero;
}

}  // namespace media
