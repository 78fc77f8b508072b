// Converts decoded pictures of any format and size, odd sizes included, into one 8-bit format for
// the checks (luma for the frame-index reader, RGB for levels). Not shared between threads.
#pragma once

#include <functional>

#include "FFmpegHandles.h"

namespace velora::fixtures {

class PictureConverter {
  public:
    // `scaling`: swscale's flags (nearest sample by default; a reader that wants the colours a
    // player shows passes SWS_BICUBIC).
    explicit PictureConverter(AVPixelFormat target, int scaling = SWS_POINT);

    // `picture` in the target format, valid until the next call. The result's planes come from
    // av_frame_get_buffer (rows padded and aligned, chroma rounded up), because swscale's vector
    // code writes whole blocks and overruns a buffer sized to exactly width x height. `setUp`, when
    // given, adjusts the scaler first (its colour matrix and ranges).
    const AVFrame& convert(const AVFrame& picture,
                           const std::function<void(SwsContext&)>& setUp = nullptr);

  private:
    AVPixelFormat target_;
    int scaling_;
    ScalerPtr scaler_;
    FramePtr converted_;
};

}  // namespace velora::fixtures
