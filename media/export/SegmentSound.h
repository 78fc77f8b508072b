#pragma once
// The samples of one composition segment's source range, in the order the segment plays them,
// in the export's format. One thread.
#include <cstdint>
#include <optional>

#include "media/MediaError.h"
#include "media/export/AudioFormat.h"

namespace media {

class SegmentSound {
  public:
    virtual ~SegmentSound() = default;

    // Appends up to `frames` samples to `output`; gives how many. Past the source's end (or on a
    // decode error, see `error()`) it gives silence until the range is complete.
    virtual size_t read(PlanarBuffer& output, size_t frames) = 0;
    virtual bool finished() const = 0;
    // Samples the range holds at the output rate.
    virtual int64_t totalFrames() const = 0;
    virtual const std::optional<MediaError>& error() const = 0;
};

}  // namespace media
