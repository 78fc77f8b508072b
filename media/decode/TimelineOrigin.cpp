#include "media/decode/TimelineOrigin.h"

namespace media {

Time timelineOrigin(const AVFormatContext* format) {
    const bool clockTimes = (format->iformat->flags & AVFMT_TS_DISCONT) != 0;
    if (!clockTimes || format->start_time == AV_NOPTS_VALUE || format->start_time <= 0) {
        return kCMTimeZero;
    }
    return Time{format->start_time, AV_TIME_BASE};
}

}  // namespace media
