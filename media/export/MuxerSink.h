#pragma once
// The packet sink that writes an encoder's packets into one stream of a muxer. One thread.
#include "media/export/Muxer.h"
#include "media/export/VideoEncoder.h"

namespace media {

inline PacketSink muxerSink(Muxer& muxer, int streamIndex, MediaError* error) {
    return [&muxer, streamIndex, error](AVPacket* packet, AVRational timeBase) {
        packet->stream_index = streamIndex;
        return muxer.write(packet, timeBase, error);
    };
}

}  // namespace media
