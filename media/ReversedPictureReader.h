#pragma once
// Reads the pictures of a reversed composition segment, its source's last picture first, each
// with the composition time at which it shows. The export has no reader of its own: the layer
// that keeps a reversal's memory bounded (decoding one key-frame interval at a time, with a spill
// file for long ones) gives it one. Implementations are immutable; play() runs on an export's
// decoding thread.
#include <atomic>
#include <functional>

#include "media/Composition.h"
#include "media/FfmpegHandles.h"

namespace media {

class ReversedPictureReader {
  public:
    virtual ~ReversedPictureReader() = default;

    // Takes one picture; false when its taker has gone (the export stopped).
    using Emit = std::function<bool(FramePtr frame, Time time)>;
    // Hands every picture that shows during `segment` to `emit`, in composition order. False when
    // it stopped early: with `error` set on a failure, untouched after a cancel or a refusal.
    virtual bool play(const CompositionSegment& segment, const Emit& emit,
                      const std::atomic<bool>& cancelled, MediaError* error) const = 0;
};

}  // namespace media
