#pragma once
// Takes every packet an encoder has ready and hands it to a sink. One thread.
#include <functional>

#include "media/FfmpegHandles.h"
#include "media/MediaError.h"

namespace media {

using PacketSink = std::function<bool(AVPacket* packet, AVRational timeBase)>;

// `prepare` may complete a packet (its duration, say) before the sink sees it. False when the
// encoder fails (with `error` naming `what`) or the sink refuses a packet.
bool drainPackets(AVCodecContext* encoder, AVPacket* packet, const PacketSink& sink,
                  const char* what, MediaError* error,
                  const std::function<void(AVPacket*)>& prepare = {});

}  // namespace media
