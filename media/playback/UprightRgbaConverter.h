#pragma once
// Turns decoded frames into upright RGBA pictures that fit a box, keeping the display aspect
// ratio: scaled by swscale straight to the size shown (not to full size first), then mirrored and
// turned as the track's transform says. One thread at a time.
#include "media/FfmpegHandles.h"
#include "media/HdrToSdr.h"
#include "media/Transform.h"
#include "media/playback/RgbaImage.h"

namespace media {

class UprightRgbaConverter {
  public:
    explicit UprightRgbaConverter(const Transform& shown)
        : clockwiseDegrees_(shown.rotationDegrees()), mirrored_(shown.isMirrored()) {}

    // The upright picture scaled to fit `box`; an empty box gives the natural upright size. An
    // empty image when the frame is beyond the picture limits or cannot be converted.
    RgbaImage convert(const AVFrame& frame, Size box);

    // The upright size a frame is shown at, before fitting (sample aspect ratio applied).
    static Size uprightSize(const AVFrame& frame, int clockwiseDegrees);

  private:
    int clockwiseDegrees_;
    bool mirrored_;
    SwsPtr scaler_;
    HdrToSdr toSdr_;
};

}  // namespace media
