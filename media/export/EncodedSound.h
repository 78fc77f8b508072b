#pragma once
// An export's sound as AAC packets in order, made on threads of its own (SoundPipeline beside a
// picture encoder, RetimedCopySound in chunks where the pictures are only copied). next() is
// called from one thread, the export's.
#include <optional>

#include "media/FfmpegHandles.h"
#include "media/MediaError.h"

namespace media {

class EncodedSound {
  public:
    virtual ~EncodedSound() = default;

    virtual void start() = 0;
    // Encoded packets in order (times in the encoder's base); null at the end.
    virtual PacketPtr next() = 0;
    virtual double endSeconds() const = 0;
    virtual std::optional<MediaError> error() const = 0;
};

}  // namespace media
