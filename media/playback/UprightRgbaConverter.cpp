#include "media/playback/UprightRgbaConverter.h"

#include <algorithm>
#include <cmath>

#include "media/ColourMatrix.h"
#include "media/MirrorPixels.h"
#include "media/PictureLimits.h"

namespace media {
namespace {

// Bilinear is sharp enough at screen sizes. Full-resolution chroma would make the colours a
// level or two truer when scaling, but costs as much as the scaling itself: not for a preview.
constexpr int kScalerFlags = SWS_BILINEAR;

bool swapsSides(int clockwiseDegrees) {
    return ((clockwiseDegrees / 90) % 2 + 2) % 2 == 1;
}

}  // namespace

Size UprightRgbaConverter::uprightSize(const AVFrame& frame, int clockwiseDegrees) {
    double width = frame.width;
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0) {
        width = width * frame.sample_aspect_ratio.num / frame.sample_aspect_ratio.den;
    }
    double height = frame.height;
    return swapsSides(clockwiseDegrees) ? Size{height, width} : Size{width, height};
}

RgbaImage UprightRgbaConverter::convert(const AVFrame& frame, Size box) {
    if (!isSanePictureSize(frame.width, frame.height)) {
        return {};  // broken or hostile: the decoder's frame is larger than any we show
    }
    Size upright = uprightSize(frame, clockwiseDegrees_);
    double fitWidth = upright.width;
    double fitHeight = upright.height;
    if (box.width >= 1 && box.height >= 1) {
        double scale = std::min(box.width / upright.width, box.height / upright.height);
        fitWidth = upright.width * scale;
        fitHeight = upright.height * scale;
        // A box that the view rounded to whole pixels is filled exactly, so the picture is
        // drawn without scaling again.
        if (box.width - fitWidth < 1.0) {
            fitWidth = box.width;
        }
        if (box.height - fitHeight < 1.0) {
            fitHeight = box.height;
        }
    }
    if (!(fitWidth <= kMaxPictureDimension && fitHeight <= kMaxPictureDimension)) {
        return {};  // an absurd pixel aspect ratio
    }
    int outWidth = std::max(1, static_cast<int>(std::lround(fitWidth)));
    int outHeight = std::max(1, static_cast<int>(std::lround(fitHeight)));
    RgbaImage scaled;
    scaled.width = swapsSides(clockwiseDegrees_) ? outHeight : outWidth;
    scaled.height = swapsSides(clockwiseDegrees_) ? outWidth : outHeight;
    scaled.pixels.resize(static_cast<size_t>(scaled.bytesPerLine()) * scaled.height);

    // An HDR picture comes to SDR at the size shown (a small picture costs little).
    FramePtr sdr = isHdr(frame) ? toSdr_.convert(frame, scaled.width, scaled.height) : nullptr;
    const AVFrame& source = sdr ? *sdr : frame;
    scaler_.reset(sws_getCachedContext(
        scaler_.release(), source.width, source.height, static_cast<AVPixelFormat>(source.format),
        scaled.width, scaled.height, AV_PIX_FMT_RGBA, kScalerFlags, nullptr, nullptr, nullptr));
    if (!scaler_) {
        return {};
    }
    setYuvSide(scaler_.get(), YuvEnd::source, swsColourMatrix(source.colorspace, source.height),
               isFullRange(source.color_range, static_cast<AVPixelFormat>(source.format)));
    uint8_t* planes[4] = {scaled.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {scaled.bytesPerLine(), 0, 0, 0};
    sws_scale(scaler_.get(), source.data, source.linesize, 0, source.height, planes, strides);
    if (mirrored_) {
        mirrorLeftToRight(scaled.pixels.data(), scaled.width, scaled.height, scaled.bytesPerLine());
    }
    return rotatedClockwise(scaled, clockwiseDegrees_);
}

}  // namespace media
