/*
 * Has FFmpeg write the message for an error code into a local buffer and returns it as a string.
 */
#include "media/FfmpegHandles.h"

extern "C" {
#include <libavutil/error.h>
}

namespace media {

std::string ffmpegErrorText(int errorCode) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorCode, text, sizeof text);
    return text;
}

}  // namespace media
