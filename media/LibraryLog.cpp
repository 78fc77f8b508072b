/*
 * Sets FFmpeg's process-wide log level; only the variable's presence counts, not its value.
 */
#include "media/LibraryLog.h"

#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

namespace media {

void quietLibraryLogUnlessDebugging() {
    av_log_set_level(std::getenv("VELORA_DEBUG") ? AV_LOG_INFO : AV_LOG_QUIET);
}

}  // namespace media
