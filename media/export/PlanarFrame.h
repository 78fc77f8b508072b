#pragma once
// Decoded FFmpeg pictures as the interpolation engine's planar pictures: planar YUV of 8 bits,
// or of 9 to 16 bits in two bytes. Other formats are converted to the nearest such format first.
// One thread per converter.
#include <optional>

#include "media/FfmpegHandles.h"
#include "media/Transform.h"
#include "media/interpolation/PlanarPicture.h"

namespace media {

// A view of `frame`'s planes, or nothing when its format is not planar YUV of that kind.
std::optional<interpolation::PlanarPicture> planarViewOf(const AVFrame* frame);

// A new picture of `like`'s format and size, with its colour description; null without memory.
FramePtr allocatePictureLike(const AVFrame* like);

// Hands on frames the engine can read as they are, and converts the others (packed or
// semi-planar formats) to planar 4:2:0 of the same depth.
class PlanarFrameConverter {
  public:
    // Null when the frame could not be converted. With a box, a frame larger than the box is
    // scaled down to fit it (its shape kept, its sides even): a preview builds its pictures at
    // the size it shows them.
    FramePtr planar(FramePtr frame, Size box = {});

  private:
    SwsPtr scaler_;
};

}  // namespace media
