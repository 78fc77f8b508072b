#include "media/Transform.h"

#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/display.h>
}

namespace media {

Transform Transform::rotation(int clockwiseDegrees, Size size) {
    switch (((clockwiseDegrees % 360) + 360) % 360) {
        case 90:
            return {0, 1, -1, 0, size.height, 0};
        case 180:
            return {-1, 0, 0, -1, size.width, size.height};
        case 270:
            return {0, -1, 1, 0, 0, size.width};
        default:
            return {};
    }
}

bool Transform::isIdentity() const {
    return *this == Transform{};
}

int Transform::rotationDegrees() const {
    // In this convention a clockwise turn by θ has a = cos θ, b = sin θ (y grows downwards).
    double degrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
    int quarter = static_cast<int>(std::lround(degrees / 90.0));
    return ((quarter * 90) % 360 + 360) % 360;
}

Size Transform::apply(Size size) const {
    double w = std::fabs(a * size.width + c * size.height);
    double h = std::fabs(b * size.width + d * size.height);
    return {w, h};
}

Transform Transform::fromDisplayMatrix(const int32_t matrix[9], Size naturalSize) {
    // av_display_rotation_get gives the counter-clockwise angle the matrix rotates by; the
    // player turns the picture the other way to show it upright.
    double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise)) {
        return {};
    }
    int clockwise = static_cast<int>(std::lround(-counterClockwise / 90.0)) * 90;
    return rotation(clockwise, naturalSize);
}

void Transform::toDisplayMatrix(int32_t matrix[9]) const {
    // av_display_rotation_set and av_display_rotation_get count in opposite directions: the
    // clockwise turn set here reads back as the counter-clockwise angle -degrees, which is how
    // FFmpeg's own players and fromDisplayMatrix above take it.
    av_display_rotation_set(matrix, static_cast<double>(rotationDegrees()));
}

}  // namespace media
