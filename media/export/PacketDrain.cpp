/*
 * Pulls finished packets from an encoder and passes each to a sink, in the encoder's time base,
 * until none is ready.
 */
#include "media/export/PacketDrain.h"

namespace media {

bool drainPackets(AVCodecContext* encoder, AVPacket* packet, const PacketSink& sink,
                  const char* what, MediaError* error,
                  const std::function<void(AVPacket*)>& prepare) {
    while (true) {
        int result = avcodec_receive_packet(encoder, packet);
        // EAGAIN means the encoder needs more input, EOF that it is fully flushed; neither is a
        // failure.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            if (error) {
                *error = {
                    MediaErrorCode::encodeFailed,
                    std::string(what) + " could not be encoded: " + ffmpegErrorText(result) + "."};
            }
            return false;
        }
        if (prepare) {
            prepare(packet);
        }
        bool taken = sink(packet, encoder->time_base);
        // Runs even after a refusal, so the reused packet keeps no buffer.
        av_packet_unref(packet);
        if (!taken) {
            return false;
        }
    }
}

}  // namespace media
