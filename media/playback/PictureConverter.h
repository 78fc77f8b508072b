#pragma once
// Turns decoded frames into upright RGBA pictures that fit a box, keeping the display aspect
// ratio: scaled by swscale straight to the size shown (not to full size first), then turned by
// the track's rotation. One thread at a time.
#include "media/FfmpegHandles.h"
#include "media/Transform.h"
#include "media/playback/RgbaImage.h"

namespace media {

class PictureConverter {
  public:
    explicit PictureConverter(int clockwiseDegrees) : clockwiseDegrees_(clockwiseDegrees) {}

    // The upright picture scaled to fit `box`; an empty box gives the natural upright size. An
    // empty image when the frame is beyond the picture limits or cannot be converted.
    RgbaImage convert(const AVFrame& frame, Size box);

    // The upright size a frame is shown at, before fitting (sample aspect ratio applied).
    static Size uprightSize(const AVFrame& frame, int clockwiseDegrees);

  private:
    int clockwiseDegrees_;
    SwsPtr scaler_;
};

}  // namespace media
