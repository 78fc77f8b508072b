#include "operations/FrameFilter.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace velora {
namespace {

int quarterTurn(int clockwiseDegrees) {
    int degrees = ((clockwiseDegrees % 360) + 360) % 360;
    return degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0;
}

// Whether a filter's result changes when the picture is turned by `degrees`: the spot light is
// aimed at a point of the picture; the motion blur runs along its rows, which a half turn keeps
// as rows. The others are the same in every direction (their neighbourhoods are squares, discs or
// round Gaussians) or touch one pixel.
bool dependsOnTurn(imaging::FilterId filter, int degrees) {
    switch (filter) {
        case imaging::FilterId::spotLight:
            return degrees != 0;
        case imaging::FilterId::motionBlur:
            return degrees == 90 || degrees == 270;
        default:
            return false;
    }
}

std::uint32_t pixelAt(imaging::ConstImageView view, int x, int y) {
    std::uint32_t pixel;
    std::memcpy(&pixel, view.row(y) + std::ptrdiff_t{x} * imaging::kBytesPerPixel, sizeof pixel);
    return pixel;
}

// Writes `source` turned clockwise by `degrees` (90, 180, 270) into `destination`, whose size is
// the turned size.
void turnClockwise(imaging::ConstImageView source, imaging::ImageView destination, int degrees) {
    for (int y = 0; y < destination.height; ++y) {
        std::uint8_t* out = destination.row(y);
        for (int x = 0; x < destination.width; ++x) {
            std::uint32_t pixel = 0;
            switch (degrees) {
                case 90:
                    pixel = pixelAt(source, y, source.height - 1 - x);
                    break;
                case 180:
                    pixel = pixelAt(source, source.width - 1 - x, source.height - 1 - y);
                    break;
                default:  // 270
                    pixel = pixelAt(source, source.width - 1 - y, x);
                    break;
            }
            std::memcpy(out + std::ptrdiff_t{x} * imaging::kBytesPerPixel, &pixel, sizeof pixel);
        }
    }
}

}  // namespace

FrameFilter::FrameFilter(imaging::FilterId filter, int displayRotationDegrees)
    : filter_(filter), displayRotationDegrees_(quarterTurn(displayRotationDegrees)) {}

imaging::FilterStatus FrameFilter::apply(imaging::ImageView frame, double pixelScale) {
    if (!imaging::isWellFormed(frame)) {
        throw std::invalid_argument("FrameFilter: malformed frame");
    }
    std::lock_guard lock(mutex_);
    if (!dependsOnTurn(filter_, displayRotationDegrees_)) {
        return imaging::applyFilter(filter_, frame, frame, workspace_, pixelScale);
    }
    const bool sideways = displayRotationDegrees_ != 180;
    const int uprightWidth = sideways ? frame.height : frame.width;
    const int uprightHeight = sideways ? frame.width : frame.height;
    if (upright_.width() != uprightWidth || upright_.height() != uprightHeight) {
        upright_ = imaging::Image(uprightWidth, uprightHeight);
    }
    turnClockwise(frame, upright_.view(), displayRotationDegrees_);
    imaging::FilterStatus status =
        imaging::applyFilter(filter_, upright_, upright_.view(), workspace_, pixelScale);
    if (status == imaging::FilterStatus::filtered) {
        turnClockwise(upright_, frame, 360 - displayRotationDegrees_);
    }
    return status;
}

media::VideoFrameHandler makeVideoFrameHandler(std::shared_ptr<FrameFilter> filter) {
    return [filter = std::move(filter)](media::PixelBufferRGBA& buffer) {
        filter->apply({buffer.data, buffer.width, buffer.height, buffer.stride});
    };
}

}  // namespace velora
