/*
 * Frees muxers, allocates frames and packets, and turns negative FFmpeg codes into exceptions, so
 * that callers can use each result without testing it.
 */
#include "FFmpegHandles.h"

#include <stdexcept>

namespace velora::fixtures {

void OutputDeleter::operator()(AVFormatContext* output) const {
    // Muxers flagged AVFMT_NOFILE do their own I/O, so their pb is left alone. Closing comes first
    // because pb is a field of the context freed below.
    if (output->pb && !(output->oformat->flags & AVFMT_NOFILE)) {
        avio_closep(&output->pb);
    }
    avformat_free_context(output);
}

FramePtr allocFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        throw std::bad_alloc();
    }
    return frame;
}

PacketPtr allocPacket() {
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        throw std::bad_alloc();
    }
    return packet;
}

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int check(int code, const std::string& what) {
    if (code < 0) {
        throw std::runtime_error(what + ": " + errorText(code));
    }
    return code;
}

}  // namespace velora::fixtures
